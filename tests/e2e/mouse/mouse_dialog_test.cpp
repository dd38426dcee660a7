/*
 * End-to-end tests of the mouse model window against a simulated mouse on a simulated bus: what
 * opening reads, the packet sequence of one DPI Apply, LOAD, Default on the Status and Update
 * tabs, SAVE, the desktop values an Advanced Apply sets, a window opened before its mouse, a
 * silent mouse, reads and writes failing midway, and a mouse waiting in its boot loader. Each test
 * plugs a device before opening the window, since opening probes it at once. Most tests then clear
 * the bus transcript just before the action, so sentCodes() counts only that action's packets. The
 * checks then compare those codes, the simulated flash and registers, the mouse's finish count and
 * the window's own counters.
 */
#include "controls/ui/gdip_button.h"
#include "device/kram_table.h"
#include "e2e/mouse/mouse_fixture.h"
#include "mouse/advanced_values.h"
#include "mouse/settings_by_page.h"
#include "mouse/ui/mouse_advanced_page.h"
#include "mouse/ui/mouse_superspeed_page.h"
#include "platform/commands.h"
#include "platform/string_table.h"

#include <QLineEdit>

namespace mousetest {
namespace {

using devsim::Product;
using ::testing::ElementsAreArray;

// Each row ties a simulated product to the window's model, its hub command and its page slot;
// ids(row) takes the row's command ids from it.
constexpr MouseRow kHarvex{Product::Harvex, MouseModel::Harvex, IDC_HUB_HARVEX, PAGE_INDEX_HARVEX};
constexpr MouseRow kHarvexPro{Product::HarvexPro, MouseModel::HarvexPro, IDC_HUB_HARVEXPRO,
                              PAGE_INDEX_HARVEXPRO};
constexpr MouseRow kHarvex3389{Product::Harvex3389, MouseModel::Harvex3389, IDC_HUB_HARVEX3389,
                               PAGE_INDEX_HARVEX3389};

// Every slot record written for this model must carry this tag, built from the vendor id and the
// model's product id.
DWORD tagOf(const MouseRow& row) {
    return ProfileTag(HID_VID, mouseModelParams(row.model).productId);
}

// What the profile table's reads look like: 37 reads of the table, in order.
std::vector<BYTE> tableRead() {
    // The same run of codes is expected at opening and as the read that precedes each table write.
    return std::vector<BYTE>(flashPieceCount(PROFILE_TABLE_SIZE), HIDCMD_READ);
}

// Builds the little-endian 32-bit flash address from rest[3..6]; bytes 00 10 02 00 give
// 0x00021000. rest[6] is widened to DWORD before its 24-bit shift.
DWORD readAddress(const Sent& packet) {
    return packet.rest[3] | packet.rest[4] << 8 | packet.rest[5] << 16 |
           static_cast<DWORD>(packet.rest[6]) << 24;
}

// Run for every model, also as reached through vendorOnMi02, so each bus path is checked.
class MouseOpening : public MouseTest, public ::testing::WithParamInterface<MouseRow> {};

// The window reads everything it shows and leaves the mouse as it was.
TEST_P(MouseOpening, ReadsVersionProfileTableAndMacrosAndWritesNothing) {
    devsim::Device& mouse = plug(GetParam());
    // Values that differ from the simulator's own, so the window is seen to have read them rather
    // than kept defaults.
    mouse.setFirmwareVersion(0x010A0B);
    mouse.setRegister(MOUSEREG_PROFILE, 2);
    // Taken before opening; equality at the end proves opening wrote nothing.
    const ProfileTable before = tableOf(mouse);
    MouseModelDlg& window = open(GetParam());
    EXPECT_TRUE(window.IsConnected());
    EXPECT_EQ(window.ProbeRuns(), 1);
    EXPECT_EQ(window.FirmwareVersion(), 0x010A0Bu);
    EXPECT_EQ(window.ActiveProfile(), 2);
    ASSERT_TRUE(window.TableImage().has_value());
    EXPECT_EQ(*window.TableImage(), before);
    EXPECT_EQ(window.DeviceSettings(), before.slotRecords[0].settings);
    // Waiting first puts every packet of the opening into the transcript before it is examined.
    ASSERT_TRUE(waitIdle());

    const std::vector<BYTE> codes = sentCodes();
    ASSERT_FALSE(codes.empty());
    // The order is fixed: version, then the profile register, then the table's reads from index 2
    // onward.
    EXPECT_EQ(codes[0], HIDCMD_GET_VERSION);
    EXPECT_EQ(codes[1], HIDCMD_GET_REG);
    EXPECT_EQ(sent()[1].rest[0], MOUSEREG_PROFILE);
    // The table, then the device macro store.
    const std::vector<BYTE> reads(codes.begin() + 2,
                                  codes.begin() + 2 + static_cast<long>(tableRead().size()));
    EXPECT_EQ(reads, tableRead());
    const std::vector<Sent> packets = sent();
    // The table's first read starts at its address; the macro store's read has no fixed place, so
    // any packet may hold it.
    EXPECT_EQ(readAddress(packets[2]), PROFILE_TABLE_ADDR);
    EXPECT_TRUE(std::any_of(packets.begin(), packets.end(), [](const Sent& packet) {
        return packet.code == HIDCMD_READ && readAddress(packet) == KRAM_TABLE_ADDR;
    }));
    // Streaming the code as an int names which writing command appeared when the count fails.
    for (const BYTE writing : {HIDCMD_ERASE, HIDCMD_WRITE, HIDCMD_SET_REG, HIDCMD_MOUSE_COMMIT})
        EXPECT_EQ(count(codes, writing), 0) << int(writing);
    EXPECT_EQ(tableOf(mouse), before);
    EXPECT_EQ(mouse.finishCount(), 0u);
    EXPECT_TRUE(mouse.protocolErrors().empty());
}

INSTANTIATE_TEST_SUITE_P(Models, MouseOpening,
                         ::testing::Values(kHarvex, kHarvexPro, kHarvex3389, vendorOnMi02(kHarvex),
                                           vendorOnMi02(kHarvexPro), vendorOnMi02(kHarvex3389)));

class MouseDpiApply : public MouseTest, public ::testing::WithParamInterface<MouseRow> {};

// One DPI edit: the record goes into the working slot at once, the profiles and the tails stay.
TEST_P(MouseDpiApply, ADpiChangeWritesTheWorkingSlotInOneSequence) {
    const MouseRow& row = GetParam();
    devsim::Device& mouse = plug(row);
    // The mouse sits on profile 3 so the final register write can be seen to restore it after slot
    // 0 was used.
    mouse.setRegister(MOUSEREG_PROFILE, 3);
    ProfileTable table = tableOf(mouse);
    table.slotRecords[2].settings.DpiX[4] = 4000; // profile 2 differs and must stay so
    // A tail byte in another slot; the expected table keeps it, so the rewrite must carry tails
    // over.
    table.slotRecords[1].tail[17] = 0x5A;
    setTable(mouse, table);
    MouseModelDlg& window = open(row);
    showTab(ids(row).tabSuperspeed);
    bus.simulator().clearTranscript();

    // The edit whose value lands in DpiX[0], as the expected table below shows; Return commits it.
    QLineEdit* edit = window.SuperspeedPage()->DpiEdit(false, 0);
    edit->setText(QStringLiteral("1200"));
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_TRUE(waitForWrites(1));

    // With the table's 37 pieces this is 80 packets: register write, 37 reads, profile 0 selected,
    // erase, 37 writes, profile 0 selected again, commit, profile restored. Index 38 is the first
    // selection, 77 the second, 76 the last write.
    std::vector<BYTE> expected{HIDCMD_SET_REG};
    const std::vector<BYTE> reads = tableRead();
    expected.insert(expected.end(), reads.begin(), reads.end());
    expected.push_back(HIDCMD_SET_REG);
    expected.push_back(HIDCMD_ERASE);
    expected.insert(expected.end(), flashPieceCount(PROFILE_TABLE_SIZE), HIDCMD_WRITE);
    expected.push_back(HIDCMD_SET_REG); // SAVE ALL selects the working slot for its commit
    expected.push_back(HIDCMD_MOUSE_COMMIT);
    expected.push_back(HIDCMD_SET_REG);
    const std::vector<Sent> packets = sent();
    EXPECT_THAT(sentCodes(), ElementsAreArray(expected));
    ASSERT_EQ(packets.size(), expected.size());
    // A register write carries the register in rest[0] and a 16-bit little-endian value in rest[2]
    // and rest[3].
    const auto registerWrite = [](const Sent& packet) {
        return std::pair{packet.rest[0], packet.rest[2] | packet.rest[3] << 8};
    };
    EXPECT_EQ(registerWrite(packets.front()), std::pair(MOUSEREG_1F, 1));
    EXPECT_EQ(registerWrite(packets[1 + reads.size()]), std::pair(MOUSEREG_PROFILE, 0));
    EXPECT_EQ(registerWrite(packets[packets.size() - 3]), std::pair(MOUSEREG_PROFILE, 0));
    EXPECT_EQ(registerWrite(packets.back()), std::pair(MOUSEREG_PROFILE, 3));
    EXPECT_EQ(packets[packets.size() - 4].rest.back(), 0); // the last piece is 32 bytes
    // rest[0] holds the piece's length.
    EXPECT_EQ(packets[packets.size() - 4].rest[0], PROFILE_TABLE_LAST_PIECE_SIZE);

    MouseSettings edited = table.slotRecords[0].settings;
    edited.DpiX[0] = 1200;
    edited.DpiY[0] = 1200; // Y follows X without XY separation
    // Only slot 0 changes, with this model's tag; the other slots and every tail come from the
    // table as set.
    const ProfileTable expectedTable = withSlotReplaced(table, 0, tagOf(row), edited);
    EXPECT_EQ(tableOf(mouse), expectedTable);
    const ProfileTableImage image = tableOf(mouse).encode();
    // The raw flash bytes are compared with the encoding, so the check covers what is stored, not
    // only what decodes.
    const std::vector<std::uint8_t> flash =
        mouse.readFlash(REGION_DATAFLASH, PROFILE_TABLE_ADDR, PROFILE_TABLE_SIZE);
    EXPECT_TRUE(std::equal(image.begin(), image.end(), flash.begin()));
    EXPECT_EQ(mouse.registerValue(MOUSEREG_PROFILE), 3u);
    EXPECT_EQ(mouse.finishCount(), 1u);
    EXPECT_EQ(window.DeviceSettings(), edited);
    // Device and pending settings both match the edit: nothing is left to apply.
    EXPECT_EQ(window.PendingSettings(), edited);
    EXPECT_TRUE(mouse.protocolErrors().empty());
}

INSTANTIATE_TEST_SUITE_P(Models, MouseDpiApply,
                         ::testing::Values(kHarvexPro, vendorOnMi02(kHarvex), vendorOnMi02(kHarvexPro),
                                           vendorOnMi02(kHarvex3389)));

TEST_F(MouseTest, LoadingAnEqualProfileWritesNothingAndADifferentOneIsApplied) {
    devsim::Device& mouse = plug(Product::Harvex3389);
    ProfileTable table = tableOf(mouse);
    // Only slot 2 differs, so loading profile 1 matches the working slot and loading profile 2
    // does not.
    table.slotRecords[2].settings.PollingRateIndex = 5;
    table.slotRecords[2].settings.AngleSnap = 1;
    setTable(mouse, table);
    MouseModelDlg& window = open(kHarvex3389);
    const UINT profile1 = ids(kHarvex3389).profile1;

    bus.simulator().clearTranscript();
    click(profile1);
    ASSERT_TRUE(waitIdle());
    // Waiting again after a pause gives any write the click set off time to begin before the erase
    // count is taken.
    QTest::qWait(100);
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(count(sentCodes(), HIDCMD_ERASE), 0);
    EXPECT_EQ(window.WritesDone(), 0);
    EXPECT_TRUE(window.IsProfileLoading()); // until the next Apply
    EXPECT_EQ(tableOf(mouse), table);

    // profile1 + 1 is the command for profile 2, as ActiveProfile confirms below.
    click(profile1 + 1);
    ASSERT_TRUE(waitForWrites(1));
    EXPECT_EQ(window.ActiveProfile(), 2);
    // The Apply that the page's refresh asked for meanwhile belongs to the LOAD as well.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            hubtest::settle();
            return !window.IsProfileLoading() && !window.IsBusy();
        },
        kPatienceMs));
    const ProfileTable after = tableOf(mouse);
    EXPECT_EQ(after.slotRecords[0].settings, table.slotRecords[2].settings);
    expectProfileSlotsOf(after, table);
    EXPECT_EQ(mouse.registerValue(MOUSEREG_PROFILE), 2u);
    // The shown stage is the mouse's current one, which the Status page polls.
    MouseSettings shown = window.LoadedSettings();
    shown.DpiStage = table.slotRecords[2].settings.DpiStage;
    EXPECT_EQ(shown, table.slotRecords[2].settings);
}

