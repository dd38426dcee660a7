#include "controls/ui/menu_xp.h"
#include "platform/resource_images.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include <QCoreApplication>
#include <QDir>
#include <QPainter>
#include <QSignalSpy>
#include <QStyleOptionMenuItem>
#include <QTest>
#include <gtest/gtest.h>

namespace {

constexpr UINT kCommandIcon = 606;
constexpr UINT kOtherIcon = 158;

int distance(QRgb a, QRgb b) {
    return std::max(
        {std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

void saveScreenshot(QWidget& widget, const QString& name) {
    const QDir folder(QStringLiteral(TOLVARN_SCREENSHOT_DIR));
    folder.mkpath(QStringLiteral("."));
    EXPECT_TRUE(widget.grab().save(folder.filePath(name)));
}

// A menu with every kind of row: a side bar, icons, a check mark, a disabled item, a
// separator and a square button without text.
struct SampleMenu {
    explicit SampleMenu(int style) {
        menu->m_nStyle = style;
        auto* bar = new CMenuXPText(0, QStringLiteral("TOLVARN"));
        bar->m_bSideBar = true;
        menu->AppendItem(bar);
        menu->AppendItem(
            new CMenuXPText(1, QStringLiteral("DEFAULT"), platform::loadIconResource(kCommandIcon)));
        menu->AppendItem(
            new CMenuXPText(2, QStringLiteral("KEYBOARD"), platform::loadIconResource(kOtherIcon)));
        menu->AppendItem(new CMenuXPText(3, QStringLiteral("Autorun")));
        menu->CheckMenuItem(3, true);
        menu->AppendItem(
            new CMenuXPText(4, QStringLiteral("DISABLED"), platform::loadIconResource(kCommandIcon)));
        menu->FindAction(4)->setEnabled(false);
        auto* separator = new CMenuXPItem;
        separator->m_bSeparator = true;
        menu->AppendItem(separator);
        auto* button = new CMenuXPText(5, QString(), platform::loadIconResource(kOtherIcon));
        button->m_bButtonOnly = true;
        menu->AppendItem(button);
        menu->m_bBreak = true;
        menu->m_bBreakBar = true;
        menu->AppendItem(new CMenuXPText(6, QStringLiteral("AFTER A BREAK")));
    }
    // Shown with the row of id selected, grabbed.
    QImage shown(UINT id) {
        menu->popup(QPoint(20, 20));
        EXPECT_TRUE(QTest::qWaitForWindowExposed(menu.get()));
        menu->setActiveAction(menu->FindAction(id));
        QCoreApplication::processEvents();
        return menu->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    QRect row(UINT id) const { return menu->actionGeometry(menu->FindAction(id)); }

    std::unique_ptr<CMenuXP> menu = std::make_unique<CMenuXP>();
};

TEST(MenuXPDrawing, TheGradientRunsFromTheStartColourAtTheBottomToTheEndAtTheTop) {
    const QImage bar = CMenuXP::CreateGradientBitmap(QColor(0, 0, 192), QColor(0, 0, 0), 3, 256);
    ASSERT_EQ(bar.size(), QSize(3, 256));
    EXPECT_EQ(bar.pixel(0, 255), qRgb(0, 0, 192));
    EXPECT_EQ(bar.pixel(2, 0), qRgb(0, 0, 0));
    // Row 128 from the bottom takes step 128: 192 - 192 * 128 / 255, rounded.
    EXPECT_EQ(bar.pixel(1, 255 - 128), qRgb(0, 0, 96));
    // Every row one colour, darkening upwards.
    for (int y = 1; y < bar.height(); ++y)
        EXPECT_LE(qBlue(bar.pixel(0, y - 1)), qBlue(bar.pixel(0, y))) << y;
    EXPECT_TRUE(CMenuXP::CreateGradientBitmap(Qt::red, Qt::blue, 0, 10).isNull());
}

TEST(MenuXPDrawing, AClassicMenuWithASideBarAButtonAndADisabledIcon) {
    SampleMenu sample(CMenuXP::kStyleClassic);
    EXPECT_FALSE(sample.menu->m_bBreak); // a break request is for the next item only
    EXPECT_EQ(sample.menu->SideBar()->m_strText, QStringLiteral("TOLVARN"));
    EXPECT_EQ(sample.menu->FindItem(0), nullptr); // the bar is no command
    const QImage image = sample.shown(2);
    saveScreenshot(*sample.menu, QStringLiteral("menu_xp_classic.png"));

    // The bar runs down the left edge, left of every row: dark blue at the bottom, black at the top.
    const int barWidth = sample.menu->SideBarWidth();
    const QRect first = sample.row(1);
    EXPECT_GE(first.left(), barWidth);
    const int barX = first.left() - barWidth + 1;
    EXPECT_LE(distance(image.pixel(barX, image.height() - 6), qRgb(0, 0, 192)), 12);
    EXPECT_LE(distance(image.pixel(barX, 4), qRgb(0, 0, 0)), 12);
    // Its white caption reads upwards near the bottom.
    int white = 0;
    for (int y = image.height() / 2; y < image.height(); ++y) {
        for (int x = barX; x < first.left(); ++x)
            white += distance(image.pixel(x, y), qRgb(255, 255, 255)) < 60 ? 1 : 0;
    }
    EXPECT_GT(white, 20);

    // The text-less button is measured square.
    QStyleOptionMenuItem option;
    option.menuItemType = QStyleOptionMenuItem::Normal;
    const QSize square = sample.menu->MeasureItem(option, sample.menu->ItemAt(6));
    EXPECT_EQ(square.width(), square.height());
    EXPECT_TRUE(sample.menu->ItemAt(6)->m_bButtonOnly);
    // The disabled icon is embossed: only the shadow, the highlight and the menu's own colour.
    const QRect disabled = sample.row(4);
    const QRect cell(disabled.left() + 2, disabled.top() + 2, disabled.height() - 4, disabled.height() - 4);
    const QPalette palette = sample.menu->palette();
    const QRgb allowed[] = {palette.color(QPalette::Dark).rgb(), palette.color(QPalette::Light).rgb(),
                            palette.color(QPalette::Window).rgb()};
    int shadow = 0;
    for (int y = cell.top(); y <= cell.bottom(); ++y) {
        for (int x = cell.left(); x <= cell.right(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            EXPECT_TRUE(std::any_of(std::begin(allowed), std::end(allowed),
                                    [&](QRgb colour) { return distance(pixel, colour) <= 2; }))
                << x << "," << y;
            shadow += distance(pixel, allowed[0]) <= 2 ? 1 : 0;
        }
    }
    EXPECT_GT(shadow, 10);
    sample.menu->close();
}

TEST(MenuXPDrawing, AFlatMenuOutlinesTheSelectionAndFillsTheIconColumn) {
    SampleMenu sample(CMenuXP::kStyleFlat);
    const QColor iconArea(210, 214, 236);
    sample.menu->m_clrIconArea = iconArea;
    const QImage image = sample.shown(1);
    saveScreenshot(*sample.menu, QStringLiteral("menu_xp_flat.png"));

    // The selected row: highlight inside a black one-pixel outline.
    const QRect selected = sample.row(1);
    const QRgb black = qRgb(0, 0, 0);
    EXPECT_EQ(image.pixel(selected.left(), selected.center().y()), black);
    EXPECT_EQ(image.pixel(selected.right(), selected.center().y()), black);
    EXPECT_EQ(image.pixel(selected.center().x(), selected.top()), black);
    EXPECT_EQ(image.pixel(selected.center().x(), selected.bottom()), black);
    const QRgb highlight = sample.menu->palette().color(QPalette::Highlight).rgb();
    EXPECT_LE(distance(image.pixel(selected.right() - 3, selected.center().y()), highlight), 2);
    // Rows not selected have the icon column in its own colour left of the label.
    const QRect other = sample.row(2);
    EXPECT_LE(distance(image.pixel(other.left() + 1, other.top() + 1), iconArea.rgb()), 2);
    EXPECT_GT(distance(image.pixel(other.right() - 2, other.top() + 1), iconArea.rgb()), 8);
    // A disabled row under the mouse is not highlighted in the flat style.
    sample.menu->setActiveAction(sample.menu->FindAction(4));
    QCoreApplication::processEvents();
    const QImage disabled = sample.menu->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect row = sample.row(4);
    EXPECT_GT(distance(disabled.pixel(row.right() - 3, row.center().y()), highlight), 8);
    sample.menu->close();
}

// The mouse makes a disabled row the selected one, as the system's menus do; the classic look
// shows the highlight on it, the flat look does not.
TEST(MenuXPDrawing, ADisabledRowUnderTheMouseIsHighlightedOnlyInTheClassicLook) {
    const std::pair<int, bool> cases[] = {{CMenuXP::kStyleClassic, true}, {CMenuXP::kStyleFlat, false}};
    for (const auto& [style, highlighted] : cases) {
        SCOPED_TRACE(style);
        SampleMenu sample(style);
        sample.shown(1);
        QAction* disabled = sample.menu->FindAction(4);
        const QRect row = sample.row(4);
        // The menu takes the mouse only once it has moved a little since the menu opened.
        for (int step = 0; step < 8; ++step)
            QTest::mouseMove(sample.menu.get(), row.center() + QPoint(step, 0));
        ASSERT_TRUE(QTest::qWaitFor([&] { return sample.menu->activeAction() == disabled; }, 5000));
        const QImage image = sample.menu->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRgb highlight = sample.menu->palette().color(QPalette::Highlight).rgb();
        const int away = distance(image.pixel(row.right() - 3, row.center().y()), highlight);
        if (highlighted)
            EXPECT_LE(away, 2);
        else
            EXPECT_GT(away, 8);
        // Choosing it does nothing.
        QSignalSpy triggered(sample.menu.get(), &QMenu::triggered);
        QTest::mouseClick(sample.menu.get(), Qt::LeftButton, {}, row.center());
        QCoreApplication::processEvents();
        EXPECT_EQ(triggered.count(), 0);
        sample.menu->close();
    }
}

} // namespace
