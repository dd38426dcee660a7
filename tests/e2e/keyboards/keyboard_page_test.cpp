/*
 * End-to-end tests of the Zephyk and Marrowin key map pages against simulated devices: reading the
 * map and information, remapping through the key picker and the popup, saving and opening map
 * files, reset, firmware offers and updates, the macro manager, and reads and writes that fail. A
 * test adds a device to the bench, usually stores a map in its flash with storeMap, opens a page
 * and waits for it to load before acting. Results are checked on three sides: the flash read back
 * through flashBlock, the HID packets the bench recorded, and the page's device and work blocks
 * with its tile states. Faults set on the device delay, hold, corrupt or refuse replies, so tests
 * can check what the page does while a read or write is under way or after one fails.
 */
#include "device/kram_table.h"
#include "e2e/firmware/macro_store.h"
#include "e2e/keyboards/keyboard_page_fixture.h"
#include "keyboards/full_key_positions.h"
#include "keyboards/function_popup.h"
#include "macros/ui/macro_dlg.h"
#include "platform/byte_order.h"
#include "support/tooltip_probe.h"
#include "support/when_shown.h"

#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>

namespace kbtest {
namespace {

using devsim::Product;

// Key tile indices and picker control ids shared by the tests; pickerKey turns the two control ids
// into picker positions.
constexpr int kA = 64;
constexpr int kB = 85;
constexpr int kX2 = 18;
constexpr UINT kPickerC = 1049;
constexpr UINT kPickerLeftCtrl = 1077;

// A keyboard whose map holds B -> A (normal layer) and ESC -> Vol+ (Fn layer).
FullReprogramBlock storedMap() {
    return blockOf({record(kB, false, {{3, 0x08}}), record(0, true, {{11, 0x40}, {9, 0x01}})});
}

// Writes the encoded block straight into data flash at the key map address, without the page, as
// if the keyboard had been programmed before.
void storeMap(devsim::Device& device, const FullReprogramBlock& block) {
    const FullReprogramImage image = block.encode();
    device.writeFlash(REGION_DATAFLASH, KEYMAP_BLOCK_ADDR, image);
}

// Counts packets whose address falls in [from, to); the address is little endian in bytes 4 to 7,
// e.g. 00 10 00 00 gives 0x1000, and to is excluded, so a piece starting right after the block is
// not counted.
std::size_t readPiecesAt(const std::vector<std::vector<BYTE>>& reads, DWORD from, DWORD to) {
    std::size_t count = 0;
    for (const auto& packet : reads) {
        // Byte 7 is widened to DWORD before the shift by 24, because a byte promoted to int and
        // shifted left by 24 no longer fits when it is 0x80 or more.
        const DWORD address =
            packet[4] | packet[5] << 8 | packet[6] << 16 | static_cast<DWORD>(packet[7]) << 24;
        if (address >= from && address < to)
            ++count;
    }
    return count;
}

// A present keyboard with a known version and the two-record map: versions, read packets, record
// count and tile states are all checked after the first load.
TEST_F(KeyboardPageTest, APresentKeyboardIsReadAndItsRemapsShown) {
    devsim::Device& device = bench.simulator().addDevice(Product::Zephyk);
    device.setFirmwareVersion(0x010209);
    storeMap(device, storedMap());
    FullKeyboardPage& shown = openPage();
    ASSERT_TRUE(waitLoaded());

    EXPECT_EQ(shown.FirmwareText(), QStringLiteral("FW Ver 1.29"));
    EXPECT_EQ(shown.SoftwareText(), QStringLiteral("SW Ver 1.29"));
    // The map block was read in 75 packets; reads of information or other addresses fall outside
    // the range and are not counted.
    EXPECT_EQ(
        readPiecesAt(sent(HIDCMD_READ), KEYMAP_BLOCK_ADDR, KEYMAP_BLOCK_ADDR + FULL_REPROGRAM_BLOCK_SIZE),
        75u);
    // Both stored records, on either layer, are counted.
    EXPECT_EQ(shown.RecordCount(), 2);
    EXPECT_EQ(shown.DeviceBlock(), storedMap());
    EXPECT_EQ(stateOf(shown, kB).lowerText, QStringLiteral("A"));
    EXPECT_EQ(stateOf(shown, kB).lowerColour, RGB(0, 142, 170));
    EXPECT_EQ(stateOf(shown, 0).overlayId, 257u);
    EXPECT_EQ(stateOf(shown, 0).lowerText, QStringLiteral("ESC"));
    EXPECT_TRUE(stateOf(shown, 0).toolTip.contains(QStringLiteral("Volume Up")));
    // The layout code 104 of a new keyboard: ANSI, without the extra ISO key.
    EXPECT_EQ(shown.Layout(), KeyPictureLayout::Ansi);
    EXPECT_FALSE(shown.KeyTile(K45_KEY_INDEX)->isVisible());
    EXPECT_FALSE(shown.KeyTile(FN_KEY_INDEX)->isVisible());
    saveScreenshot(shown, QStringLiteral("zephyk_page_ansi.png"));
}

// A remap made in the picker is written as the whole block: erase, every piece, then apply.
TEST_F(KeyboardPageTest, AKeyRemappedThroughThePickerReachesTheFlashWhole) {
    devsim::Device& device = bench.simulator().addDevice(Product::Zephyk);
    storeMap(device, storedMap());
    FullKeyboardPage& shown = openPage();
    ASSERT_TRUE(waitLoaded());
    // Cleared after the load, so the transcript below holds only the write the edit causes.
    bench.simulator().clearTranscript();

    pickFor(kA, {kPickerLeftCtrl, kPickerC}, QStringLiteral("keyboard_page_key_picker.png"));
    FullReprogramBlock expected = storedMap();
    // The new record is appended after the two stored ones, so the flash must hold all three, not
    // the edit alone.
    expected.Records[expected.Count++] = record(kA, false, {{2, 0x20}, {6, 0x10}});
    ASSERT_TRUE(waitFlash(device, expected));
    EXPECT_EQ(stateOf(shown, kA).lowerText, QStringLiteral("C+Ctrl"));

    ASSERT_TRUE(QTest::qWaitFor([&] { return sent(HIDCMD_APPLY).size() == 1; }, kPatienceMs));
    // Only packets to the device that are not simulator notes are counted; any note at all fails
    // the test.
    const auto transcript = bench.simulator().transcript();
    std::vector<BYTE> codes;
    for (const auto& entry : transcript) {
        if (entry.toDevice && !entry.isNote())
            codes.push_back(entry.report[1]);
        EXPECT_FALSE(entry.isNote()) << "a write over unerased flash";
    }
    // 77 is one erase, 75 write pieces and one apply, so nothing else went to the keyboard during
    // the write.
    ASSERT_EQ(codes.size(), 77u);
    EXPECT_EQ(codes.front(), HIDCMD_ERASE);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), HIDCMD_WRITE), 75);
    EXPECT_EQ(codes.back(), HIDCMD_APPLY);
    // After the apply the page's record of the keyboard catches up with its edited block.
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown.DeviceBlock() == shown.WorkBlock(); }, kPatienceMs));
}

