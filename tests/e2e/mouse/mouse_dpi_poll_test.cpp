// The mouse's current DPI stage: read with the page, and polled only while the mouse window
// is the one in front.

#include "controls/draw_text.h"
#include "e2e/mouse/mouse_fixture.h"
#include "mouse/ui/mouse_superspeed_page.h"

#include <QLineEdit>

namespace mousetest {
namespace {

constexpr MouseRow kHarvexPro{devsim::Product::HarvexPro, MouseModel::HarvexPro, IDC_HUB_HARVEXPRO,
                              PAGE_INDEX_HARVEXPRO};

class DpiStagePoll : public MouseTest {
protected:
    static bool showsCurrent(const QLineEdit* edit) {
        return edit->styleSheet().contains(colorFromRef(0xFFC700).name());
    }
};

TEST_F(DpiStagePoll, AsksNothingWhileAnotherWindowIsActive) {
    devsim::Device& mouse = plug(kHarvexPro.product);
    ProfileTable table = tableOf(mouse);
    table.slotRecords[0].settings.DpiStage = 0;
    setTable(mouse, table);
    mouse.setRegister(MOUSEREG_DPI_STAGE, 3);
    MouseModelDlg& window = open(kHarvexPro);

    QWidget other;
    ASSERT_TRUE(activateAnotherWindow(other));
    ASSERT_FALSE(window.isActiveWindow());

    // The page's own read shows the mouse's stage at once: no poll could have run.
    showTab(window.Params().commands.tabSuperspeed);
    MouseSuperspeedPage& page = *window.SuperspeedPage();
    EXPECT_EQ(page.ShownStage(), 3u);
    EXPECT_EQ(page.MarkerStage(), 3u);
    for (const bool y : {false, true}) {
        for (std::size_t stage = 0; stage < DPI_STAGE_COUNT; ++stage)
            EXPECT_EQ(showsCurrent(page.DpiEdit(y, stage)), stage == 3) << y << stage;
    }

    // Behind another window the timer runs on and nothing is sent.
    bus.simulator().clearTranscript();
    const int ticks = window.DpiStateTicks();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.DpiStateTicks() >= ticks + 5; }, kPatienceMs));
    EXPECT_EQ(stageRegisterReads(), 0);

    // In front again, the next tick asks, and a stage changed on the mouse shows.
    mouse.setRegister(MOUSEREG_DPI_STAGE, 1);
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_TRUE(QTest::qWaitFor([&] { return page.ShownStage() == 1u; }, kPatienceMs));
    EXPECT_GE(stageRegisterReads(), 1);
    EXPECT_TRUE(showsCurrent(page.DpiEdit(true, 1)));
    EXPECT_FALSE(showsCurrent(page.DpiEdit(true, 3)));
}

} // namespace
} // namespace mousetest
