// How a mouse table write is told as it ended: one write per LOAD or restore, a commit the
// mouse never answered and the rewrite after it, a commit over a table known to be cut, and
// the mouse's own DPI stage shown by the refresh after LOAD and Default.
#include "device/block_write_record.h"
#include "e2e/mouse/mouse_fixture.h"
#include "mouse/advanced_values.h"
#include "mouse/kept_profile_table.h"
#include "mouse/ui/mouse_advanced_page.h"
#include "mouse/ui/mouse_superspeed_page.h"

namespace mousetest {
namespace {

using devsim::Product;

constexpr MouseRow kHarvex{Product::Harvex, MouseModel::Harvex, IDC_HUB_HARVEX, PAGE_INDEX_HARVEX};
constexpr MouseRow kHarvexPro{Product::HarvexPro, MouseModel::HarvexPro, IDC_HUB_HARVEXPRO,
                              PAGE_INDEX_HARVEXPRO};

class MouseCommit : public MouseTest {
protected:
    bool tableWriteRecordStands(const MouseRow& row) {
        return CutWriteAwaitsRepair(mouseModelParams(row.model).deviceId(),
                                    blockPlaceOf(PROFILE_TABLE_SEQUENCE));
    }
    // Time for whatever the window would set off by itself: the Status tab's poll ticks a
    // few times and the mouse's worker is free.
    bool letTheWindowRunOn() {
        const int ticks = dialog().StatusPollTicks();
        return QTest::qWaitFor(
                   [&] {
                       hubtest::settle();
                       return dialog().StatusPollTicks() >= ticks + 3;
                   },
                   kPatienceMs) &&
               waitIdle();
    }
    void applyLiftOff(std::size_t distance) {
        dialog().AdvancedPage()->OnLiftOffCommand(LIFT_OFF_COMMANDS[distance]);
    }
};

// A LOAD from the Status tab writes the profile into the working slot once.
TEST_F(MouseCommit, ALoadFromTheStatusTabWritesTheTableOnce) {
    devsim::Device& mouse = plug(Product::Harvex);
    const ProfileTable table = distinctProfiles(tableOf(mouse));
    setTable(mouse, table);
    MouseModelDlg& window = open(kHarvex);
    ASSERT_EQ(window.PageIndex(), MOUSE_PAGE_STATUS);
    ASSERT_TRUE(waitIdle());
    bus.simulator().clearTranscript();
    const std::uint32_t finishes = mouse.finishCount();

    click(ids(kHarvex).profile1 + 1);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            hubtest::settle();
            return window.WritesDone() >= 1 && !window.IsProfileLoading() && !window.IsBusy();
        },
        kPatienceMs));
    ASSERT_TRUE(letTheWindowRunOn());
    const std::vector<BYTE> codes = sentCodes();
    EXPECT_EQ(count(codes, HIDCMD_ERASE), 1);
    EXPECT_EQ(count(codes, HIDCMD_WRITE), static_cast<int>(flashPieceCount(PROFILE_TABLE_SIZE)));
    EXPECT_EQ(mouse.finishCount(), finishes + 1);
    EXPECT_EQ(window.WritesDone(), 1);
    EXPECT_EQ(tableOf(mouse).slotRecords[0].settings, table.slotRecords[2].settings);
}

