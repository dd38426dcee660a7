// What a write that did not end leaves in a mouse's profile table, and how the next write
// puts it right; the table sequences' packets and pauses on the simulator's clock.
#include "e2e/mouse/mouse_fixture.h"
#include "mouse/advanced_values.h"
#include "mouse/kept_profile_table.h"
#include "mouse/mouse_device_jobs.h"
#include "mouse/ui/mouse_advanced_page.h"
#include "platform/clock.h"
#include "platform/string_table.h"

namespace mousetest {
namespace {

using devsim::Product;

constexpr MouseRow kHarvex{Product::Harvex, MouseModel::Harvex, IDC_HUB_HARVEX, PAGE_INDEX_HARVEX};
constexpr MouseRow kJostrel{Product::Jostrel, MouseModel::Jostrel, IDC_HUB_JOSTREL, PAGE_INDEX_JOSTREL};

bool unerasedWriteNoted(const std::vector<devsim::TranscriptEntry>& transcript) {
    return std::any_of(transcript.begin(), transcript.end(),
                       [](const devsim::TranscriptEntry& entry) { return entry.isNote(); });
}

class CutApply : public MouseTest {
protected:
    void applyLiftOff(std::size_t distance) {
        dialog().AdvancedPage()->OnLiftOffCommand(LIFT_OFF_COMMANDS[distance]);
    }
};

// An Apply whose 20th piece is refused leaves the table cut; the next Apply writes the
// profiles and the owner id back from the table read before the first, over erased flash.
TEST_F(CutApply, AnApplyAfterOneCutAtPiece20RestoresTheProfilesAndTheOwner) {
    devsim::Device& mouse = plug(Product::Harvex);
    mouse.setFaults(strictFlash());
    const ProfileTable before = distinctProfiles(tableOf(mouse));
    setTable(mouse, before);
    open(kHarvex);
    showTab(ids(kHarvex).tabAdvanced);

    devsim::Faults cut = strictFlash();
    cut.refuseWritePiece = 20;
    cut.refuseWritePieceCount = 0;
    mouse.setFaults(cut);
    prompts->expectMessage(QStringLiteral("not written completely"));
    applyLiftOff(1);
    ASSERT_TRUE(waitToldAndIdle());
    const ProfileTable damaged = tableOf(mouse);
    ASSERT_EQ(damaged.ownerId(), PROFILE_TABLE_ERASED_WORD);
    EXPECT_NE(damaged.slotRecords[3].tag, before.slotRecords[3].tag);
    EXPECT_EQ(*dialog().TableImage(), before); // the kept table is not the cut one

    mouse.setFaults(strictFlash());
    bus.simulator().clearTranscript();
    const int writes = dialog().WritesDone();
    applyLiftOff(2);
    ASSERT_TRUE(waitForWrites(writes + 1));
    const ProfileTable after = tableOf(mouse);
    expectProfileSlotsOf(after, before);
    EXPECT_EQ(after.ownerId(), before.ownerId());
    EXPECT_EQ(after.slotRecords[0].settings.LiftOffCode, LIFT_OFF_CODES[2]);
    EXPECT_EQ(after.slotRecords[0].tail, before.slotRecords[0].tail);
    EXPECT_EQ(mouse.finishCount(), 1u);
    EXPECT_FALSE(unerasedWriteNoted(bus.simulator().transcript()));
    EXPECT_TRUE(mouse.protocolErrors().empty());
}

// An Apply cut by an unplug leaves the active profile register on the working slot (0);
// the mouse was on profile 2, and the rewrite after the replug selects profile 2 again.
TEST_F(CutApply, TheActiveProfileSurvivesAnApplyCutByAnUnplug) {
    devsim::Device& mouse = plug(Product::Harvex);
    mouse.setFaults(strictFlash());
    const ProfileTable before = distinctProfiles(tableOf(mouse));
    setTable(mouse, before);
    mouse.setRegister(MOUSEREG_PROFILE, 2);
    MouseModelDlg& window = open(kHarvex);
    ASSERT_EQ(window.ActiveProfile(), 2);
    showTab(ids(kHarvex).tabAdvanced);

    // The table read (37 pieces) and about 20 pieces of the write arrive.
    devsim::Faults cut = strictFlash();
    cut.disconnectAfterReports = 60;
    mouse.setFaults(cut);
    prompts->expectMessage(QStringLiteral("not written completely"));
    applyLiftOff(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !mouse.present(); }, kPatienceMs));
    ASSERT_TRUE(waitToldAndIdle());
    ASSERT_EQ(tableOf(mouse).ownerId(), PROFILE_TABLE_ERASED_WORD);
    ASSERT_EQ(mouse.registerValue(MOUSEREG_PROFILE), 0u);

