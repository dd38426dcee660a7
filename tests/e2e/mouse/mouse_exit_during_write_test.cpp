// The program's end during a mouse Apply.
#include "app/program_end_requests.h"
#include "device/block_transfer.h"
#include "e2e/mouse/mouse_fixture.h"
#include "mouse/advanced_values.h"
#include "mouse/ui/mouse_advanced_page.h"
#include "support/application_end.h"
#include "support/log_capture.h"

#include <csignal>

namespace mousetest {
namespace {

constexpr MouseRow kHarvex{devsim::Product::Harvex, MouseModel::Harvex, IDC_HUB_HARVEX, PAGE_INDEX_HARVEX};

// Mouse replies are slowed so that SIGTERM arrives while the table write is partway through; the
// end must then wait for the erase, every piece and the commit.
TEST_F(MouseTest, SigtermAtPiece10OfAnApplyWaitsForTheWholeTableAndItsCommit) {
    devsim::Device& mouse = plug(devsim::Product::Harvex);
    testsupport::AfterApplicationEnd nextTestRuns; // outlives the end requests
    ProgramEndRequests endRequests(nullptr);
    // Without the watcher, SIGTERM's default action would end the test process itself.
    ASSERT_TRUE(endRequests.IsWatchingSignals());
    testsupport::LogCapture log;
    MouseModelDlg& window = open(kHarvex);
    showTab(mouseModelParams(kHarvex.model).commands.tabAdvanced);
    const ProfileTable before = tableOf(mouse);
    devsim::Faults faults;
    // At 10 ms per reply the write lasts long enough for the wait below to catch it after ten
    // pieces.
    faults.replyDelay = std::chrono::milliseconds(10);
    mouse.setFaults(faults);
    bus.simulator().clearTranscript();

    window.AdvancedPage()->OnLiftOffCommand(LIFT_OFF_COMMANDS[1]);
    ASSERT_TRUE(QTest::qWaitFor([&] { return count(sentCodes(), HIDCMD_WRITE) >= 10; }, kPatienceMs));
    // Checks that pieces are still outstanding when the signal is raised, so the test really
    // interrupts a write.
    ASSERT_LT(count(sentCodes(), HIDCMD_WRITE), static_cast<int>(flashPieceCount(PROFILE_TABLE_SIZE)));

    ::raise(SIGTERM);
    // The log line marks the block write's end, after which the transcript is complete.
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.contains(QStringLiteral("the block write has ended")); },
                                kPatienceMs));
    // Everything of the write went out before the end went on: all 37 pieces and the commit.
    const std::vector<BYTE> codes = sentCodes();
    EXPECT_EQ(count(codes, HIDCMD_ERASE), 1);
    EXPECT_EQ(count(codes, HIDCMD_WRITE), static_cast<int>(flashPieceCount(PROFILE_TABLE_SIZE)));
    EXPECT_EQ(count(codes, HIDCMD_MOUSE_COMMIT), 1);
    EXPECT_EQ(mouse.finishCount(), 1u);
    // No block write is left registered once the end has gone on.
    EXPECT_EQ(BlockWritesInProgress(), 0u);
    // The working slot holds the change; the table was not left half erased.
    const ProfileTable after = tableOf(mouse);
    EXPECT_NE(after.slotRecords[0], before.slotRecords[0]);
    const std::vector<std::uint8_t> flash =
        mouse.readFlash(REGION_DATAFLASH, PROFILE_TABLE_ADDR, PROFILE_TABLE_SIZE);
    const ProfileTableImage image = after.encode();
    // The re-encoded table must match the flash bytes from the table's start, so the stored image
    // is whole.
    EXPECT_TRUE(std::equal(image.begin(), image.end(), flash.begin()));
    // The other profile slots come through the rewrite unchanged.
    EXPECT_EQ(after.slotRecords[1].tag, before.slotRecords[1].tag);
    EXPECT_TRUE(mouse.protocolErrors().empty());
}

} // namespace
} // namespace mousetest