TEST_F(MouseTest, DefaultOnStatusRewritesAllFourSlots) {
    devsim::Device& mouse = plug(Product::Harvex);
    ProfileTable table = tableOf(mouse);
    for (std::size_t slot = 0; slot < PROFILE_SLOT_COUNT; ++slot) {
        // Each slot gets its own DpiX[1], 300 for slot 0 up to 600 for slot 3, so a slot that kept
        // its old record would differ from the expected one.
        table.slotRecords[slot].settings.DpiX[1] = static_cast<DWORD>(300 + 100 * slot);
        table.slotRecords[slot].settings.Reserved224 = 0xABCD;
    }
    setTable(mouse, table);
    MouseModelDlg& window = open(kHarvex);
    ASSERT_EQ(window.PageIndex(), MOUSE_PAGE_STATUS);
    bus.simulator().clearTranscript();
    const std::uint32_t finishes = mouse.finishCount();

    click(ids(kHarvex).defaults);
    ASSERT_TRUE(waitForWrites(1));
    // The expected record starts from slot 0, so every other slot must take slot 0's values after
    // the reset.
    MouseSettings reset = table.slotRecords[0].settings;
    resetSettingsForPage(reset, MOUSE_PAGE_STATUS);
    EXPECT_EQ(reset.Reserved224, 0xABCDu);
    const ProfileTable after = tableOf(mouse);
    for (std::size_t slot = 0; slot < PROFILE_SLOT_COUNT; ++slot) {
        EXPECT_EQ(after.slotRecords[slot].tag, tagOf(kHarvex)) << slot;
        EXPECT_EQ(after.slotRecords[slot].settings, reset) << slot;
        EXPECT_EQ(after.slotRecords[slot].tail, table.slotRecords[slot].tail) << slot;
    }
    EXPECT_EQ(after.ownerId(), table.ownerId());
    // Default on Status leaves the mouse on profile 0.
    EXPECT_EQ(mouse.registerValue(MOUSEREG_PROFILE), 0u);
    EXPECT_EQ(mouse.finishCount(), finishes + 1);
    // The desktop's values go back to theirs too.
    EXPECT_EQ(desktop->values(), (platform::DesktopMouseValues{550, 1, 10}));
}