// A key clicked while the keyboard's map is read opens its picker once the map is there:
// the edit lands on the map read and goes to the keyboard with it.
TEST_F(KeyboardPageTest, AKeyPickedWhileTheMapIsReadLandsOnTheMapRead) {
    devsim::Device& device = bench.simulator().addDevice(Product::Zephyk);
    storeMap(device, storedMap());
    FullKeyboardPage& shown = openPage();
    ASSERT_TRUE(waitLoaded());
    // 10 ms per reply makes the 75-piece read last long enough for a click to arrive while it
    // runs.
    devsim::Faults slow;
    slow.replyDelay = std::chrono::milliseconds(10);
    device.setFaults(slow);

    // SendCommand handles the command at once, so the map read has begun when it returns.
    platform::SendCommand(&shown, CZephykDlg::kSettings.idLoad);
    ASSERT_TRUE(shown.IsReadingKeyMap());
    QTimer picking;
    // Works the picker whenever it appears; it is stopped after the one pick so a later picker is
    // left alone.
    QObject::connect(&picking, &QTimer::timeout, [&picking] {
        auto* picker = dynamic_cast<CKeyboard*>(rawinput::openKeyPicker());
        if (picker == nullptr || !picker->isVisible())
            return;
        picking.stop();
        QTest::mouseClick(picker->KeyControl(pickerKey(kPickerC)), Qt::LeftButton);
        QTest::mouseClick(&picker->OkButton(), Qt::LeftButton);
    });
    picking.start(10);
    // Sent without handling events: the read cannot end in between.
    platform::SendCommand(&shown, FullKeyPositions[kA].controlId);
    ASSERT_TRUE(shown.IsReadingKeyMap());
    // The click is held while the map is read, not opened as a picker on the old map.
    EXPECT_EQ(shown.HeldDuringRead(), 1u);

    // Expected: the map read from the keyboard plus the held edit, both in the one block written
    // afterwards.
    FullReprogramBlock expected = storedMap();
    expected.Records[expected.Count++] = record(kA, false, {{6, 0x10}});
    expectWrittenAndShown(device, expected);
    EXPECT_EQ(stateOf(shown, kA).lowerText, QStringLiteral("C"));
}

