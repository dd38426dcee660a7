/*
 * Checks that each of four mouse models' windows, read from a simulated mouse, draws its texts
 * inside their boxes without overlaps. Each parameter is a FitCase naming one model. The test
 * plugs that mouse, sets its firmware version, opens its window, then walks five tabs in a fixed
 * order; on each it runs TextFitCheck and saves a screenshot.
 */
#include "e2e/mouse/mouse_fixture.h"
#include "support/text_fit/text_fit.h"

namespace mousetest {
namespace {

using testing::IsEmpty;

// The name is used three times: for the gtest name suffix, for printing the case, and in the
// screenshot file names.
struct FitCase {
    const char* name;
    MouseRow row;
};

// Lets gtest print a FitCase by its name in failure output rather than as raw bytes.
std::ostream& operator<<(std::ostream& out, const FitCase& fit) {
    return out << fit.name;
}

class MouseTextFitTest : public MouseTest, public testing::WithParamInterface<FitCase> {};

// Each page of each mouse window, read from its mouse, draws its texts inside their boxes, clear
// of each other and of the controls; a picture of each page is kept for a person to look at.
TEST_P(MouseTextFitTest, EveryPageFits) {
    const FitCase& fit = GetParam();
    devsim::Device& mouse = plug(fit.row.product);
    // Set before open(), so the read the window does on opening finds this version.
    mouse.setFirmwareVersion(0x010A0B);
    testsupport::TextFitCheck check;
    MouseModelDlg& window = open(fit.row);
    ASSERT_TRUE(window.IsConnected());
    const MouseCommandIds& ids = window.Params().commands;
    const std::pair<UINT, const char*> tabs[] = {{ids.tabStatus, "status"},
                                                 {ids.tabSuperspeed, "superspeed"},
                                                 {ids.tabAdvanced, "advanced"},
                                                 {ids.tabColor, "color"},
                                                 {ids.tabButton, "button"}};
    for (const auto& [tab, page] : tabs) {
        showTab(tab);
        // The tab name is streamed after the check, so a failure says which page did not fit.
        EXPECT_THAT(check.faults(window), IsEmpty()) << page;
        // Files are named fit_<model>_<tab>, e.g. fit_jostrel_advanced.
        EXPECT_TRUE(testsupport::TextFitCheck::saveScreenshot(
            window, QStringLiteral("fit_%1_%2").arg(QLatin1String(fit.name), QLatin1String(page))));
    }
}

// The name lambda turns each case into a suffix such as
// Mice/MouseTextFitTest.EveryPageFits/harvex.
INSTANTIATE_TEST_SUITE_P(
    Mice, MouseTextFitTest,
    testing::Values(
        FitCase{"harvex", {devsim::Product::Harvex, MouseModel::Harvex, IDC_HUB_HARVEX, PAGE_INDEX_HARVEX}},
        FitCase{"harvexpro",
                {devsim::Product::HarvexPro, MouseModel::HarvexPro, IDC_HUB_HARVEXPRO, PAGE_INDEX_HARVEXPRO}},
        FitCase{
            "harvex3389",
            {devsim::Product::Harvex3389, MouseModel::Harvex3389, IDC_HUB_HARVEX3389, PAGE_INDEX_HARVEX3389}},
        FitCase{"jostrel",
                {devsim::Product::Jostrel, MouseModel::Jostrel, IDC_HUB_JOSTREL, PAGE_INDEX_JOSTREL}}),
    [](const auto& test) { return std::string(test.param.name); });

} // namespace
} // namespace mousetest
