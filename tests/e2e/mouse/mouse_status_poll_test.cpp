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

} // namespace
} // namespace mousetest