// In the Fn view a picked key gets an Fn-layer record; the key's own caption stays as the lower
// text, and toggling back changes nothing on the tile.
TEST_F(KeyboardPageTest, TheFnViewMakesFnLayerRecordsAndTheToggleKeepsCaptions) {
    devsim::Device& device = bench.simulator().addDevice(Product::Zephyk);
    FullKeyboardPage& shown = openPage();
    ASSERT_TRUE(waitLoaded());
    // The Fn toggle is one of the page's command buttons; its checked look must follow the view.
    CGdipButton* toggle = shown.CommandButton(CZephykDlg::kSettings.idFnCheck);
    QTest::mouseClick(toggle, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_TRUE(shown.IsFnView());
    EXPECT_TRUE(toggle->Look().checkedLook);

    pickFor(kA, {kPickerC});
    // The empty map gains a single Fn-layer record for the key.
    ASSERT_TRUE(waitFlash(device, blockOf({record(kA, true, {{6, 0x10}})})));
    EXPECT_EQ(stateOf(shown, kA).upperText, QStringLiteral("C"));
    EXPECT_EQ(stateOf(shown, kA).lowerText, QStringLiteral("A"));
    EXPECT_EQ(stateOf(shown, kA).lowerColour, RGB(255, 255, 255));

    // Captured in the Fn view, then compared after leaving it: the whole tile state, tooltip
    // included, must not change.
    const KeyButtonState before = stateOf(shown, kA);
    QTest::mouseClick(toggle, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_FALSE(shown.IsFnView());
    EXPECT_FALSE(toggle->Look().checkedLook);
    EXPECT_EQ(stateOf(shown, kA), before);
}

// The popup command is written as a record for X2 and shown as an overlay; DEFAULT then removes
// it.
TEST_F(KeyboardPageTest, X2SetToWebThroughThePopup) {
    devsim::Device& device = bench.simulator().addDevice(Product::Zephyk);
    FullKeyboardPage& shown = openPage();
    ASSERT_TRUE(waitLoaded());
    // 32779 is the popup command id for the web browser choice, per the tooltip checked below.
    chooseInPopup(kX2, 32779);
    ASSERT_TRUE(waitFlash(device, blockOf({record(kX2, false, {{2, 0x01}, {11, 0x40}})})));
    EXPECT_EQ(shown.PopupKeyIndex(), kX2);
    EXPECT_EQ(stateOf(shown, kX2).overlayId, 258u);
    EXPECT_TRUE(stateOf(shown, kX2).toolTip.contains(QStringLiteral("Web Browser")));

    // DEFAULT takes it back.
    chooseInPopup(kX2, ID_POPUP_DEFAULT);
    // With its one record gone, the block is empty again and the flash must match an empty block.
    FullReprogramBlock empty = EmptyReprogramBlock();
    ASSERT_TRUE(waitFlash(device, empty));
    EXPECT_EQ(stateOf(shown, kX2).overlayId, 0u);
    EXPECT_EQ(stateOf(shown, kX2).lowerText, QStringLiteral("X2"));
}

// Two macros are stored on the device; the popup lists them, and a key set to one shows its name.
TEST_F(KeyboardPageTest, ADeviceMacroChosenFromThePopupIsNamedOnTheKey) {
    devsim::Device& device = bench.simulator().addDevice(Product::Zephyk);
    firmwaretest::storeDeviceMacros(device, {"<b>first</b>", "second"});

    FullKeyboardPage& shown = openPage();
    ASSERT_TRUE(waitLoaded());
    // Popup macro ids count from ID_POPUP_FIRST_MACRO, so +1 is the second stored macro, the one
    // named second.
    chooseInPopup(kX2, ID_POPUP_FIRST_MACRO + 1);
    ASSERT_TRUE(waitFlash(device, blockOf({record(kX2, false, {{16, 0x02}})})));
    EXPECT_EQ(stateOf(shown, kX2).lowerText, QStringLiteral("second"));

    chooseInPopup(kX2, ID_POPUP_FIRST_MACRO);
    ASSERT_TRUE(waitFlash(device, blockOf({record(kX2, false, {{16, 0x01}})})));
    // The name is the device's text: escaped in the tooltip's HTML.
    EXPECT_TRUE(stateOf(shown, kX2).toolTip.contains(QStringLiteral("&lt;b&gt;first")));
}

// The key map names macros by their place: after the manager took the first macro off the
// keyboard, the key on place 1 names the macro now there, and the map is written again.
TEST_F(KeyboardPageTest, AfterTheManagerAKeyOnAMacroNamesTheMacroNowAtItsPlace) {
    // The key's record names macro place 1; the manager deletes the first macro so the second
    // moves up into that place.
    devsim::Device& device = bench.simulator().addDevice(Product::Zephyk);
    firmwaretest::storeDeviceMacros(device, {"First", "Second"});
    const FullReprogramBlock map = blockOf({record(kX2, false, {{16, 0x01}})});
    storeMap(device, map);
    FullKeyboardPage& shown = openPage();
    ASSERT_TRUE(waitLoaded());
    ASSERT_EQ(stateOf(shown, kX2).lowerText, QStringLiteral("First"));

    // The scripted Yes answers the prompt naming First that the delete asks.
    prompts->expectMessage(QStringLiteral("First"), platform::PromptAnswer::Yes);
    // Runs once the manager is shown: deletes the first row, checks one macro is left and applies,
    // which writes the store.
    testsupport::whenShown<CMacroDlg>([](CMacroDlg& manager) {
        manager.DeviceMacroList().setCurrentRow(0);
        manager.Button(CMacroDlg::IDC_DEVICE_MACRO_DELETE)->click();
        ASSERT_EQ(manager.DeviceMacroList().count(), 1);
        manager.OnApply();
    });
    // Opens the manager with the same command id the MACRO test uses; it returns once the manager
    // has run.
    platform::SendCommand(&page(), 1221);
    // The manager has written its store; the page's own write is posted.
    bench.simulator().clearTranscript();
    EXPECT_EQ(stateOf(shown, kX2).lowerText, QStringLiteral("Second"));
    EXPECT_TRUE(stateOf(shown, kX2).toolTip.contains(QStringLiteral("Second")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return sent(HIDCMD_APPLY).size() == 1; }, kPatienceMs));
    // The map rewritten is the same block: the record still points at place 1, which now holds
    // Second.
    EXPECT_EQ(flashBlock(device), map.encode());
}

// One row for the tests that run on both full keyboards: its name for the test name and the
// product to simulate.
struct KeyboardModel {
    const char* name;
    Product product;
};

// The page of either full keyboard.
class EachModel : public KeyboardPageTest, public ::testing::WithParamInterface<KeyboardModel> {
protected:
    // The Marrowin uses the CAmbrelFull page, every other product the Zephyk page.
    FullKeyboardPage& openModel() {
        if (GetParam().product == Product::Marrowin)
            return openPage<CAmbrelFull>();
        return openPage<CZephykDlg>();
    }
};

const auto kBothModels =
    ::testing::Values(KeyboardModel{"zephyk", Product::Zephyk}, KeyboardModel{"marrowin", Product::Marrowin});
// Names each instance after its row, e.g.
// Keyboards/KeyboardToolTips.ShowTheirTextWithTheDevicesNamesAsTheyAre/zephyk.
const auto modelName = [](const auto& row) { return std::string(row.param.name); };

class KeyboardToolTips : public EachModel {};

// The tooltip reads as text: its heading, a line, and the key's caption or what it sends,
// a device's macro name shown as the device has it.
TEST_P(KeyboardToolTips, ShowTheirTextWithTheDevicesNamesAsTheyAre) {
    // The macro name holds markup characters, so the tooltip must escape them in its HTML while
    // its plain text shows them unchanged.
    devsim::Device& device = bench.simulator().addDevice(GetParam().product);
    firmwaretest::storeDeviceMacros(device, {"a<b> & c"});
    storeMap(device, blockOf({record(kX2, false, {{16, 0x01}})}));
    FullKeyboardPage& shown = openModel();
    ASSERT_TRUE(waitLoaded());
    // The macro names come in after the load, so the test waits for the tile's caption to show the
    // name as stored.
    ASSERT_TRUE(QTest::qWaitFor([&] { return stateOf(shown, kX2).lowerText == QStringLiteral("a<b> & c"); },
                                kPatienceMs));

    // The tooltip is made to appear by hovering the tile; nullopt means none appeared.
    const std::optional<testsupport::ShownToolTip> replaced =
        testsupport::hoverForToolTip(*shown.KeyTile(kX2));
    ASSERT_TRUE(replaced.has_value());
    EXPECT_EQ(replaced->plain.simplified(), QStringLiteral("Replaced Key a<b> & c"))
        << replaced->text.toStdString();
    // The raw text carries the escaped form, so the name is shown, not read as tags.
    EXPECT_TRUE(replaced->text.contains(QStringLiteral("a&lt;b&gt; &amp; c")))
        << replaced->text.toStdString();
    testsupport::saveWithToolTip(shown, *shown.KeyTile(kX2), QStringLiteral(TOLVARN_SCREENSHOT_DIR),
                                 QStringLiteral("%1_key_tooltip.png").arg(QLatin1String(GetParam().name)));

    // A key without a record shows only its own caption.
    const std::optional<testsupport::ShownToolTip> own = testsupport::hoverForToolTip(*shown.KeyTile(kA));
    ASSERT_TRUE(own.has_value());
    EXPECT_EQ(own->plain.simplified(), QStringLiteral("Key A")) << own->text.toStdString();
    // Hidden so the tooltip does not remain on screen for the next test.
    QToolTip::hideText();
}

INSTANTIATE_TEST_SUITE_P(Keyboards, KeyboardToolTips, kBothModels, modelName);

class PickerAcrossARead : public EachModel {};

// The key picker is open when the page begins to read the keyboard's map (the load the poll
// sets off after a replug), and the map it reads is not the one the page showed: the key
// picked lands on the map read and goes to the keyboard with it.
TEST_P(PickerAcrossARead, TheKeyPickedLandsOnTheMapTheReadBrings) {
    // The map is stored only after the page has loaded, so the page shows an empty map while the
    // flash holds the two-record map.
    devsim::Device& device = bench.simulator().addDevice(GetParam().product);
    FullKeyboardPage& shown = openModel();
    ASSERT_TRUE(waitLoaded());
    // From here the keyboard's map differs from what the page shows.
    storeMap(device, storedMap());
    devsim::Faults slow;
    slow.replyDelay = std::chrono::milliseconds(10);
    device.setFaults(slow);

    // Set inside the picker, after the load command: true shows the read had begun while the
    // picker was open.
    bool readBegun = false;
    pickFor(kA, {kPickerC}, {}, [&] {
        platform::SendCommand(&shown, shown.Settings().idLoad);
        readBegun = shown.IsReadingKeyMap();
    });
    // Without this the edit could have landed before the read and the test would prove nothing.
    ASSERT_TRUE(readBegun);

    FullReprogramBlock expected = storedMap();
    expected.Records[expected.Count++] = record(kA, false, {{6, 0x10}});
    expectWrittenAndShown(device, expected);
    EXPECT_EQ(stateOf(shown, kA).lowerText, QStringLiteral("C"));
    // The B record came from the read, so the pick was added to the map read, not to the empty one
    // shown before.
    EXPECT_EQ(stateOf(shown, kB).lowerText, QStringLiteral("A"));
}

INSTANTIATE_TEST_SUITE_P(Keyboards, PickerAcrossARead, kBothModels, modelName);

// RESET writes the empty block, and every tile goes back to its own caption, colour and no
// overlay.
TEST_F(KeyboardPageTest, ResetWritesAnEmptyMapAndGivesEveryKeyItsCaption) {
    devsim::Device& device = bench.simulator().addDevice(Product::Zephyk);
    storeMap(device, storedMap());
    FullKeyboardPage& shown = openPage();
    ASSERT_TRUE(waitLoaded());
    // The reset needs no prompt answer; the empty block must reach the flash.
    QTest::mouseClick(shown.CommandButton(CZephykDlg::kSettings.idReset), Qt::LeftButton);
    ASSERT_TRUE(waitFlash(device, EmptyReprogramBlock()));
    EXPECT_EQ(stateOf(shown, kB).lowerText, QStringLiteral("B"));
    EXPECT_EQ(stateOf(shown, kB).lowerColour, RGB(255, 255, 255));
    // The Fn-layer record's overlay on key 0 is gone too.
    EXPECT_EQ(stateOf(shown, 0).overlayId, 0u);
}

// Unplugging shows DISCONNECTED! and unloads the page; the map stored while it was away is read
// after the replug.
TEST_F(KeyboardPageTest, UnplugShowsDisconnectedAndReplugReadsTheMapAgain) {
    devsim::Device& device = bench.simulator().addDevice(Product::Zephyk);
    FullKeyboardPage& shown = openPage();
    ASSERT_TRUE(waitLoaded());
    // Nothing is stored yet, so the first load found an empty map.
    device.unplug();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.FirmwareText() == QStringLiteral("DISCONNECTED!"); },
                                kPatienceMs));
    EXPECT_FALSE(shown.IsLoaded());

    // Stored while unplugged, so a record count of 2 proves the replug read the map again.
    storeMap(device, storedMap());
    device.plugIn();
    ASSERT_TRUE(waitLoaded());
    EXPECT_TRUE(shown.FirmwareText().startsWith(QStringLiteral("FW Ver")));
    EXPECT_EQ(shown.RecordCount(), 2);
}