// A LOAD whose write the mouse refuses midway is told once; nothing writes the table again
// until the user asks.
TEST_F(MouseCommit, ALoadWhoseWriteIsRefusedIsNotWrittenAgainByItself) {
    devsim::Device& mouse = plug(Product::Harvex);
    setTable(mouse, distinctProfiles(tableOf(mouse)));
    MouseModelDlg& window = open(kHarvex);
    ASSERT_TRUE(waitIdle());
    refuseTableWritesMidway(mouse);

    click(ids(kHarvex).profile1 + 1);
    ASSERT_TRUE(waitToldAndIdle());
    ASSERT_TRUE(letTheWindowRunOn());
    const std::vector<BYTE> codes = sentCodes();
    EXPECT_EQ(count(codes, HIDCMD_ERASE), 1);
    EXPECT_EQ(count(codes, HIDCMD_MOUSE_COMMIT), 0);
    EXPECT_EQ(window.WritesDone(), 0);
    EXPECT_EQ(prompts->texts().size(), 1);

    // The user's next LOAD writes again.
    mouse.setFaults({});
    click(ids(kHarvex).profile1 + 2);
    ASSERT_TRUE(waitForWrites(1));
    EXPECT_EQ(count(sentCodes(), HIDCMD_ERASE), 2);
}

// A commit the mouse never answers (sent five times) is told as a write that did not finish;
// its record stays, so the next read finds the table cut and writes it back once.
TEST_F(MouseCommit, AnUnansweredCommitIsToldAndItsRecordStaysUntilOneRestore) {
    devsim::Device& mouse = plug(Product::Harvex);
    const ProfileTable before = distinctProfiles(tableOf(mouse));
    setTable(mouse, before);
    MouseModelDlg& window = open(kHarvex);
    showTab(ids(kHarvex).tabAdvanced);

    devsim::Faults silentCommit;
    silentCommit.noReplyCode = HIDCMD_MOUSE_COMMIT;
    silentCommit.noReply = true;
    mouse.setFaults(silentCommit);
    bus.simulator().clearTranscript();
    prompts->expectMessage(QStringLiteral("did not finish"));
    applyLiftOff(1);
    ASSERT_TRUE(waitToldAndIdle());
    EXPECT_EQ(count(sentCodes(), HIDCMD_MOUSE_COMMIT), FLASH_PIECE_ATTEMPTS_MAX);
    EXPECT_EQ(mouse.finishCount(), 0u);
    EXPECT_EQ(window.WritesDone(), 0);
    EXPECT_TRUE(tableWriteRecordStands(kHarvex));

    // Read again on the Status tab: the table is taken as cut and written back once.
    mouse.setFaults({});
    bus.simulator().clearTranscript();
    prompts->expectMessage(QStringLiteral("written again now"));
    showTab(ids(kHarvex).tabStatus);
    ASSERT_TRUE(waitForWrites(1));
    ASSERT_TRUE(waitToldAndIdle());
    ASSERT_TRUE(letTheWindowRunOn());
    EXPECT_EQ(window.DamagedReads(), 1);
    EXPECT_EQ(count(sentCodes(), HIDCMD_ERASE), 1);
    EXPECT_EQ(mouse.finishCount(), 1u);
    EXPECT_EQ(window.WritesDone(), 1);
    EXPECT_FALSE(tableWriteRecordStands(kHarvex));
    const ProfileTable after = tableOf(mouse);
    expectProfileSlotsOf(after, before);
    EXPECT_EQ(after.slotRecords[0].settings.LiftOffCode, LIFT_OFF_CODES[1]);
}

// The rewrite that the next read brings says what the write left: a table whose every piece
// went and whose commit was not answered is not called damaged; a table cut midway is.
struct LeftByTheWrite {
    const char* name;
    devsim::Faults faults;
    QString toldAtTheWrite;
    QString toldAtTheRead;
    QString neverTold;
};

void PrintTo(const LeftByTheWrite& row, std::ostream* out) {
    *out << row.name;
}

const QString kCommitUnansweredText = QStringLiteral(
    "The mouse did not answer the command that finishes the last write of its settings, although they "
    "reached it whole. They are written again now, with that command.");
const QString kDamagedText =
    QStringLiteral("The mouse's settings are damaged; a write may have been cut short.");

devsim::Faults silentCommit() {
    devsim::Faults faults;
    faults.noReplyCode = HIDCMD_MOUSE_COMMIT;
    faults.noReply = true;
    return faults;
}

