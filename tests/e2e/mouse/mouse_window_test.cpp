// What the mouse window shows without its mouse, and where its INSTANT DPI popup opens.

#include "controls/ui/gdip_button.h"
#include "e2e/mouse/mouse_fixture.h"
#include "mouse/button_functions.h"
#include "mouse/ui/instant_dpi_dlg.h"
#include "mouse/ui/mouse_button_page.h"
#include "mouse/ui/mouse_status_page.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QScreen>

namespace mousetest {
namespace {

// The only model these tests open; plug() takes its product and open() takes the whole row.
constexpr MouseRow kHarvex{devsim::Product::Harvex, MouseModel::Harvex, IDC_HUB_HARVEX, PAGE_INDEX_HARVEX};

// A failed mkpath is recorded as a test failure, but the path is still returned, so the save that
// follows fails as well.
QString pictureFolder() {
    const QString folder = QStringLiteral(TOLVARN_SCREENSHOT_DIR);
    EXPECT_TRUE(QDir().mkpath(folder));
    return folder + QLatin1Char('/');
}

// Pixels in the Status page's value colour, RGB(0, 147, 194), give or take the edges of the
// letters.
int valuePixels(const QImage& picture) {
    int count = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            // Each channel must be strictly within 23 of the target, so edge pixels blended with
            // the background mostly drop out. For example, RGB(10, 160, 200) counts, while RGB(0,
            // 120, 194) does not, because |120 - 147| is 27.
            if (std::abs(c.red() - 0) < 24 && std::abs(c.green() - 147) < 24 && std::abs(c.blue() - 194) < 24)
                ++count;
        }
    }
    return count;
}

TEST_F(MouseTest, TheStatusPageShowsNoReadingsWhileTheMouseIsAway) {
    devsim::Device& mouse = plug(kHarvex.product);
    MouseModelDlg& window = open(kHarvex);
    ASSERT_EQ(window.PageIndex(), MOUSE_PAGE_STATUS);
    ASSERT_TRUE(waitIdle());
    // The connected baseline must show value pixels; otherwise the zero expected after the unplug
    // would prove nothing.
    EXPECT_GT(valuePixels(window.StatusPage()->grab().toImage()), 0);

    mouse.unplug();
    // The unplug is noticed through events, so settle() runs inside each poll of the wait.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            hubtest::settle();
            return !window.IsConnected();
        },
        kPatienceMs));
    // One more settle, so the repaint that follows the disconnect reaches the page before it is
    // grabbed.
    hubtest::settle();
    EXPECT_EQ(valuePixels(window.StatusPage()->grab().toImage()), 0);
    // Only the save is checked; the picture itself is left for a person.
    EXPECT_TRUE(window.grab().save(pictureFolder() + QStringLiteral("mouse_status_disconnected.png")));

    // Back, and read again: the readings return.
    mouse.plugIn();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            hubtest::settle();
            // Two reads means the one at open plus one after the replug, and not busy means its
            // results are drawn before the grab.
            return window.IsConnected() && window.ReadsDone() >= 2 && !window.IsBusy();
        },
        kPatienceMs));
    EXPECT_GT(valuePixels(window.StatusPage()->grab().toImage()), 0);
}

// The Jostrel window without its mouse, for a person to look at: "Disconnected!" in red.
TEST_F(MouseTest, SavesAPictureOfTheJostrelWindowWithoutItsMouse) {
    // No mouse is plugged in, so the window opened by the hub command has nothing to connect to.
    startHub();
    post(IDC_HUB_JOSTREL);
    auto* window = pageSlotAs<MouseModelDlg>(PAGE_INDEX_JOSTREL);
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->IsConnected());
    EXPECT_STREQ(window->Params().disconnectedText, "Disconnected!");
    EXPECT_TRUE(window->grab().save(pictureFolder() + QStringLiteral("jostrel_disconnected.png")));
}