// The keyboard's information is read by a device job once the page stands, and its layout is
// shown as soon as the reply has come: the version read is held until then.
TEST_F(KeyboardPageTest, LayoutCode105GivesTheIsoPictureAsSoonAsTheInformationIsRead) {
    // The version read is asked for a second after the page opens, and waits as long as the
    // test is patient.
    platform::Clock::setScaleForTesting(1.0);
    // The held version reply must not time out before the faults are cleared, so the transfer
    // timeout is as long as the test's patience; with the clock at real scale the delayed version
    // read really waits a second.
    CHidCmd::SetTransferTimeoutForTesting(std::chrono::milliseconds(kPatienceMs));
    // Puts the default timeout back however the test ends.
    const auto restoreTimeout = qScopeGuard([] { CHidCmd::SetTransferTimeoutForTesting({}); });
    devsim::Device& device = bench.simulator().addDevice(Product::Zephyk);
    auto info = device.infoBlock();
    // The first information byte carries the layout code the page reads.
    info[0] = 105;
    device.setInfoBlock(info);
    devsim::Faults faults;
    // The device keeps back its version reply until faults are cleared, so the information arrives
    // while the version is still missing.
    faults.heldReplyCode = HIDCMD_GET_VERSION;
    device.setFaults(faults);
    FullKeyboardPage& shown = openPage();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.LayoutCode() == 105; }, kPatienceMs));
    // No version yet, so the version field still shows 0.00 while the ISO picture is already up.
    EXPECT_EQ(shown.FirmwareText(), QStringLiteral("FW Ver 0.00"));
    EXPECT_EQ(shown.Layout(), KeyPictureLayout::Iso);
    EXPECT_TRUE(shown.KeyTile(K45_KEY_INDEX)->isVisible());
    // The ISO geometry of tile 75 and the image of tile 79 differ from the ANSI picture.
    EXPECT_EQ(shown.KeyTile(75)->geometry(), QRect(965, 216, 44, 127));
    EXPECT_EQ(stateOf(shown, 79).imageId, 300u);

    // Clearing the faults releases the held version reply, and the load completes.
    device.setFaults({});
    ASSERT_TRUE(waitLoaded());
    EXPECT_EQ(shown.Layout(), KeyPictureLayout::Iso);
    // The information was read once; the layout shown did not come from a second read.
    EXPECT_EQ(sent(HIDCMD_READ_INFO).size(), 1u);
    saveScreenshot(shown, QStringLiteral("zephyk_page_iso.png"));
}