// Default on the Update tab resets nothing and writes nothing; the mouse still commits.
TEST_F(MouseTest, DefaultOnTheUpdateTabOnlyCommits) {
    devsim::Device& mouse = plug(Product::HarvexPro);
    MouseModelDlg& window = open(kHarvexPro);
    click(ids(kHarvexPro).tabUpdate);
    ASSERT_EQ(window.PageIndex(), MOUSE_PAGE_UPDATE);
    ASSERT_TRUE(waitIdle());
    const ProfileTable before = tableOf(mouse);
    const MouseSettings shown = window.EditedSettings();
    const std::uint32_t finishes = mouse.finishCount();
    bus.simulator().clearTranscript();

    platform::PostCommand(&window, ids(kHarvexPro).defaults);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            hubtest::settle();
            return mouse.finishCount() == finishes + 1 && !window.IsBusy();
        },
        kPatienceMs));
    const std::vector<BYTE> codes = sentCodes();
    EXPECT_EQ(count(codes, HIDCMD_MOUSE_COMMIT), 1);
    EXPECT_EQ(count(codes, HIDCMD_ERASE), 0);
    EXPECT_EQ(count(codes, HIDCMD_WRITE), 0);
    // The commit leaves MOUSEREG_1F at 1, the value the DPI write sequence also sets first.
    EXPECT_EQ(mouse.registerValue(MOUSEREG_1F), 1u);
    EXPECT_EQ(tableOf(mouse), before);
    // The shown settings stay as they were: this Default resets no fields.
    EXPECT_EQ(window.EditedSettings(), shown);
    EXPECT_EQ(desktop->changes().size(), 0u);
}

