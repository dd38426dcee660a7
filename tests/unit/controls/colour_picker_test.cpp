/*
 * Exercises the hexagon colour picker as a mouse Color page embeds it, with id 9001, an initial
 * colour of 0x00FF00 and a dark background. Clicks, drags, keys, double clicks, SetColor and focus
 * changes each move the selection. The two picker signals are recorded in order as Reports, so
 * each test compares the full sequence of change and confirm messages. Cell positions and colours
 * come from Cells(), and centre() turns a cell into a click point. A grabbed image confirms what
 * is drawn.
 */
#include "controls/draw_text.h"
#include "controls/ui/xcolor_hexagon_ctrl.h"
#include "widget_helpers.h"

#include <vector>

#include <QApplication>
#include <QKeyEvent>
#include <gtest/gtest.h>

namespace {

using namespace testing_widgets;
using hexagon::Cells;

// endOk is true for a confirm message, SELENDOK, and false for a selection change, SELCHANGE.
struct Report {
    bool endOk;
    COLORREF colour;
    UINT id;
    bool operator==(const Report&) const = default;
};

// A point inside the cell: large cells are offset by (14, 15) from their corner and small ones by
// (7, 7).
QPoint centre(int index) {
    const auto& cell = Cells()[index];
    return cell.large ? QPoint(cell.x + 14, cell.y + 15) : QPoint(cell.x + 7, cell.y + 7);
}

// The picker as a mouse Color page makes it.
class ColourPicker : public ::testing::Test {
protected:
    // The picker is given the id 9001 that each report carries, and the initial colour 0x00FF00.
    // The background colour is the one the screenshot test samples between cells.
    void SetUp() override {
        m_page.resize(700, 420);
        ASSERT_TRUE(m_picker.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, QRect(480, 190, 187, 205), &m_page,
                                    9001, 0x00FF00, 0));
        m_picker.SetBackgroundColor(0x1B1B1B);
        QObject::connect(&m_picker, &CXColorHexagonCtrl::WM_XCOLORPICKER_SELCHANGE,
                         [this](COLORREF colour, UINT id) {
                             m_reports.push_back({false, colour, id});
                         });
        QObject::connect(&m_picker, &CXColorHexagonCtrl::WM_XCOLORPICKER_SELENDOK,
                         [this](COLORREF colour, UINT id) {
                             m_reports.push_back({true, colour, id});
                         });
        // Showing the page and handling pending events first lets the focus handling finish before
        // any test sends input.
        showActive(&m_page);
        m_picker.setFocus();
        QApplication::processEvents();
    }

    // -1 stands for no selected cell.
    int selected() const { return m_picker.SelectedCell() ? m_picker.SelectedCell()->index : -1; }
    void key(int code) {
        QKeyEvent down(QEvent::KeyPress, code, Qt::NoModifier);
        QApplication::sendEvent(&m_picker, &down);
    }
    void click(QPoint point) {
        press(&m_picker, point);
        release(&m_picker, point);
    }

    QWidget m_page;
    CXColorHexagonCtrl m_picker;
    std::vector<Report> m_reports;
};

TEST(ColourPickerCreate, NeedsAParent) {
    CXColorHexagonCtrl picker;
    EXPECT_FALSE(picker.Create(WS_CHILD, QRect(0, 0, 187, 205), nullptr, 1));
}

TEST_F(ColourPicker, TheInitialColourIsSelectedWithoutAReport) {
    // Cell 47 holds the initial colour, and selecting it at creation sends no report.
    EXPECT_EQ(selected(), 47);
    EXPECT_EQ(m_picker.GetColor(), 0x00FF00u);
    EXPECT_TRUE(m_reports.empty());
}

TEST_F(ColourPicker, AClickOnACellSelectsItAndReportsANewColourOnce) {
    click(centre(20));
    EXPECT_EQ(selected(), 20);
    // A click on the cell already selected sends no second report.
    click(centre(20));
    EXPECT_EQ(m_reports, (std::vector<Report>{{false, Cells()[20].colour, 9001}}));
    EXPECT_EQ(m_picker.GetColor(), Cells()[20].colour);
}

TEST_F(ColourPicker, WhiteCells) {
    // The centre white is reported, the large white then is the same colour.
    click(centre(63));
    EXPECT_EQ(selected(), 63);
    click(centre(127));
    EXPECT_EQ(selected(), 127);
    // The black cell differs in colour, so it is reported, while the large white cell before it
    // added no report.
    click(centre(143));
    EXPECT_EQ(selected(), 143);
    const std::vector<Report> expected{{false, 0xFFFFFF, 9001}, {false, 0x000000, 9001}};
    EXPECT_EQ(m_reports, expected);
}

