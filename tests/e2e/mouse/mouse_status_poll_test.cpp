#include "e2e/mouse/mouse_fixture.h"
#include "mouse/settings_by_page.h"

namespace mousetest {
namespace {

// The Status tab reads the mouse's DPI stage again and again; the reads take turns on the one
// thread of the page's poll worker instead of each making its own.
TEST_F(MouseTest, StatusPollsShareOneThread) {
    plug(devsim::Product::Harvex);
    MouseModelDlg& window =
        open({devsim::Product::Harvex, MouseModel::Harvex, IDC_HUB_HARVEX, PAGE_INDEX_HARVEX});
    ASSERT_EQ(window.PageIndex(), MOUSE_PAGE_STATUS);
    bus.simulator().clearTranscript();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            hubtest::settle();
            return stageRegisterReads() >= 6;
        },
        kPatienceMs));
    EXPECT_EQ(window.WorkerThreadsMade(MouseModelDlg::kPollWorker), 1);
}

// From the tray the Status tab asks the mouse nothing, though its timer runs on; shown again,
// it asks as before.
TEST_F(MouseTest, StatusPollAsksNothingFromTheTray) {
    devsim::Device& mouse = plug(devsim::Product::Harvex);
    MouseModelDlg& window =
        open({devsim::Product::Harvex, MouseModel::Harvex, IDC_HUB_HARVEX, PAGE_INDEX_HARVEX});
    ASSERT_EQ(window.PageIndex(), MOUSE_PAGE_STATUS);
    post(IDC_HUB_TO_TRAY);
    ASSERT_FALSE(window.isVisible());
    // A read under way when the window went stays as it was.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !window.IsWorkerRunning(MouseModelDlg::kPollWorker); }, kPatienceMs));
    bus.simulator().clearTranscript();
    const int ticks = window.StatusPollTicks();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.StatusPollTicks() >= ticks + 5; }, kPatienceMs));
    EXPECT_EQ(stageRegisterReads(), 0);

    mouse.setRegister(MOUSEREG_DPI_STAGE, 2);
    post(IDC_HUB_HARVEX);
    ASSERT_TRUE(window.isVisible());
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            hubtest::settle();
            return stageRegisterReads() >= 2;
        },
        kPatienceMs));
}

} // namespace
} // namespace mousetest