// The banner has no face and lies beneath the window's other controls: it takes the clicks
// on its own part only, and opens the maker's web site.
TEST_F(MouseTest, TheBannerTakesOnlyItsOwnPartAndOpensTheWebSite) {
    startHub();
    post(IDC_HUB_HARVEX);
    auto* window = pageSlotAs<MouseModelDlg>(PAGE_INDEX_HARVEX);
    ASSERT_NE(window, nullptr);
    const MouseCommandIds& ids = window->Params().commands;
    CGdipButton* banner = window->CommandButton(ids.banner);
    ASSERT_NE(banner, nullptr);
    EXPECT_TRUE(banner->isVisible());
    EXPECT_EQ(banner->Look().imageId, 0u);
    // The banner gets the click at (20, 75), while (60, 70) and (60, 100) hit the home-page and
    // Status-tab buttons instead.
    const QPoint own(20, 75);
    EXPECT_EQ(window->childAt(own), banner);
    EXPECT_EQ(window->childAt(QPoint(60, 70)), window->CommandButton(ids.homePage));
    EXPECT_EQ(window->childAt(QPoint(60, 100)), window->CommandButton(ids.tabStatus));

    // The banner's click must raise one message containing "url: "; scriptDone() then confirms it
    // was shown.
    prompts->expectMessage(QStringLiteral("url: "));
    // mouseClick takes a point in the clicked widget's coordinates, so the window point is mapped
    // into the banner.
    QTest::mouseClick(banner, Qt::LeftButton, {}, banner->mapFrom(window, own));
    hubtest::settle();
    EXPECT_TRUE(prompts->scriptDone());
}

// Depth-first search through submenus. An action that has a submenu is only searched into, never
// matched itself. Returns nullptr when no action's data equals ID_BUTTON_INSTANT_DPI.
QAction* instantDpiItem(QMenu* menu) {
    for (QAction* action : menu->actions()) {
        if (action->menu() != nullptr) {
            if (QAction* inner = instantDpiItem(action->menu()))
                return inner;
        } else if (action->data().isValid() && action->data().toUInt() == ID_BUTTON_INSTANT_DPI) {
            return action;
        }
    }
    return nullptr;
}

TEST_F(MouseTest, TheInstantDpiPopupOpensInTheMiddleOfTheWorkAreaAndStaysWhereItIsDragged) {
    plug(kHarvex.product);
    MouseModelDlg& window = open(kHarvex);
    showTab(window.Params().commands.tabButton);
    MouseButtonPage& page = *window.ButtonPage();
    QAction* item = instantDpiItem(page.OpenFunctionMenu(7));
    ASSERT_NE(item, nullptr);
    item->trigger();
    CInstantDPI* popup = page.InstantDpi();
    ASSERT_TRUE(popup->isVisible());
    // Position and size must both match a 296 by 184 rectangle centred on the work area.
    const QRect centred = platform::CommandDialog::CentredOnWorkArea(QSize(296, 184));
    EXPECT_EQ(popup->geometry(), centred);
    // The work area as a person sees it: the window, and the popup over it.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Window and popup are drawn at their screen positions minus the work area's top-left, on a
    // dark grey canvas the size of the area.
    QImage screen(area.size(), QImage::Format_RGB32);
    screen.fill(Qt::darkGray);
    QPainter painter(&screen);
    painter.drawPixmap(window.pos() - area.topLeft(), window.grab());
    painter.drawPixmap(popup->pos() - area.topLeft(), popup->grab());
    painter.end();
    EXPECT_TRUE(screen.save(pictureFolder() + QStringLiteral("instant_dpi_on_screen.png")));

    // The popup is moved 40 right and 30 down, then cancelled. The same popup pointer is checked
    // after the reopen, and it must keep the dragged spot rather than be centred again.
    popup->move(centred.topLeft() + QPoint(40, 30));
    popup->findChild<CGdipButton*>(QStringLiteral("cancel"))->click();
    item = instantDpiItem(page.OpenFunctionMenu(7));
    ASSERT_NE(item, nullptr);
    item->trigger();
    EXPECT_EQ(popup->pos(), centred.topLeft() + QPoint(40, 30));
    popup->hide();
}

} // namespace
} // namespace mousetest