// Minimising goes to the tray without a question when nothing is unapplied, and asks when an edit
// could not be written.
TEST_F(KeyboardPageTest, TheMinimisePromptAsksOnlyAboutUnappliedChanges) {
    devsim::Device& device = bench.simulator().addDevice(Product::Zephyk);
    storeMap(device, EmptyReprogramBlock());
    FullKeyboardPage& shown = openPage();
    ASSERT_TRUE(waitLoaded());
    // No edit yet: the hub gets the tray command straight away.
    QTest::mouseClick(shown.CommandButton(CZephykDlg::kSettings.idMin), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(hub.count(IDC_HUB_TO_TRAY), 1);

    // Unplugged, an edit cannot be written.
    device.unplug();
    // The page must know the keyboard is gone before the edit, or it would try to write it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown.IsConnected(); }, kPatienceMs));
    pickFor(kA, {kPickerC});
    QCoreApplication::processEvents();
    prompts->allowMessages(false);
    // The two scripted answers are used in order: Cancel keeps the page out of the tray, No lets
    // it go, as the counts that follow show.
    prompts->expectMessage(QStringLiteral("Your data has changed"), platform::PromptAnswer::Cancel);
    prompts->expectMessage(QStringLiteral("Your data has changed"), platform::PromptAnswer::No);
    QTest::mouseClick(shown.CommandButton(CZephykDlg::kSettings.idMin), Qt::LeftButton);
    QCoreApplication::processEvents();
    // Still 1: Cancel kept the page where it was.
    EXPECT_EQ(hub.count(IDC_HUB_TO_TRAY), 1);
    QTest::mouseClick(shown.CommandButton(CZephykDlg::kSettings.idMin), Qt::LeftButton);
    QCoreApplication::processEvents();
    // 2: after No the page went to the tray with the edit unapplied.
    EXPECT_EQ(hub.count(IDC_HUB_TO_TRAY), 2);
    EXPECT_TRUE(prompts->scriptDone());
}

// SAVE writes the map as the encoded block, byte for byte, and OPEN writes that file back to the
// keyboard.
TEST_F(KeyboardPageTest, AKeyMapFileGoesOutAndComesBackByteForByte) {
    devsim::Device& device = bench.simulator().addDevice(Product::Zephyk);
    storeMap(device, storedMap());
    FullKeyboardPage& shown = openPage();
    ASSERT_TRUE(waitLoaded());
    // The file dialog is scripted to answer with this path inside the bench's folder.
    const QString path = bench.path(QStringLiteral("map.QXK"));
    prompts->expectFileDialog(path);
    QTest::mouseClick(shown.CommandButton(CZephykDlg::kSettings.idSave), Qt::LeftButton);
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    const FullReprogramImage image = storedMap().encode();
    // The saved file holds exactly the encoded image of the stored map, no header or trailer.
    EXPECT_EQ(bytes,
              QByteArray(reinterpret_cast<const char*>(image.data()), static_cast<qsizetype>(image.size())));

    // RESET empties the keyboard; the file brings the map back to it.
    QTest::mouseClick(shown.CommandButton(CZephykDlg::kSettings.idReset), Qt::LeftButton);
    // The empty keyboard shows that the following open, not a leftover, puts the map back.
    ASSERT_TRUE(waitFlash(device, EmptyReprogramBlock()));
    prompts->expectFileDialog(path);
    QTest::mouseClick(shown.CommandButton(CZephykDlg::kSettings.idOpen), Qt::LeftButton);
    ASSERT_TRUE(waitFlash(device, storedMap()));
    EXPECT_EQ(stateOf(shown, kB).lowerText, QStringLiteral("A"));
}

// A file that counts 111 records is refused: nothing is erased, the page keeps its block and the
// message names the count.
TEST_F(KeyboardPageTest, AFileOf111RecordsOpensNothingAndAppliesNothing) {
    devsim::Device& device = bench.simulator().addDevice(Product::Zephyk);
    storeMap(device, storedMap());
    FullKeyboardPage& shown = openPage();
    ASSERT_TRUE(waitLoaded());
    FullReprogramBlock tooMany = storedMap();
    // Only Count changes, so the file differs from a valid one in its record count alone.
    tooMany.Count = 111;
    const FullReprogramImage image = tooMany.encode();
    const QString path = firmwaretest::writeFile(bench.path(QStringLiteral("bad.QXK")),
                                                 std::vector<BYTE>(image.begin(), image.end()));
    bench.simulator().clearTranscript();
    prompts->expectFileDialog(path);
    QTest::mouseClick(shown.CommandButton(CZephykDlg::kSettings.idOpen), Qt::LeftButton);
    // The page gets 100 ms in which any wrong erase would have shown up in the transcript.
    QTest::qWait(100);
    EXPECT_TRUE(sent(HIDCMD_ERASE).empty());
    EXPECT_EQ(shown.WorkBlock(), storedMap());
    // The last prompt text must carry the count the file gave.
    EXPECT_TRUE(prompts->texts().last().contains(QStringLiteral("111")));
    EXPECT_EQ(stateOf(shown, kB).lowerText, QStringLiteral("A"));
}

// One row: the version the server lists and whether the update button should then show.
struct Offer {
    const char* listed;
    bool shown;
};

class FirmwareOffer : public KeyboardPageTest, public ::testing::WithParamInterface<Offer> {};

// The device runs 0x010209; the button shows only when the listed version is newer than that.
TEST_P(FirmwareOffer, ANewerFirmwareShowsTheUpdateButton) {
    devsim::Device& device = bench.simulator().addDevice(Product::Zephyk);
    device.setFirmwareVersion(0x010209);
    // The server's info line: name, vendor and product ids, version, and file.
    server.serve("/FW_SW_Download/Tolvarn/Zephyk/ZephykUpdateInfo.txt",
                 QByteArray("Zephyk\t1C6CE002\t") + GetParam().listed + "\tZephyk_fw.suf\r\n");
    FullKeyboardPage& shown = openPage();
    // The tray info command reaching the hub marks that the update check has finished.
    ASSERT_TRUE(QTest::qWaitFor([&] { return hub.count(ID_TRAY_SWINFO) > 0; }, kPatienceMs));
    EXPECT_EQ(shown.CommandButton(CZephykDlg::kSettings.idFwUpdate)->isVisible(), GetParam().shown);
    EXPECT_EQ(shown.UpdateTarget().bUpdateAvailable, GetParam().shown);
}

// 1.2.10 is newer than the device's version and shows the button; 1.2.9 is the same version and
// does not.
INSTANTIATE_TEST_SUITE_P(Versions, FirmwareOffer,
                         ::testing::Values(Offer{"1.2.10", true}, Offer{"1.2.9", false}));

// A device in its boot loader makes the page open the firmware dialog by itself on opening.
TEST_F(KeyboardPageTest, AKeyboardWaitingInItsBootLoaderLeadsToTheFirmwareDialog) {
    bench.simulator().addDevice(Product::Zephyk, devsim::Mode::NanoBootLoader);
    server.serve("/FW_SW_Download/Tolvarn/Zephyk/ZephykUpdateInfo.txt",
                 QByteArray("Zephyk\t1C6CE002\t1.2.10\tZephyk_fw.suf\r\n"));
    // The download fails (no file on the server); the dialog is closed as a user would.
    int dialogsSeen = 0;
    // Started before the page exists, and runs every 5 ms, so it catches the dialog as soon as it
    // appears.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        // The page is not yet created on the first ticks, and then there is no dialog to look at.
        if (!page().IsCreated())
            return;
        CUpdate* dialog = page().FirmwareDialog();
        if (dialog == nullptr)
            return;
        ++dialogsSeen;
        if (dialog->Failed() && dialog->CloseButton().isVisible())
            dialog->CloseButton().click();
    });
    closer.start(5);
    FullKeyboardPage& shown = openPage();
    // The page marks the update pending on its own, without a click.
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown.UpdateTarget().bUpdatePending; }, kPatienceMs));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return dialogsSeen > 0 && !shown.IsFirmwareDialogOpen(); }, kPatienceMs));
    // Closing the failed dialog clears the pending mark.
    EXPECT_FALSE(shown.UpdateTarget().bUpdatePending);
    // The update button stays for a retry.
    EXPECT_TRUE(shown.CommandButton(CZephykDlg::kSettings.idFwUpdate)->isVisible());
}