// A Default that fails midway is told once; the refresh after it writes nothing by itself.
TEST_F(MouseTest, AFailedDefaultIsToldOnceAndNotWrittenAgainByItself) {
    devsim::Device& mouse = plug(Product::Harvex);
    MouseModelDlg& window = open(kHarvex);
    ASSERT_EQ(window.PageIndex(), MOUSE_PAGE_STATUS);
    ASSERT_TRUE(waitIdle());
    // The erase still goes out once, but the commit must not follow the refused writes.
    refuseTableWritesMidway(mouse);
    click(ids(kHarvex).defaults);
    ASSERT_TRUE(waitToldAndIdle());
    // What the refresh would set off has had its turn: a second write would be busy now.
    ASSERT_TRUE(waitIdle());
    const std::vector<BYTE> codes = sentCodes();
    EXPECT_EQ(count(codes, HIDCMD_ERASE), 1);
    EXPECT_EQ(count(codes, HIDCMD_MOUSE_COMMIT), 0);
    EXPECT_EQ(window.WritesDone(), 0);
    // After the failure Apply stays disabled, so nothing is left to apply by itself.
    EXPECT_FALSE(window.CommandButton(ids(kHarvex).apply)->isEnabled());
}

// SAVE stores the shown tab's fields into the active profile and leaves the mouse on it.
TEST_F(MouseTest, SaveStoresTheShownTabsFieldsIntoTheActiveProfile) {
    devsim::Device& mouse = plug(Product::HarvexPro);
    mouse.setRegister(MOUSEREG_PROFILE, 3);
    ProfileTable table = tableOf(mouse);
    // Slot 3 differs from slot 0 in a field of the Advanced tab and in one outside it, showing
    // which fields SAVE takes.
    table.slotRecords[3].settings.PowerSaveMs = 60000;
    table.slotRecords[3].settings.DpiX[0] = 3000;
    setTable(mouse, table);
    MouseModelDlg& window = open(kHarvexPro);
    showTab(ids(kHarvexPro).tabAdvanced);
    // A first Apply writes slot 0; its record supplies the tab's fields that SAVE copies into slot
    // 3.
    window.AdvancedPage()->OnLiftOffCommand(LIFT_OFF_COMMANDS[0]);
    ASSERT_TRUE(waitForWrites(1));
    const ProfileTable applied = tableOf(mouse);
    const std::uint32_t finishes = mouse.finishCount();
    bus.simulator().clearTranscript();

    click(ids(kHarvexPro).save);
    ASSERT_TRUE(waitForWrites(2));
    const ProfileTable after = tableOf(mouse);
    MouseSettings expected = table.slotRecords[3].settings;
    expected.LiftOffCode = LIFT_OFF_CODES[0];
    // These three fields and LiftOffCode are the Advanced tab's fields, taken from the applied
    // slot 0; the rest of slot 3 stays.
    expected.AngleSnap = applied.slotRecords[0].settings.AngleSnap;
    expected.WheelAcceleration = applied.slotRecords[0].settings.WheelAcceleration;
    expected.PowerSaveMs = applied.slotRecords[0].settings.PowerSaveMs;
    EXPECT_EQ(after.slotRecords[3].settings, expected);
    EXPECT_EQ(after.slotRecords[3].settings.DpiX[0], 3000u); // not a field of the tab
    // SAVE leaves slots 0 to 2 as the Apply left them.
    for (std::size_t slot = 0; slot < 3; ++slot)
        EXPECT_EQ(after.slotRecords[slot], applied.slotRecords[slot]) << slot;
    // SAVE sends no commit, so the finish count stays, and the mouse remains on profile 3.
    EXPECT_EQ(count(sentCodes(), HIDCMD_MOUSE_COMMIT), 0);
    EXPECT_EQ(mouse.finishCount(), finishes);
    EXPECT_EQ(mouse.registerValue(MOUSEREG_PROFILE), 3u);
}