    mouse.setFaults(strictFlash());
    // A mouse without a serial number that comes back may be another one: Yes repairs it.
    prompts->expectMessage(QStringLiteral("may be another mouse's"), platform::PromptAnswer::Yes);
    const int writes = window.WritesDone();
    mouse.plugIn();
    ASSERT_TRUE(waitForWriteBack(writes));
    EXPECT_EQ(window.DamagedReads(), 1);
    EXPECT_EQ(window.ActiveProfile(), 2);
    EXPECT_EQ(mouse.registerValue(MOUSEREG_PROFILE), 2u);
    const ProfileTable after = tableOf(mouse);
    EXPECT_EQ(after.ownerId(), before.ownerId());
    expectProfileSlotsOf(after, before);
    EXPECT_EQ(after.slotRecords[0].settings.LiftOffCode, LIFT_OFF_CODES[1]);
}

// A table cut by an earlier run (its pieces from the 10th on erased) is found at opening and,
// once the user agreed, written back from the table that run kept; the working slot that the
// cut write had completed stays.
TEST_F(CutApply, ATableCutInAnEarlierRunIsRestoredAtOpening) {
    devsim::Device& mouse = plug(Product::Harvex);
    mouse.setFaults(strictFlash());
    const ProfileTable before = distinctProfiles(tableOf(mouse));
    ASSERT_TRUE(saveKeptProfileTable(
        keptProfileTablePath(platform::documentsDataFolder(), HID_VID, PID_HARVEX), before));
    MouseSettings written = before.slotRecords[0].settings;
    written.AngleSnap = 1;
    written.DpiX[0] = 1900;
    ProfileTableImage cut = withSlotReplaced(before, 0, before.slotRecords[0].tag, written).encode();
    std::fill(cut.begin() + 10 * FLASH_PIECE_MAX, cut.end(), 0xFF);
    mouse.writeFlash(REGION_DATAFLASH, PROFILE_TABLE_ADDR, cut);

    prompts->expectMessage(QStringLiteral("may be another mouse's"), platform::PromptAnswer::Yes);
    MouseModelDlg& window = open(kHarvex);
    ASSERT_TRUE(waitForWrites(1));
    EXPECT_EQ(window.DamagedReads(), 1);
    const ProfileTable after = tableOf(mouse);
    EXPECT_EQ(after, withSlotReplaced(before, 0, before.slotRecords[0].tag, written));
    EXPECT_EQ(*window.TableImage(), after);
    EXPECT_EQ(window.DeviceSettings(), written);
    EXPECT_FALSE(unerasedWriteNoted(bus.simulator().transcript()));
}

// After a LOAD the profile is applied to the working slot as it is: the profile-cycle
// button it carries is not copied into the other profiles.
TEST_F(MouseTest, TheApplyAfterALoadCarriesNoProfileCycle) {
    devsim::Device& mouse = plug(Product::Harvex);
    ProfileTable table = tableOf(mouse);
    ButtonMapEntry& cycle = table.slotRecords[2].settings.ButtonMap[3];
    cycle.flags = BME_CUSTOM;
    cycle.function = BF_PROFILE_CYCLE;
    setTable(mouse, table);
    open(kHarvex);
    MouseModelDlg& window = dialog();
    click(ids(kHarvex).profile1 + 1);
    ASSERT_TRUE(waitForWrites(1));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            hubtest::settle();
            return !window.IsProfileLoading() && !window.IsBusy();
        },
        kPatienceMs));
    const ProfileTable after = tableOf(mouse);
    EXPECT_EQ(after.slotRecords[0].settings, table.slotRecords[2].settings);
    for (const std::size_t slot : {std::size_t{1}, std::size_t{2}, std::size_t{3}})
        EXPECT_EQ(after.slotRecords[slot], table.slotRecords[slot]) << slot;
    EXPECT_EQ(mouse.registerValue(MOUSEREG_PROFILE), 2u);
}

// The Jostrel's Advanced Default resets the desktop's values only; the record stays.
TEST_F(MouseTest, TheJostrelsAdvancedDefaultKeepsTheRecord) {
    devsim::Device& mouse = plug(Product::Jostrel);
    ProfileTable table = tableOf(mouse);
    MouseSettings& working = table.slotRecords[0].settings;
    working.LiftOffCode = 3;
    working.AngleSnap = 1;
    working.WheelAcceleration = 0;
    working.PowerSaveMs = 60000;
    setTable(mouse, table);
    MouseModelDlg& window = open(kJostrel);
    showTab(ids(kJostrel).tabAdvanced);
    click(ids(kJostrel).defaults);
    ASSERT_TRUE(waitForWrites(1));
    EXPECT_EQ(tableOf(mouse).slotRecords[0].settings, working);
    EXPECT_EQ(window.DeviceSettings(), working);
    EXPECT_EQ(desktop->values(), (platform::DesktopMouseValues{550, 1, 10}));
}