// After a completed update the page reads the version the keyboard came back with; its map
// is read again only once a later device notification arms the poll.
TEST_F(KeyboardPageTest, AfterACompletedUpdateOnlyTheVersionIsReadUntilTheNextNotification) {
    // The device comes back from a flash with 0x01020A, the version the server offers.
    devsim::Device& device = bench.simulator().addDevice(Product::Zephyk);
    device.setFirmwareVersion(0x010209);
    device.setVersionAfterFlash(0x01020A);
    storeMap(device, storedMap());
    offerZephykFirmware();
    FullKeyboardPage& shown = openPage();
    ASSERT_TRUE(waitLoaded());
    CGdipButton* update = shown.CommandButton(CZephykDlg::kSettings.idFwUpdate);
    // The update button only shows once the offer is known to be newer.
    ASSERT_TRUE(QTest::qWaitFor([&] { return update->isVisible(); }, kPatienceMs));

    // Cleared before the click, so the packet checks below see only what the update and the page
    // did afterwards.
    bench.simulator().clearTranscript();
    QTest::mouseClick(update, Qt::LeftButton); // the dialog runs to its end in here
    EXPECT_FALSE(shown.IsFirmwareDialogOpen());
    EXPECT_FALSE(update->isVisible());
    // The page's own version read has ended and handed its result over.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !shown.IsWorkerRunning(FullKeyboardPage::kPollWorker); }, kPatienceMs));
    EXPECT_EQ(shown.FirmwareText(), QStringLiteral("FW Ver 1.210"));
    // Nothing is armed that would read the map, and it was not read.
    EXPECT_FALSE(shown.Timers().IsRunning(FullKeyboardPage::IDT_POST_LOAD));
    EXPECT_FALSE(shown.Timers().IsRunning(FullKeyboardPage::IDT_DEVICE_POLL));
    EXPECT_EQ(
        readPiecesAt(sent(HIDCMD_READ), KEYMAP_BLOCK_ADDR, KEYMAP_BLOCK_ADDR + FULL_REPROGRAM_BLOCK_SIZE),
        0u);
    // The version was read after the update, while the map was not.
    EXPECT_EQ(sent(HIDCMD_GET_VERSION).empty(), false);

    // Unplugged and plugged in again: the poll reads the map.
    device.unplug();
    // The replug is a new device notification, which arms the poll again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.FirmwareText() == QStringLiteral("DISCONNECTED!"); },
                                kPatienceMs));
    device.plugIn();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return readPiecesAt(sent(HIDCMD_READ), KEYMAP_BLOCK_ADDR,
                                KEYMAP_BLOCK_ADDR + FULL_REPROGRAM_BLOCK_SIZE) > 0 &&
                   shown.IsLoaded();
        },
        kPatienceMs));
    EXPECT_EQ(shown.DeviceBlock(), storedMap());
}