devsim::Faults refusedAtPiece20() {
    devsim::Faults faults;
    faults.refuseWritePiece = 20;
    faults.refuseWritePieceCount = 0;
    return faults;
}

class RewriteAtTheNextRead : public MouseCommit, public ::testing::WithParamInterface<LeftByTheWrite> {};

TEST_P(RewriteAtTheNextRead, IsToldAsWhatTheWriteLeft) {
    const LeftByTheWrite& row = GetParam();
    devsim::Device& mouse = plug(Product::Harvex);
    const ProfileTable before = distinctProfiles(tableOf(mouse));
    setTable(mouse, before);
    MouseModelDlg& window = open(kHarvex);
    showTab(ids(kHarvex).tabAdvanced);
    mouse.setFaults(row.faults);
    prompts->expectMessage(row.toldAtTheWrite);
    applyLiftOff(1);
    ASSERT_TRUE(waitToldAndIdle());

    mouse.setFaults({});
    prompts->expectMessage(row.toldAtTheRead);
    showTab(ids(kHarvex).tabStatus);
    ASSERT_TRUE(waitForWrites(1));
    ASSERT_TRUE(waitToldAndIdle());
    EXPECT_TRUE(prompts->texts().filter(row.neverTold).isEmpty());
    EXPECT_FALSE(tableWriteRecordStands(kHarvex));
    const ProfileTable after = tableOf(mouse);
    EXPECT_EQ(after.ownerId(), before.ownerId());
    expectProfileSlotsOf(after, before);
    EXPECT_EQ(after.slotRecords[0].settings.LiftOffCode, LIFT_OFF_CODES[1]);
    EXPECT_EQ(window.DamagedReads(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Writes, RewriteAtTheNextRead,
    ::testing::Values(LeftByTheWrite{"CommitUnanswered", silentCommit(), QStringLiteral("did not finish"),
                                     kCommitUnansweredText, kDamagedText},
                      LeftByTheWrite{"CutMidway", refusedAtPiece20(),
                                     QStringLiteral("not written completely"), kDamagedText,
                                     kCommitUnansweredText}),
    [](const ::testing::TestParamInfo<LeftByTheWrite>& row) { return std::string(row.param.name); });

// A table cut in an earlier run is found at opening and, once the user agreed, written back
// once.
TEST_F(MouseCommit, ATableCutInAnEarlierRunIsWrittenBackOnce) {
    devsim::Device& mouse = plug(Product::Harvex);
    mouse.setFaults(strictFlash());
    const ProfileTable before = distinctProfiles(tableOf(mouse));
    ASSERT_TRUE(saveKeptProfileTable(
        keptProfileTablePath(platform::documentsDataFolder(), HID_VID, PID_HARVEX), before));
    ProfileTableImage cut = before.encode();
    std::fill(cut.begin() + 10 * FLASH_PIECE_MAX, cut.end(), 0xFF);
    mouse.writeFlash(REGION_DATAFLASH, PROFILE_TABLE_ADDR, cut);

    prompts->expectMessage(QStringLiteral("may be another mouse's"), platform::PromptAnswer::Yes);
    MouseModelDlg& window = open(kHarvex);
    ASSERT_TRUE(waitForWrites(1));
    ASSERT_TRUE(waitToldAndIdle());
    ASSERT_TRUE(letTheWindowRunOn());
    EXPECT_EQ(count(sentCodes(), HIDCMD_ERASE), 1);
    EXPECT_EQ(mouse.finishCount(), 1u);
    EXPECT_EQ(window.WritesDone(), 1);
    EXPECT_EQ(tableOf(mouse), before);
}

// Default on the Update tab commits what the mouse holds; over a table whose write was cut it
// first writes the table back from the copy kept before the cut write.
TEST_F(MouseCommit, DefaultOnTheUpdateTabRewritesACutTableBeforeItsCommit) {
    devsim::Device& mouse = plug(Product::Harvex);
    mouse.setFaults(strictFlash());
    const ProfileTable before = distinctProfiles(tableOf(mouse));
    setTable(mouse, before);
    MouseModelDlg& window = open(kHarvex);
    showTab(ids(kHarvex).tabAdvanced);
    devsim::Faults cut = strictFlash();
    cut.refuseWritePiece = 20;
    cut.refuseWritePieceCount = 0;
    mouse.setFaults(cut);
    prompts->expectMessage(QStringLiteral("not written completely"));
    applyLiftOff(1);
    ASSERT_TRUE(waitToldAndIdle());
    ASSERT_EQ(tableOf(mouse).ownerId(), PROFILE_TABLE_ERASED_WORD);
    ASSERT_TRUE(tableWriteRecordStands(kHarvex));

    click(ids(kHarvex).tabUpdate);
    ASSERT_EQ(window.PageIndex(), MOUSE_PAGE_UPDATE);
    ASSERT_TRUE(waitIdle());
    mouse.setFaults(strictFlash());
    bus.simulator().clearTranscript();
    platform::PostCommand(&window, ids(kHarvex).defaults);
    ASSERT_TRUE(waitForWrites(1));
    const std::vector<BYTE> codes = sentCodes();
    const auto erase = std::find(codes.begin(), codes.end(), HIDCMD_ERASE);
    const auto commit = std::find(codes.begin(), codes.end(), HIDCMD_MOUSE_COMMIT);
    ASSERT_NE(erase, codes.end());
    ASSERT_NE(commit, codes.end());
    EXPECT_LT(erase, commit);
    EXPECT_EQ(count(codes, HIDCMD_ERASE), 1);
    EXPECT_EQ(count(codes, HIDCMD_MOUSE_COMMIT), 1);
    EXPECT_EQ(mouse.finishCount(), 1u);
    EXPECT_FALSE(tableWriteRecordStands(kHarvex));
    const ProfileTable after = tableOf(mouse);
    EXPECT_EQ(after.ownerId(), before.ownerId());
    expectProfileSlotsOf(after, before);
    EXPECT_TRUE(mouse.protocolErrors().empty());
}

// The refresh after LOAD and after Default reads the mouse's current stage: behind another
// window no poll runs, and the Superspeed page still shows the mouse's stage, not the stored.
class StageAfterRefresh : public MouseCommit, public ::testing::WithParamInterface<bool> {};

TEST_P(StageAfterRefresh, TheRefreshShowsTheMousesOwnStage) {
    const bool load = GetParam();
    devsim::Device& mouse = plug(kHarvexPro.product);
    ProfileTable table = tableOf(mouse);
    for (std::size_t slot = 0; slot < PROFILE_SLOT_COUNT; ++slot)
        table.slotRecords[slot].settings.DpiStage = 0;
    setTable(mouse, table);
    MouseModelDlg& window = open(kHarvexPro);
    QWidget other;
    ASSERT_TRUE(activateAnotherWindow(other));
    ASSERT_FALSE(window.isActiveWindow());
    showTab(ids(kHarvexPro).tabSuperspeed);
    // The poll's timer ticks on and asks nothing: no poll is under way from here on.
    const int ticks = window.DpiStateTicks();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.DpiStateTicks() >= ticks + 2; }, kPatienceMs));
    mouse.setRegister(MOUSEREG_DPI_STAGE, 3);
    bus.simulator().clearTranscript();

    click(load ? ids(kHarvexPro).profile1 : ids(kHarvexPro).defaults);
    ASSERT_TRUE(waitIdle());
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(stageRegisterReads(), 1);
    EXPECT_EQ(window.SuperspeedPage()->ShownStage(), 3u);
    EXPECT_EQ(window.LoadedSettings().DpiStage, 3u);
}

INSTANTIATE_TEST_SUITE_P(LoadAndDefault, StageAfterRefresh, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& row) {
                             return row.param ? std::string("Load") : std::string("Default");
                         });

} // namespace
} // namespace mousetest