// The Advanced tab's Apply also sets the desktop's values, kept for the next start.
TEST_F(MouseTest, AnAdvancedApplySetsTheWantedDesktopValues) {
    devsim::Device& mouse = plug(Product::Harvex);
    MouseModelDlg& window = open(kHarvex);
    showTab(ids(kHarvex).tabAdvanced);
    // Found by its object name; one click of it is expected to set pointer speed 11, saved for the
    // next start.
    auto* speedUp = window.AdvancedPage()->findChild<CGdipButton*>(QStringLiteral("arrow1330"));
    ASSERT_NE(speedUp, nullptr);
    speedUp->click();
    ASSERT_TRUE(waitForWrites(1));
    using Change = RecordingMouseSettings::Change;
    EXPECT_THAT(desktop->changes(), ::testing::ElementsAre(Change{RecordingMouseSettings::Value::PointerSpeed,
                                                                  11, platform::DesktopChangeScope::Saved}));
    EXPECT_EQ(window.CurrentDesktopValues().pointerSpeed, 11);
    EXPECT_EQ(tableOf(mouse).slotRecords[0].settings, window.DeviceSettings());
}

TEST_F(MouseTest, AWindowOpenedWithoutItsMouseConnectsWhenItIsPluggedIn) {
    startHub();
    // The window opens with nothing plugged; the pause shows it starts no read without its mouse.
    post(IDC_HUB_HARVEXPRO);
    auto* window = pageSlotAs<MouseModelDlg>(PAGE_INDEX_HARVEXPRO);
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->IsConnected());
    QTest::qWait(300);
    EXPECT_EQ(window->ReadsDone(), 0);

    devsim::Device& mouse = plug(Product::HarvexPro);
    // The window reporting this version shows its probe ran after the plug, not at opening.
    mouse.setFirmwareVersion(0x010300);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->ReadsDone() >= 1; }, kPatienceMs));
    EXPECT_TRUE(window->IsConnected());
    EXPECT_EQ(window->FirmwareVersion(), 0x010300u);
}

