/*
 * Saves pictures of a mouse window's Button and Color tabs, its function menu and its
 * key-combination window, for two mouse models. The pictures go into the screenshot folder under a
 * prefix for each model. Each case plugs the simulated mouse, opens its window, switches tabs and
 * grabs the window, which must measure 800 by 700.
 */
#include "e2e/mouse/mouse_fixture.h"
#include "keyentry/ui/button_keyboard.h"
#include "mouse/button_functions.h"
#include "mouse/ui/mouse_button_page.h"

#include <QDir>
#include <QMenu>
#include <QPixmap>

namespace mousetest {
namespace {

// A mouse row plus the file-name prefix for that model's pictures.
struct PictureCase {
    MouseRow row;
    const char* prefix;
};

class ButtonColorPictures : public MouseTest, public ::testing::WithParamInterface<PictureCase> {};

// Pictures of the Button and Color pages, and of the key-combination window, for a person to
// look at.
TEST_P(ButtonColorPictures, SavesTheButtonAndColorPages) {
    plug(GetParam().row.product);
    MouseModelDlg& window = open(GetParam().row);
    const MouseCommandIds& ids = window.Params().commands;
    const QString folder = QStringLiteral(TOLVARN_SCREENSHOT_DIR);
    // mkpath creates the folder and any missing parents, and succeeds if it already exists.
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString prefix = folder + QLatin1Char('/') + QString::fromLatin1(GetParam().prefix);
    for (const auto& [tab, name] :
         {std::pair{ids.tabButton, "_button.png"}, std::pair{ids.tabColor, "_color.png"}}) {
        showTab(tab);
        const QPixmap picture = window.grab();
        EXPECT_EQ(picture.size(), QSize(800, 700));
        EXPECT_TRUE(picture.save(prefix + QString::fromLatin1(name))) << name;
    }
    // Back on the Button tab so the page's function menu can be opened for page button 0.
    showTab(ids.tabButton);
    QMenu* menu = window.ButtonPage()->OpenFunctionMenu(0);
    // Sized before grabbing so the picture holds every entry of the menu.
    menu->adjustSize();
    EXPECT_TRUE(menu->grab().save(prefix + QStringLiteral("_function_menu.png")));
    // Triggering the KEYBOARD entry opens the key-combination window that ButtonKeyboard returns.
    for (QAction* action : menu->actions()) {
        if (action->data().toUInt() == ID_BUTTON_KEYBOARD)
            action->trigger();
    }
    CButtonKeyboard* keys = ButtonKeyboard();
    ASSERT_NE(keys, nullptr);
    ASSERT_TRUE(keys->isVisible());
    EXPECT_TRUE(keys->grab().save(prefix + QStringLiteral("_key_combination.png")));
    // Hidden so the window does not stay up after the test.
    keys->hide();
}

INSTANTIATE_TEST_SUITE_P(Models, ButtonColorPictures,
                         ::testing::Values(PictureCase{{devsim::Product::Jostrel, MouseModel::Jostrel,
                                                        IDC_HUB_JOSTREL, PAGE_INDEX_JOSTREL},
                                                       "jostrel"},
                                           PictureCase{{devsim::Product::HarvexPro, MouseModel::HarvexPro,
                                                        IDC_HUB_HARVEXPRO, PAGE_INDEX_HARVEXPRO},
                                                       "harvexpro"}));

} // namespace
} // namespace mousetest
