// The Color page against a simulated mouse: zone, level and colour commands reach the
// working slot, and the mouse's current DPI stage shows while the tab is up.

#include "controls/ui/gdip_button.h"
#include "controls/ui/xcolor_hexagon_ctrl.h"
#include "e2e/mouse/mouse_fixture.h"
#include "mouse/ui/mouse_color_page.h"

namespace mousetest {
namespace {

constexpr MouseRow kJostrel{devsim::Product::Jostrel, MouseModel::Jostrel, IDC_HUB_JOSTREL,
                            PAGE_INDEX_JOSTREL};
constexpr MouseRow kHarvexPro{devsim::Product::HarvexPro, MouseModel::HarvexPro, IDC_HUB_HARVEXPRO,
                              PAGE_INDEX_HARVEXPRO};

class ColorPageTest : public MouseTest, public ::testing::WithParamInterface<MouseRow> {
protected:
    MouseColorPage& openColorPage() {
        m_mouse = &plug(GetParam().product);
        MouseModelDlg& window = open(GetParam());
        showTab(window.Params().commands.tabColor);
        return *window.ColorPage();
    }
    // Waits until the mouse's working slot satisfies the check.
    template <typename Check>
    bool waitForSlot(Check check) {
        return QTest::qWaitFor(
            [&] {
                hubtest::settle();
                return !dialog().IsBusy() && check(tableOf(*m_mouse).slotRecords[0].settings);
            },
            kPatienceMs);
    }
    // The mouse answers slowly from here on, so that a read begun now still runs after the
    // clicks that follow it. Returns what WHEEL ON makes of the wheel light.
    DWORD slowMouseAndWheelAfterClick() {
        devsim::Faults slow;
        slow.replyDelay = std::chrono::milliseconds(20);
        m_mouse->setFaults(slow);
        return dialog().LoadedSettings().WheelLightOn != 0 ? 0 : 1;
    }
    // The wheel change reached the mouse after a read, and the window keeps it.
    void expectWheelAppliedAfterARead(DWORD wheel, int readsBefore) {
        ASSERT_TRUE(waitForSlot([&](const MouseSettings& slot) { return slot.WheelLightOn == wheel; }));
        EXPECT_GT(dialog().ReadsDone(), readsBefore);
        EXPECT_EQ(dialog().EditedSettings().WheelLightOn, wheel);
        EXPECT_EQ(dialog().DeviceSettings().WheelLightOn, wheel);
    }
    devsim::Device* m_mouse = nullptr;
};

TEST_P(ColorPageTest, ZoneLevelAndColourCommandsSetTheirFieldsInSlot0) {
    MouseColorPage& page = openColorPage();
    const MouseSettings loaded = dialog().LoadedSettings();

    // Logo On: off becomes always, anything else off.
    const DWORD logoAfter = loaded.LogoMode == 0 ? 4 : 0;
    page.Button(MouseColorPage::IDC_LOGO_ON)->click();
    ASSERT_TRUE(waitForSlot([&](const MouseSettings& slot) { return slot.LogoMode == logoAfter; }));

    // Wheel light off and on; switching on selects the first stage colour.
    const DWORD wheel = loaded.WheelLightOn != 0 ? 0 : 1;
    page.Button(MouseColorPage::IDC_WHEEL_ON)->click();
    ASSERT_TRUE(waitForSlot([&](const MouseSettings& slot) { return slot.WheelLightOn == wheel; }));
    if (wheel == 0) {
        page.Button(MouseColorPage::IDC_WHEEL_ON)->click();
        ASSERT_TRUE(waitForSlot([&](const MouseSettings& slot) { return slot.WheelLightOn == 1; }));
    }
    EXPECT_EQ(page.SelectedSlot(), COLOR_SLOT_FIRST_STAGE);

    // A picked colour for the third stage.
    page.Button(MouseColorPage::IDC_FIRST_STAGE + 2)->click();
    emit page.Picker()->WM_XCOLORPICKER_SELCHANGE(0x123456, MouseColorPage::IDC_COLOR_PICKER);
    ASSERT_TRUE(waitForSlot([&](const MouseSettings& slot) { return slot.StageColor[2] == 0x123456u; }));
    EXPECT_EQ(page.SlotColor(12), 0x123456u);

    // A logo level: the level's colour, always on, the six levels.
    page.OnCommand(MouseColorPage::IDC_FIRST_LEVEL + 3);
    ASSERT_TRUE(waitForSlot([&](const MouseSettings& slot) {
        return slot.LogoColor == 168u && slot.LogoMode == 4u &&
               slot.LogoColors == std::array<DWORD, 6>{42, 84, 126, 168, 210, 255};
    }));
}

// A read that ends after a change on the page keeps the change, and the change reaches the
// mouse once the read is through.
TEST_P(ColorPageTest, AChangeMadeWhileTheMouseIsReadIsKeptAndApplied) {
    MouseColorPage& page = openColorPage();
    const DWORD wheel = slowMouseAndWheelAfterClick();

    const int readsBefore = dialog().ReadsDone();
    // Showing the tab again reads the mouse.
    click(dialog().Params().commands.tabColor);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog().IsBusy(); }, kPatienceMs));
    page.Button(MouseColorPage::IDC_WHEEL_ON)->click();
    ASSERT_TRUE(dialog().IsBusy());
    EXPECT_EQ(dialog().ReadsDone(), readsBefore);
    expectWheelAppliedAfterARead(wheel, readsBefore);
}