TEST_F(MouseTest, ASilentMouseEndsTheProgramWithItsMessage) {
    devsim::Device& mouse = plug(Product::Harvex);
    devsim::Faults faults;
    // The mouse never answers the version request, so the probe fails and the hub ends after the
    // message of UI string 241.
    faults.noReplyCode = HIDCMD_GET_VERSION;
    faults.noReply = true;
    mouse.setFaults(faults);
    prompts->expectMessage(platform::loadUiString(241));
    startHub();
    post(IDC_HUB_HARVEX);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            hubtest::settle();
            return hub().IsEnded();
        },
        kPatienceMs));
    EXPECT_TRUE(prompts->scriptDone());
    EXPECT_EQ(mouse.finishCount(), 0u);
}

TEST_F(MouseTest, ATableReadFailingMidwayErasesNothing) {
    devsim::Device& mouse = plug(Product::Harvex3389);
    const ProfileTable before = tableOf(mouse);
    MouseModelDlg& window = open(kHarvex3389);
    showTab(ids(kHarvex3389).tabAdvanced);
    bus.simulator().clearTranscript();

    // The register write, then 19 pieces of the table; the 20th gets no answer.
    devsim::Faults faults;
    faults.silentAfterReports = 1 + 19;
    mouse.setFaults(faults);
    // A read cut short must be told as one that wrote nothing.
    prompts->expectMessage(QStringLiteral("nothing was written"));
    window.AdvancedPage()->OnLiftOffCommand(LIFT_OFF_COMMANDS[0]);
    ASSERT_TRUE(waitToldAndIdle());
    const std::vector<BYTE> codes = sentCodes();
    EXPECT_EQ(count(codes, HIDCMD_ERASE), 0);
    EXPECT_EQ(count(codes, HIDCMD_WRITE), 0);
    EXPECT_EQ(count(codes, HIDCMD_MOUSE_COMMIT), 0);
    mouse.setFaults({});
    EXPECT_EQ(tableOf(mouse), before);
    EXPECT_EQ(window.WritesDone(), 0);
}