// The keyboard came back with another version than the server named: the dialog refuses the
// update, and the page reads only the version, so it shows what the keyboard runs now.
TEST_F(KeyboardPageTest, AfterARefusedUpdateThePageShowsTheVersionTheKeyboardRuns) {
    // The keyboard comes back with a version other than the one the server offered.
    devsim::Device& device = bench.simulator().addDevice(Product::Zephyk);
    device.setFirmwareVersion(0x010209);
    // 0x010300 is shown as 1.30, which the dialog's refusal names next to the expected version.
    device.setVersionAfterFlash(0x010300);
    storeMap(device, storedMap());
    offerZephykFirmware();
    FullKeyboardPage& shown = openPage();
    ASSERT_TRUE(waitLoaded());
    CGdipButton* update = shown.CommandButton(CZephykDlg::kSettings.idFwUpdate);
    ASSERT_TRUE(QTest::qWaitFor([&] { return update->isVisible(); }, kPatienceMs));
    QString refusal;
    QTimer closer;
    // Saves the dialog's last status line before closing it, so the refusal text can be checked
    // after the click returns.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        CUpdate* dialog = shown.FirmwareDialog();
        if (dialog == nullptr || !dialog->Failed() || !dialog->CloseButton().isVisible())
            return;
        refusal = dialog->StatusHistory().last();
        dialog->CloseButton().click();
    });
    closer.start(5);

    bench.simulator().clearTranscript();
    QTest::mouseClick(update, Qt::LeftButton); // the dialog runs to its end in here
    // Stopped once the dialog has gone, so a later dialog is left alone.
    closer.stop();
    EXPECT_TRUE(refusal.contains(QStringLiteral("runs version 1.30, not 1.2A"))) << refusal.toStdString();
    EXPECT_FALSE(shown.IsFirmwareDialogOpen());
    // After the refusal the button stays for another attempt.
    EXPECT_TRUE(update->isVisible());
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return shown.FirmwareText() == QStringLiteral("FW Ver 1.30"); }, kPatienceMs));
    // The refused update still reads the version on its own worker; the test waits for it before
    // checking that the map was not read.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !shown.IsWorkerRunning(KeyMapPage::kVersionWorker); }, kPatienceMs));
    // The version only: no map read, and nothing armed that would read it.
    EXPECT_FALSE(shown.Timers().IsRunning(FullKeyboardPage::IDT_POST_LOAD));
    EXPECT_FALSE(shown.Timers().IsRunning(FullKeyboardPage::IDT_DEVICE_POLL));
    EXPECT_EQ(
        readPiecesAt(sent(HIDCMD_READ), KEYMAP_BLOCK_ADDR, KEYMAP_BLOCK_ADDR + FULL_REPROGRAM_BLOCK_SIZE),
        0u);
}

// A read that stops answering part-way leaves the page unloaded, and an edit made then writes
// nothing to the keyboard.
TEST_F(KeyboardPageTest, AReadThatFailsPartWayLeavesTheKeyboardsMapAlone) {
    devsim::Device& device = bench.simulator().addDevice(Product::Zephyk);
    storeMap(device, storedMap());
    FullKeyboardPage& shown = openPage();
    ASSERT_TRUE(waitLoaded());
    devsim::Faults faults;
    // The device goes silent after 39 replies, well inside a 75-piece map read.
    faults.silentAfterReports = 39;
    device.setFaults(faults);
    bench.simulator().clearTranscript();
    // Posted, so the load runs from the event loop while the test waits.
    platform::PostCommand(&shown, CZephykDlg::kSettings.idLoad);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown.IsLoaded(); }, kPatienceMs));
    // The load worker must have ended, or the edit below could race the failing read.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !shown.IsWorkerRunning(FullKeyboardPage::kLoadWorker); }, kPatienceMs));

    // The edit cannot be written: no erase reaches the keyboard and the page says nothing was
    // written.
    pickFor(kA, {kPickerC});
    QTest::qWait(100);
    EXPECT_TRUE(sent(HIDCMD_ERASE).empty());
    // The flash still holds the map from before the failed read.
    EXPECT_EQ(flashBlock(device), storedMap().encode());
    EXPECT_TRUE(prompts->texts().join(QLatin1Char('\n')).contains(QStringLiteral("nothing was written")));

    // The keyboard answers again: the next poll reads it whole.
    device.setFaults({});
    // With the faults cleared the next poll reads the whole map, and the page's block is the
    // keyboard's again.
    ASSERT_TRUE(waitLoaded());
    EXPECT_EQ(shown.WorkBlock(), storedMap());
}

// A keyboard that answers every read of its map with a wrong echo: the page says once in a
// connection that the map could not be read, writes nothing, and reads it once it answers.
TEST_F(KeyboardPageTest, AKeyMapThatCannotBeReadIsToldOnceInAConnectionAndNothingIsWritten) {
    // Every map read gets a wrong echo; the message about it is shown once per connection, not
    // once per failing read.
    devsim::Device& device = bench.simulator().addDevice(Product::Zephyk);
    storeMap(device, storedMap());
    devsim::Faults faults;
    // Only read replies are given the wrong echo, so version polls still succeed.
    faults.wrongEcho = true;
    faults.wrongEchoCode = HIDCMD_READ;
    device.setFaults(faults);
    const QString unread = QStringLiteral("The key map could not be read from the keyboard");
    // Counts the prompt texts that contain the unread message.
    const auto told = [&] { return prompts->texts().filter(unread).size(); };
    FullKeyboardPage& shown = openPage();
    ASSERT_TRUE(QTest::qWaitFor([&] { return told() == 1; }, kPatienceMs));
    EXPECT_EQ(
        prompts->texts().filter(unread).first(),
        QStringLiteral("The key map could not be read from the keyboard; nothing is shown or written until "
                       "it is read."));
    // Nothing is shown from the unread map: the B key keeps its own caption.
    EXPECT_EQ(stateOf(shown, kB).lowerText, QStringLiteral("B"));

    // The reads go on failing, and are not told again.
    const std::size_t polls = sent(HIDCMD_GET_VERSION).size();
    // Two more version polls, with no load running, show that reads were tried again after the
    // first message.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return sent(HIDCMD_GET_VERSION).size() >= polls + 2 &&
                   !shown.IsWorkerRunning(FullKeyboardPage::kLoadWorker);
        },
        kPatienceMs));
    // Still one: the repeated failures were not told again.
    EXPECT_EQ(told(), 1);
    // APPLY writes nothing and promises no read.
    platform::PostCommand(&shown, CZephykDlg::kSettings.idApply);
    // APPLY must give the message that nothing was written, without promising that a read will
    // come shortly.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return prompts->texts().last().contains(QStringLiteral("so nothing was written to it")); },
        kPatienceMs));
    EXPECT_FALSE(prompts->texts().last().contains(QStringLiteral("shortly")));
    EXPECT_TRUE(sent(HIDCMD_ERASE).empty());
    EXPECT_TRUE(sent(HIDCMD_WRITE).empty());
    EXPECT_EQ(flashBlock(device), storedMap().encode());

    // Plugged in again, it is a new connection.
    device.unplug();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.FirmwareText() == QStringLiteral("DISCONNECTED!"); },
                                kPatienceMs));
    // After a replug the failure is told again, because it is a new connection.
    device.plugIn();
    ASSERT_TRUE(QTest::qWaitFor([&] { return told() == 2; }, kPatienceMs));

    // The keyboard answers again: the next poll reads it whole.
    device.setFaults({});
    ASSERT_TRUE(waitLoaded());
    EXPECT_EQ(shown.WorkBlock(), storedMap());
    EXPECT_EQ(stateOf(shown, kB).lowerText, QStringLiteral("A"));
    // The successful read after the faults were cleared adds no message.
    EXPECT_EQ(told(), 2);
}