// One short reply to the version read is answered by sending it again, not by the end of
// the program.
TEST_F(MouseTest, OneShortVersionReplyIsSentAgain) {
    devsim::Device& mouse = plug(Product::Harvex);
    mouse.setFirmwareVersion(0x010304);
    devsim::Faults faults;
    faults.truncatedReplySize = 3;
    faults.truncatedReplyCode = HIDCMD_GET_VERSION;
    faults.truncatedReplyCount = 1;
    mouse.setFaults(faults);
    MouseModelDlg& window = open(kHarvex);
    EXPECT_FALSE(hub().IsEnded());
    EXPECT_EQ(window.FirmwareVersion(), 0x010304u);
    EXPECT_EQ(count(sentCodes(), HIDCMD_GET_VERSION), 2);
}

class MouseSavePauses : public MouseTest, public ::testing::WithParamInterface<MouseRow> {
protected:
    MouseSavePauses() { platform::Clock::setScaleForTesting(1.0); }
    ~MouseSavePauses() override { platform::Clock::setScaleForTesting(0.05); }
};

double millisecondsBetween(const devsim::TranscriptEntry& a, const devsim::TranscriptEntry& b) {
    return std::chrono::duration<double, std::milli>(b.time - a.time).count();
}

// SAVE: the table read, the profile selected, 20 ms, the erase, 40 + 50 ms, the pieces; no
// commit. The pauses are measured between the packets' arrivals at the device.
TEST_P(MouseSavePauses, SaveSendsItsPacketsWithItsPauses) {
    devsim::Device& mouse = plug(GetParam().product);
    mouse.setRegister(MOUSEREG_PROFILE, 2);
    open(GetParam());
    showTab(ids(GetParam()).tabColor);
    bus.simulator().clearTranscript();
    click(ids(GetParam()).save);
    ASSERT_TRUE(waitForWrites(1));

    std::vector<devsim::TranscriptEntry> toDevice;
    for (const devsim::TranscriptEntry& entry : bus.simulator().transcript()) {
        const bool poll = entry.report[1] == HIDCMD_GET_REG && entry.report[2] == MOUSEREG_DPI_STAGE;
        if (entry.toDevice && !entry.isNote() && !poll)
            toDevice.push_back(entry);
    }
    const std::size_t pieces = flashPieceCount(PROFILE_TABLE_SIZE);
    ASSERT_EQ(toDevice.size(), pieces + 1 + 1 + pieces);
    for (std::size_t i = 0; i < pieces; ++i)
        EXPECT_EQ(toDevice[i].report[1], HIDCMD_READ) << i;
    const devsim::TranscriptEntry& select = toDevice[pieces];
    const devsim::TranscriptEntry& erase = toDevice[pieces + 1];
    const devsim::TranscriptEntry& firstPiece = toDevice[pieces + 2];
    EXPECT_EQ(select.report[1], HIDCMD_SET_REG);
    EXPECT_EQ(select.report[2], MOUSEREG_PROFILE);
    EXPECT_EQ(select.report[4], 2);
    EXPECT_EQ(erase.report[1], HIDCMD_ERASE);
    for (std::size_t i = pieces + 2; i < toDevice.size(); ++i)
        EXPECT_EQ(toDevice[i].report[1], HIDCMD_WRITE) << i;
    EXPECT_GE(millisecondsBetween(select, erase), MOUSE_SAVE_SELECT_PAUSE_MS);
    EXPECT_LT(millisecondsBetween(select, erase), MOUSE_SAVE_SELECT_PAUSE_MS + 200);
    EXPECT_GE(millisecondsBetween(erase, firstPiece), MOUSE_SAVE_ERASE_PAUSE_MS);
    EXPECT_LT(millisecondsBetween(erase, firstPiece), MOUSE_SAVE_ERASE_PAUSE_MS + 200);
    EXPECT_EQ(mouse.finishCount(), 0u);
    EXPECT_EQ(mouse.registerValue(MOUSEREG_PROFILE), 2u);
}

INSTANTIATE_TEST_SUITE_P(Models, MouseSavePauses, ::testing::Values(kHarvex, kJostrel));

} // namespace
} // namespace mousetest