TEST_F(MouseTest, AWriteFailingMidwayIsToldAndNotCommitted) {
    devsim::Device& mouse = plug(Product::Harvex);
    MouseModelDlg& window = open(kHarvex);
    showTab(ids(kHarvex).tabAdvanced);
    refuseTableWritesMidway(mouse);
    window.AdvancedPage()->OnLiftOffCommand(LIFT_OFF_COMMANDS[1]);
    ASSERT_TRUE(waitToldAndIdle());
    const std::vector<BYTE> codes = sentCodes();
    EXPECT_EQ(count(codes, HIDCMD_ERASE), 1);
    EXPECT_EQ(count(codes, HIDCMD_MOUSE_COMMIT), 0);
    EXPECT_EQ(mouse.finishCount(), 0u);
    EXPECT_EQ(window.WritesDone(), 0);
}

} // namespace
} // namespace mousetest

namespace mousetest {
namespace {

// Which product waits in the boot loader, and whether the Harvex window is expected to take that
// loader as its own.
struct BootCase {
    devsim::Product waiting;
    bool forModel;
};

class MouseInBootLoader : public MouseTest, public ::testing::WithParamInterface<BootCase> {};

// The boot loader serves every mouse of the family; the profile table's last word names the
// one waiting in it.
TEST_P(MouseInBootLoader, TheTablesOwnerTellsWhoseBootLoaderItIs) {
    devsim::Device& mouse = plug(GetParam().waiting);
    mouse.setMode(devsim::Mode::BootLoader);
    ASSERT_TRUE(mouse.waitForMode(devsim::Mode::BootLoader, std::chrono::seconds(5)));
    startHub();
    // The Harvex window is opened in both cases, so only a waiting Harvex is its own loader.
    post(IDC_HUB_HARVEX);
    auto* window = pageSlotAs<MouseModelDlg>(PAGE_INDEX_HARVEX);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Link(), LinkState::BootLoader);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            hubtest::settle();
            // The probe's verdict is read only after its worker has ended.
            return !window->IsWorkerRunning(MouseModelDlg::kProbeWorker);
        },
        kPatienceMs));
    EXPECT_EQ(window->IsBootloaderForModel(), GetParam().forModel);
    // In the boot loader the window reads no settings.
    EXPECT_EQ(window->ReadsDone(), 0);
}

INSTANTIATE_TEST_SUITE_P(Owners, MouseInBootLoader,
                         ::testing::Values(BootCase{devsim::Product::Harvex, true},
                                           BootCase{devsim::Product::HarvexPro, false}));

} // namespace
} // namespace mousetest