TEST_F(ColourPicker, AGapClearsTheSelectionAndReportsNothing) {
    click(QPoint(20, 10));
    EXPECT_EQ(selected(), -1);
    EXPECT_TRUE(m_reports.empty());
}

TEST_F(ColourPicker, DraggingReportsEachChangeOfCellAndIgnoresGaps) {
    press(&m_picker, centre(0));
    drag(&m_picker, centre(0) + QPoint(2, 0)); // same cell
    // A report comes only when the pointer enters another cell. Moving within a cell or over a gap
    // keeps the last selection and sends nothing.
    drag(&m_picker, centre(1));
    drag(&m_picker, QPoint(centre(1).x(), 1)); // gap above the top row
    drag(&m_picker, centre(2));
    drag(&m_picker, centre(9), Qt::NoButton); // no button: nothing
    release(&m_picker, centre(2));
    const std::vector<Report> expected{
        {false, Cells()[0].colour, 9001}, {false, Cells()[1].colour, 9001}, {false, Cells()[2].colour, 9001}};
    EXPECT_EQ(m_reports, expected);
    EXPECT_EQ(selected(), 2);
}

TEST_F(ColourPicker, KeysMoveTheSelection) {
    // End jumps to the last cell, 143, and reports its black.
    key(Qt::Key_End);
    EXPECT_EQ(selected(), 143);
    key(Qt::Key_Right); // nothing after the last cell
    EXPECT_EQ(selected(), 143);
    key(Qt::Key_Home);
    EXPECT_EQ(selected(), 0);
    // Down from cell 0 moves to cell 8 and reports it, like every other key that changes the cell.
    key(Qt::Key_Down);
    EXPECT_EQ(selected(), 8);
    const std::vector<Report> expected{
        {false, 0x000000, 9001}, {false, Cells()[0].colour, 9001}, {false, Cells()[8].colour, 9001}};
    EXPECT_EQ(m_reports, expected);
}

TEST_F(ColourPicker, ADoubleClickSelectsThenConfirms) {
    const QPoint point = centre(30);
    press(&m_picker, point);
    release(&m_picker, point);
    // The first press and release select and report a change. The double click's release then
    // sends the confirm for the same colour.
    sendMouse(&m_picker, QEvent::MouseButtonDblClick, point, Qt::LeftButton, Qt::LeftButton);
    release(&m_picker, point);
    const COLORREF colour = Cells()[30].colour;
    EXPECT_EQ(m_reports, (std::vector<Report>{{false, colour, 9001}, {true, colour, 9001}}));
}

TEST_F(ColourPicker, AnUnknownColourSelectsNothingButIsCurrent) {
    m_picker.SetColor(0x123456);
    EXPECT_EQ(selected(), -1);
    EXPECT_EQ(m_picker.GetColor(), 0x123456u);
    // So the next pick is reported, even of the colour that was shown before.
    click(centre(47));
    EXPECT_EQ(m_reports, (std::vector<Report>{{false, 0x00FF00, 9001}}));
    // A colour set by the program selects its matching cell without any report.
    m_picker.SetColor(Cells()[100].colour);
    EXPECT_EQ(selected(), 100);
    EXPECT_EQ(m_reports.size(), 1u);
}

TEST_F(ColourPicker, FocusWithoutSelectionSelectsTheFirstCellSilently) {
    m_picker.SetColor(0x123456);
    // Focus comes back with no cell selected, so cell 0 is chosen without a report.
    m_picker.clearFocus();
    m_picker.setFocus();
    QApplication::processEvents();
    EXPECT_EQ(selected(), 0);
    EXPECT_TRUE(m_reports.empty());
}

TEST_F(ColourPicker, Screenshot) {
    m_picker.SetColor(Cells()[63].colour);
    ASSERT_TRUE(saveScreenshot(&m_picker, QStringLiteral("colour_picker.png")));
    const QImage picture = m_picker.grab().toImage();
    // A cell's colour, the background between cells, and the outline around the large white.
    EXPECT_EQ(picture.pixel(centre(20)), colorFromRef(Cells()[20].colour).rgb());
    // The mask drops the alpha byte so only the RGB part is compared.
    EXPECT_EQ(picture.pixel(20, 10) & 0xFFFFFF, 0x1B1B1Bu);
    EXPECT_NE(picture.pixel(Cells()[127].x - 2, Cells()[127].y + 14) & 0xFFFFFF, 0x1B1B1Bu);
}

} // namespace