// A write refused at piece 40 never gets its finish, and the page tells the user and keeps its
// edit as unwritten.
TEST_F(KeyboardPageTest, AWriteThatFailsAtPiece40SendsNoFinishAndSaysSo) {
    devsim::Device& device = bench.simulator().addDevice(Product::Zephyk);
    FullKeyboardPage& shown = openPage();
    ASSERT_TRUE(waitLoaded());
    devsim::Faults faults;
    // The device refuses the write at piece 40; the count field is set to 0.
    faults.refuseWritePiece = 40;
    faults.refuseWritePieceCount = 0;
    device.setFaults(faults);
    bench.simulator().clearTranscript();
    // Counted before the pick, so the wait ends on the first new message.
    const int messagesBefore = static_cast<int>(prompts->texts().size());

    pickFor(kA, {kPickerC});
    ASSERT_TRUE(QTest::qWaitFor([&] { return prompts->texts().size() > messagesBefore; }, kPatienceMs));
    EXPECT_TRUE(prompts->texts().last().contains(QStringLiteral("not written")));
    EXPECT_TRUE(sent(HIDCMD_APPLY).empty());
    // One erase was sent before the write failed, and the apply was never sent.
    EXPECT_EQ(sent(HIDCMD_ERASE).size(), 1u);
    // The page still knows the keyboard lacks the edit.
    EXPECT_NE(shown.DeviceBlock(), shown.WorkBlock());
}

// The Marrowin page reads, edits and writes the same block format as the Zephyk.
TEST_F(KeyboardPageTest, AMarrowinKeyRemappedThroughThePickerReachesItsFlash) {
    devsim::Device& device = bench.simulator().addDevice(Product::Marrowin);
    storeMap(device, storedMap());
    // The Marrowin page is the CAmbrelFull dialog.
    FullKeyboardPage& shown = openPage<CAmbrelFull>();
    ASSERT_TRUE(waitLoaded());
    EXPECT_EQ(stateOf(shown, kB).lowerText, QStringLiteral("A"));
    pickFor(kA, {kPickerC});
    FullReprogramBlock expected = storedMap();
    expected.Records[expected.Count++] = record(kA, false, {{6, 0x10}});
    ASSERT_TRUE(waitFlash(device, expected));
    ASSERT_TRUE(QTest::qWaitFor([&] { return sent(HIDCMD_APPLY).size() == 1; }, kPatienceMs));
    // The remapped key shows the same remapped colour as on the Zephyk.
    EXPECT_EQ(stateOf(shown, kA).lowerColour, RGB(0, 142, 170));
    saveScreenshot(shown, QStringLiteral("marrowin_page_remapped.png"));
}

// The Marrowin picture follows the locale: US English gives ANSI, Swedish gives ISO with the extra
// key and its Å caption.
TEST_F(KeyboardPageTest, TheMarrowinLayoutFollowsTheLanguage) {
    bench.simulator().addDevice(Product::Marrowin);
    {
        FullKeyboardPage& shown = openPage<CAmbrelFull>();
        EXPECT_EQ(shown.Layout(), KeyPictureLayout::Ansi);
        EXPECT_EQ(shown.KeyTile(55)->geometry(), QRect(949, 216, 11, 60));
        EXPECT_EQ(stateOf(shown, 79).imageId, 300u);
        ASSERT_TRUE(waitLoaded());
        saveScreenshot(shown, QStringLiteral("marrowin_page_ansi.png"));
        closePage();
    }
    // The fixture's destructor sets English back, so the Swedish locale does not reach later
    // tests.
    QLocale::setDefault(QLocale(QLocale::Swedish, QLocale::Sweden));
    FullKeyboardPage& shown = openPage<CAmbrelFull>();
    EXPECT_EQ(shown.Layout(), KeyPictureLayout::Iso);
    EXPECT_TRUE(shown.KeyTile(K45_KEY_INDEX)->isVisible());
    // The Swedish caption on tile 53 shows the ISO picture takes its captions from the locale.
    EXPECT_EQ(stateOf(shown, 53).lowerText, QStringLiteral("Å"));
    ASSERT_TRUE(waitLoaded());
    saveScreenshot(shown, QStringLiteral("marrowin_page_iso.png"));
}

// MACRO opens the macro manager for this keyboard's store; a manager closed without storing
// anything leaves the key map alone.
TEST_F(KeyboardPageTest, MacroOpensTheManagerForThisKeyboard) {
    // The manager is opened and cancelled; the key map must not be written after it closes.
    bench.simulator().addDevice(Product::Zephyk);
    openPage();
    ASSERT_TRUE(waitLoaded());
    bench.simulator().clearTranscript();

    QTimer timer;
    bool seen = false;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        // The open manager is reached through the global pointer, which is null when no manager is
        // open.
        CMacroDlg* manager = g_pMacroDlg;
        if (manager == nullptr || seen || !manager->isVisible())
            return;
        seen = true;
        // The manager is opened for the keyboard kind and targets this Zephyk's vendor and product
        // ids.
        EXPECT_EQ(manager->m_nDeviceKind, MACRO_DEVICE_KEYBOARD);
        EXPECT_EQ(manager->m_DeviceUpdate.Target(), makeDeviceId(HID_VID, PID_ZEPHYK));
        // Cancel closes the manager without storing anything.
        platform::SendCommand(manager, IDCANCEL);
    });
    timer.start(10);
    platform::SendCommand(&page(), 1221);
    // Waits for the manager to have been seen and to have gone, its global pointer null again.
    EXPECT_TRUE(QTest::qWaitFor([&] { return seen && g_pMacroDlg == nullptr; }, kPatienceMs));
    // 100 ms for any write posted after the manager closed to reach the transcript before it is
    // checked.
    QTest::qWait(100);
    EXPECT_TRUE(sent(HIDCMD_ERASE).empty()) << "no key map written after a cancelled manager";
}

} // namespace
} // namespace kbtest
