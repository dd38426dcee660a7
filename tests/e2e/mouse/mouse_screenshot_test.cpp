/*
 * Opens a Harvex3389 window with a set firmware version, shows its Status, Superspeed and Advanced
 * tabs in turn, and saves a grab of each as a PNG in TOLVARN_SCREENSHOT_DIR.
 */
#include "e2e/mouse/mouse_fixture.h"

#include <QDir>
#include <QPixmap>

namespace mousetest {
namespace {

// Pictures of the three pages of one mouse, for a person to look at.
TEST_F(MouseTest, SavesPicturesOfStatusSuperspeedAndAdvanced) {
    devsim::Device& mouse = plug(devsim::Product::Harvex3389);
    mouse.setFirmwareVersion(0x010A0B);
    MouseModelDlg& window = open(
        {devsim::Product::Harvex3389, MouseModel::Harvex3389, IDC_HUB_HARVEX3389, PAGE_INDEX_HARVEX3389});
    const MouseCommandIds& ids = window.Params().commands;
    const QString folder = QStringLiteral(TOLVARN_SCREENSHOT_DIR);
    // mkpath also makes any missing parent folders and succeeds when the folder already exists.
    ASSERT_TRUE(QDir().mkpath(folder));
    const std::array<std::pair<UINT, const char*>, 3> pages{{{ids.tabStatus, "mouse_status.png"},
                                                             {ids.tabSuperspeed, "mouse_superspeed.png"},
                                                             {ids.tabAdvanced, "mouse_advanced.png"}}};
    for (const auto& [tab, name] : pages) {
        showTab(tab);
        const QPixmap picture = window.grab();
        EXPECT_EQ(picture.size(), QSize(800, 700));
        // The file's name is added to the failure message, so a failed save shows which picture it
        // was.
        EXPECT_TRUE(picture.save(folder + QLatin1Char('/') + QString::fromLatin1(name))) << name;
    }
}

} // namespace
} // namespace mousetest