// A change whose Apply has not run yet when a read begins (the read the window sets off after
// a replug or on a tab) is kept over what the read brings, and reaches the mouse after it.
TEST_P(ColorPageTest, AChangeWaitingToBeAppliedWhenAReadBeginsIsKeptAndApplied) {
    MouseColorPage& page = openColorPage();
    const DWORD wheel = slowMouseAndWheelAfterClick();

    const int readsBefore = dialog().ReadsDone();
    // Both without handling events: the change's Apply is still posted when the read begins.
    page.Button(MouseColorPage::IDC_WHEEL_ON)->click();
    platform::SendCommand(&dialog(), dialog().Params().commands.readData);
    ASSERT_TRUE(dialog().IsBusy());
    expectWheelAppliedAfterARead(wheel, readsBefore);
}

TEST_P(ColorPageTest, ADpiStageChangeOnTheMouseShowsWhileTheTabIsUp) {
    MouseColorPage& page = openColorPage();
    const DWORD next = page.ShownStage() == 3 ? 1 : 3;
    m_mouse->setRegister(MOUSEREG_DPI_STAGE, next);
    EXPECT_TRUE(QTest::qWaitFor([&] { return page.ShownStage() == static_cast<int>(next); }, kPatienceMs));
    EXPECT_EQ(dialog().LoadedSettings().DpiStage, next);
}

INSTANTIATE_TEST_SUITE_P(Models, ColorPageTest, ::testing::Values(kJostrel, kHarvexPro));

TEST_F(MouseTest, TheJostrelColorPageShowsOnlyLogoWheelAndStages) {
    plug(devsim::Product::Jostrel);
    MouseModelDlg& window = open(kJostrel);
    showTab(window.Params().commands.tabColor);
    MouseColorPage& page = *window.ColorPage();
    EXPECT_TRUE(page.Button(MouseColorPage::IDC_LOGO_ON)->isVisible());
    EXPECT_TRUE(page.Button(MouseColorPage::IDC_WHEEL_ON)->isVisible());
    EXPECT_TRUE(page.Button(52)->isVisible());
    EXPECT_FALSE(page.Button(MouseColorPage::IDC_SPARK_ON)->isVisible());
    EXPECT_FALSE(page.Button(MouseColorPage::IDC_FIRST_LEVEL)->isVisible());
}

} // namespace
} // namespace mousetest
