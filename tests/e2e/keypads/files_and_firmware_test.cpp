/*
 * Drives a keypad page through its file commands and its firmware offer, once for each keypad kind
 * in the suite parameters. The file tests answer scripted file dialogs to save the working block,
 * open it again and feed in a damaged file, then check the proposed names against the profile
 * values under "Path". The firmware tests serve an update list from the fixture's server before
 * the keypad is plugged and check whether the page offers the listed firmware. The boot-loader
 * tests plug a keypad waiting in its boot loader and follow the pending update and the modal
 * firmware dialog.
 */
#include "device/ui/update_dialog.h"
#include "keypad_fixture.h"
#include "keypads/keypad_menu_commands.h"
#include "platform/profile_settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace keypadtest {
namespace {

class KeypadFileTest : public KeypadPageTest, public testing::WithParamInterface<KeypadCase> {};

TEST_P(KeypadFileTest, SavedKeyMapOpensAgainAndARefusedFileChangesNothing) {
    const KeypadKind kind = GetParam().kind;
    devsim::Device& device = plug(kind);
    KeypadPage& keypad = open(kind);
    // The first write is the empty map the page writes for a fresh keypad.
    ASSERT_TRUE(waitForWrites(1));
    // Setting key 2 to SEARCH gives a map that differs from the empty one, so the save and reopen
    // round trip is visible.
    chooseFromMenu(2, ID_KEYPAD_SEARCH);
    ASSERT_TRUE(waitForWrites(2));
    const KeypadBlockImage saved = keypad.WorkingBlock().encode();

    const QString path = bench.path(QStringLiteral("keys"));
    // The dialog answers with a name without a type; Save adds ".QXN", which is why the file is
    // opened under that name.
    prompts->expectFileDialog(path);
    platform::SendCommand(&keypad, KeypadPage::IDC_SAVE);
    QFile file(path + QStringLiteral(".QXN"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file holds exactly the encoded block, byte for byte, with nothing before or after it.
    EXPECT_EQ(file.readAll(), QByteArray(reinterpret_cast<const char*>(saved.data()), saved.size()));
    file.close();

    // Resetting key 2 makes the working block differ from the file, so the Open that follows has
    // something to bring back, as the fourth write.
    chooseFromMenu(2, ID_KEYPAD_DEFAULT);
    ASSERT_TRUE(waitForWrites(3));
    prompts->expectFileDialog(file.fileName());
    platform::SendCommand(&keypad, KeypadPage::IDC_OPEN);
    ASSERT_TRUE(waitForWrites(4));
    EXPECT_EQ(keypad.WorkingBlock().encode(), saved);
    // Opening does not only change the page: the map reaches the first layer in the keypad's
    // flash.
    EXPECT_EQ(flash(device, keypadModel(kind).layerAddresses[0]), bytes(saved));

    // A file with a count of 23 is refused: no block changes and nothing is written.
    KeypadBlockImage damaged = saved;
    // Offset 12 holds the record count, so only the count changes and the rest of the block stays
    // valid.
    damaged[12] = 23;
    const QString bad = firmwaretest::writeFile(bench.path(QStringLiteral("bad.QXN")),
                                                std::vector<BYTE>(damaged.begin(), damaged.end()));
    prompts->expectFileDialog(bad);
    // The refusal must raise one message, which the script answers.
    prompts->expectMessage({});
    platform::SendCommand(&keypad, KeypadPage::IDC_OPEN);
    // No write is awaited here, so a fixed pause lets the command's events run before the checks.
    QTest::qWait(100);
    // Both the dialog and the message were used up, so the refusal really went through the Open
    // path.
    EXPECT_TRUE(prompts->scriptDone());
    EXPECT_EQ(keypad.WorkingBlock().encode(), saved);
    EXPECT_EQ(keypad.DeviceBlock().encode(), saved);
    // The write count stays at 4: the refused file sent nothing to the keypad.
    EXPECT_EQ(keypad.WriteCount(), 4);
}

// Save proposes the file saved last; Open proposes the keypad's own file in the data folder,
// whatever was saved, so that a file saved on one keypad is not written to the other by one
// Enter.
TEST_P(KeypadFileTest, OpenProposesItsOwnFileAndSaveTheFileSavedLast) {
    const KeypadKind kind = GetParam().kind;
    const bool numPad = kind == KeypadKind::NumPad;
    const QString defaultName = numPad ? QStringLiteral("NumPad.QXN") : QStringLiteral("Quillet.QXN");
    const QString filter = numPad ? QStringLiteral("TolvarnControlCenter NumPad Data file (*.QXN)")
                                  : QStringLiteral("TolvarnControlCenter Quillet Data file (*.QXN)");
    const QString section = QStringLiteral("Path");
    const QString openValue = numPad ? QStringLiteral("NumPadData") : QStringLiteral("QuilletData");
    const QString otherOpenValue = numPad ? QStringLiteral("QuilletData") : QStringLiteral("NumPadData");
    const QString saveValue = QStringLiteral("TolvarnControlCenterData");
    // This kind's Open and Save values start empty; the other kind's Open value names a file, to
    // show it is never proposed here.
    platform::WriteProfileString(section, openValue, QString());
    platform::WriteProfileString(section, otherOpenValue, QStringLiteral("/media/keys/Other.QXN"));
    platform::WriteProfileString(section, saveValue, QString());
    plug(kind);
    KeypadPage& keypad = open(kind);
    ASSERT_TRUE(waitForWrites(1));
    const QDir data(keypad.DataFolder());

    // Nothing remembered: both propose the one default name in the data folder. A name
    // saved without a type gets ".QXN", and Save remembers it.
    prompts->expectFileDialog(QString());
    platform::SendCommand(&keypad, KeypadPage::IDC_OPEN);
    prompts->expectFileDialog(bench.path(QStringLiteral("mine")));
    platform::SendCommand(&keypad, KeypadPage::IDC_SAVE);
    const QString saved = bench.path(QStringLiteral("mine.QXN"));
    EXPECT_TRUE(QFileInfo::exists(saved));
    // Save remembers the full path with the added type.
    EXPECT_EQ(platform::GetProfileString(section, saveValue), saved);

    // Save proposes the file saved last; Open does not follow it.
    prompts->expectFileDialog(QString());
    platform::SendCommand(&keypad, KeypadPage::IDC_SAVE);
    prompts->expectFileDialog(QString());
    platform::SendCommand(&keypad, KeypadPage::IDC_OPEN);
    // Open's own value names the file, always in the data folder.
    platform::WriteProfileString(section, openValue, QStringLiteral("/media/keys/Old.QXN"));
    prompts->expectFileDialog(QString());
    platform::SendCommand(&keypad, KeypadPage::IDC_OPEN);
    // The split keyboard's SAVE writes the same value: its folder is proposed, not its name.
    platform::WriteProfileString(section, saveValue, QStringLiteral("/media/keys/layer.QXD"));
    prompts->expectFileDialog(QString());
    platform::SendCommand(&keypad, KeypadPage::IDC_SAVE);
    prompts->expectFileDialog(QString());
    platform::SendCommand(&keypad, KeypadPage::IDC_OPEN);

    // Seven dialogs in order: Open, Save, Save, Open, Open, Save, Open. The sixth keeps the folder
    // of the stored ".QXD" path but puts the default name in it, and both Opens after the Open
    // value was set use its name "Old.QXN" in the data folder.
    const auto dialogs = prompts->fileDialogs();
    ASSERT_EQ(dialogs.size(), 7u);
    const struct {
        bool save;
        QString proposed;
    } expected[] = {{false, data.filePath(defaultName)},
                    {true, data.filePath(defaultName)},
                    {true, saved},
                    {false, data.filePath(defaultName)},
                    {false, data.filePath(QStringLiteral("Old.QXN"))},
                    {true, QStringLiteral("/media/keys/") + defaultName},
                    {false, data.filePath(QStringLiteral("Old.QXN"))}};
    for (std::size_t i = 0; i < dialogs.size(); ++i) {
        EXPECT_EQ(dialogs[i].save, expected[i].save) << i;
        EXPECT_EQ(dialogs[i].proposed, expected[i].proposed) << i;
        EXPECT_EQ(dialogs[i].filter, filter) << i;
        // Only Save dialogs carry the title; every dialog, Open or Save, uses this kind's filter.
        EXPECT_EQ(dialogs[i].title, dialogs[i].save ? QStringLiteral("파일저장") : QString()) << i;
    }
    EXPECT_TRUE(prompts->scriptDone());
}

INSTANTIATE_TEST_SUITE_P(Keypads, KeypadFileTest, testing::ValuesIn(kBothKeypads),
                         [](const auto& test) { return std::string(test.param.name); });

// listed is the version written into the served update list; offered is whether the page must show
// the update button and mark the update available.
struct OfferCase {
    const char* name;
    KeypadKind kind;
    const char* listed;
    bool offered;
};

class KeypadFirmwareOfferTest : public KeypadPageTest, public testing::WithParamInterface<OfferCase> {};

// Builds a two-line, tab-separated update list with CRLF endings: a line for another id with
// version 9.9.9, then the keypad's line with this kind's id and the given version. The URL check
// in the offer test shows that the keypad's own line was chosen, not the first one.
QByteArray infoFor(KeypadKind kind, const char* version) {
    const QByteArray id = kind == KeypadKind::NumPad ? "1C6CC001" : "1C6CE001";
    return "Other\t1C6CE000\t9.9.9\tOther_fw.suf\r\nKeypad\t" + id + "\t" + version + "\tkeypad_fw.suf\r\n";
}

// Where each kind's update list is served on the fixture's server.
QByteArray infoPath(KeypadKind kind) {
    return kind == KeypadKind::NumPad ? "/FW_SW_Download/TolvarnNumpad/TolvarnNumpadUpdateInfo.txt"
                                      : "/FW_SW_Download/Tolvarn/Quillet/QuilletUpdateInfo.txt";
}

TEST_P(KeypadFirmwareOfferTest, NewerFirmwareIsOfferedAfterTheLoad) {
    const OfferCase& offer = GetParam();
    // The list is served before the keypad is plugged, so it is there when the page asks for it.
    server.serve(infoPath(offer.kind).toStdString(), infoFor(offer.kind, offer.listed));
    plug(offer.kind);
    KeypadPage& keypad = open(offer.kind);
    // ID_TRAY_SWINFO reaching the hub marks the moment the update list has been handled; the wait
    // is bounded by kPatienceMs.
    ASSERT_TRUE(QTest::qWaitFor([&] { return hub.count(ID_TRAY_SWINFO) >= 1; }, kPatienceMs));
    // The keypad reports version 1.00, so "1.0.1" and "1.1.0" are newer and offered, while "1.0.0"
    // is equal and not offered.
    EXPECT_EQ(keypad.PageButton(KeypadPage::IDC_FWUPDATE)->isVisible(), offer.offered);
    EXPECT_EQ(keypad.UpdateTarget().bUpdateAvailable, offer.offered);
    EXPECT_TRUE(keypad.UpdateTarget().strFirmwareUrl.endsWith(QStringLiteral("/keypad_fw.suf")));
}

INSTANTIATE_TEST_SUITE_P(Keypads, KeypadFirmwareOfferTest,
                         testing::Values(OfferCase{"BleNumPadNewer", KeypadKind::BleNumPad, "1.0.1", true},
                                         OfferCase{"BleNumPadEqual", KeypadKind::BleNumPad, "1.0.0", false},
                                         OfferCase{"NumPadNewer", KeypadKind::NumPad, "1.1.0", true},
                                         OfferCase{"NumPadEqual", KeypadKind::NumPad, "1.0.0", false}),
                         [](const auto& test) { return std::string(test.param.name); });

class KeypadBootLoaderTest : public KeypadPageTest, public testing::WithParamInterface<KeypadCase> {};

// A keypad waiting in its boot loader: the update is pending, and the listed firmware leads
// to the firmware dialog. Whatever the dialog ends with, the update is no longer pending.
TEST_P(KeypadBootLoaderTest, WaitingKeypadLeadsToTheFirmwareDialog) {
    const KeypadKind kind = GetParam().kind;
    server.serve(infoPath(kind).toStdString(), infoFor(kind, "1.0.1"));
    // The keypad is plugged as its boot loader, with the update list served first.
    plug(kind, bootLoaderOf(kind));
    // The dialog runs modally: it is looked at, and cancelled, from inside its own loop.
    bool seen = false;
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        CUpdate* dialog = page().FirmwareDialog();
        // seen limits the checks to the first time the dialog is found open.
        if (dialog == nullptr || seen)
            return;
        seen = true;
        EXPECT_TRUE(page().UpdateTarget().bUpdatePending);
        // No key map has been loaded while the keypad waits in its boot loader.
        EXPECT_EQ(page().LoadCount(), 0);
        screenshot(QStringLiteral("keypad_boot_loader_%1.png").arg(QString::fromLatin1(GetParam().name)));
        // Cancelling ends the dialog's modal loop, which lets open return.
        dialog->EndDialog(static_cast<int>(IDCANCEL));
    });
    watch.start();
    KeypadPage& keypad = open(kind, false);
    // Both the check inside the loop and the dialog's end are needed before the pending flag is
    // looked at.
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen && !keypad.IsFirmwareDialogOpen(); }, kPatienceMs));
    EXPECT_FALSE(keypad.UpdateTarget().bUpdatePending);
}

// Another device's boot loader under the same ids is not this page's.
TEST_P(KeypadBootLoaderTest, ABootLoaderOfAnotherDeviceIsNotPending) {
    const KeypadKind kind = GetParam().kind;
    server.serve(infoPath(kind).toStdString(), infoFor(kind, "1.0.1"));
    devsim::Device& device = plug(kind, bootLoaderOf(kind));
    // The boot loader now reports the vendor id with PID_MARROWIN, another device's ids, so the
    // page must not take it as its own keypad.
    device.setIdRecords({HID_VID, PID_MARROWIN});
    KeypadPage& keypad = open(kind, false);
    // Nothing is expected to happen, so a fixed wait gives the page time to react wrongly before
    // the checks.
    QTest::qWait(500);
    EXPECT_FALSE(keypad.IsFirmwareDialogOpen());
    EXPECT_FALSE(keypad.UpdateTarget().bUpdatePending);
}

INSTANTIATE_TEST_SUITE_P(Keypads, KeypadBootLoaderTest, testing::ValuesIn(kBothKeypads),
                         [](const auto& test) { return std::string(test.param.name); });

} // namespace
} // namespace keypadtest
