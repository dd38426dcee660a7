/*
 * Tests CMacroEdit, the editor for one macro. Every change goes through the editor into
 * m_macro.events, and the list widget has to mirror that vector row for row. Row 0 is always the
 * start event, which can be neither deleted nor passed by moves or drops. Adding at the selection
 * inserts after the selected row and updates the selection, which decides where the next item
 * goes. OK checks the name, the percent and the repeat fields before storing them into the macro.
 * Modal child dialogs are driven through whenModal, and refusals are matched by scripted prompts.
 */
#include "controls/ui/gdip_button.h"
#include "macro_test_support.h"
#include "macros/ui/add_delay.h"
#include "macros/ui/macro_edit.h"
#include "macros/ui/macro_edit_look.h"
#include "platform/resource_images.h"
#include "support/scripted_prompts.h"

#include <tuple>

#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace macrotest;

namespace {

constexpr int kKeyA = 0x1E41;
// The flags of the absolute moves that a mouse step with a position starts with.
constexpr std::uint32_t kAbsoluteMove = MOUSE_MOVE | MOUSE_ABSOLUTE;

class MacroEditTest : public ::testing::Test {
protected:
    // skipIndex 0 points at this macro's own slot, so the name check does not count the macro
    // against itself.
    void SetUp() override {
        resetMacroSettings();
        m_editor.macro = &m_macro;
        m_editor.skipIndex = 0;
        ASSERT_TRUE(m_editor.Create(CMacroEdit::IDD, nullptr));
    }
    // Clears the pointer source installed by a test with SetMacroPointer, so it does not carry
    // over.
    void TearDown() override { SetMacroPointer({}); }

    // The list shows the macro row for row.
    void expectListMirrorsMacro() {
        // Each row carries its event's type in UserRole, so equal counts and equal types mean the
        // list mirrors the macro.
        ASSERT_EQ(m_editor.EventList().topLevelItemCount(), static_cast<int>(m_macro.events.size()));
        for (int row = 0; row < m_editor.EventList().topLevelItemCount(); ++row)
            EXPECT_EQ(m_editor.EventList().topLevelItem(row)->data(0, Qt::UserRole).toInt(),
                      m_macro.events[row].type)
                << row;
    }
    void selectOnly(std::initializer_list<int> rows) {
        // Clears first, because adding events leaves rows selected, and those would otherwise stay
        // selected.
        m_editor.EventList().clearSelection();
        for (int row : rows)
            m_editor.EventList().topLevelItem(row)->setSelected(true);
    }

    testsupport::ScopedScriptedPrompts m_prompts;
    CMacro m_macro;
    CMacroEdit m_editor;
};

// A new macro gets the name "Macro 1" and the default repeat. Its one start row is selected, and
// with only that row both move buttons are disabled.
TEST_F(MacroEditTest, NewMacroOpensNamedWithOneSelectedStartRow) {
    EXPECT_EQ(g_pMacroEdit, &m_editor);
    EXPECT_EQ(m_macro.name, QStringLiteral("Macro 1"));
    EXPECT_EQ(m_macro.repeat, NEW_MACRO_REPEAT);
    EXPECT_EQ(m_editor.CountEdit().text(), QStringLiteral("1"));
    EXPECT_EQ(m_editor.RepeatMode(), MacroRepeatMode::Fixed);
    EXPECT_EQ(m_editor.PercentEdit().text(), QStringLiteral("10"));
    ASSERT_EQ(m_macro.events, std::vector<MacroEvent>{MacroEvent::start()});
    EXPECT_EQ(m_editor.EventList().topLevelItem(0)->text(0), QStringLiteral("    (Start)"));
    EXPECT_EQ(m_editor.SelectedRows(), std::vector<int>{0});
    EXPECT_FALSE(m_editor.Button(CMacroEdit::IDC_MOVE_UP)->isEnabled());
    EXPECT_FALSE(m_editor.Button(CMacroEdit::IDC_MOVE_DOWN)->isEnabled());
    EXPECT_EQ(m_editor.Summary(), QStringLiteral("1 Items were recorded (0 sec)"));
}

TEST_F(MacroEditTest, BuildsAMacroEventByEvent) {
    // A key click after the start row: press, 33 ms, release; the release ends selected.
    m_editor.AddEventAtSelection(key(kKeyA, MACRO_KEY_PRESS_RELEASE));
    // The start row was selected, so the three events go in at rows 1 to 3, and the release in row
    // 3 is selected.
    EXPECT_EQ(m_editor.SelectedRows(), std::vector<int>{3});
    // An absolute left click: position, gap, down, 33 ms, up; nothing selected after it.
    m_editor.AddEventAtSelection(mouse(100, 200, kAbsoluteMove | MOUSE_LEFTDOWN | MOUSE_LEFTUP));
    EXPECT_TRUE(m_editor.SelectedRows().empty());
    // With nothing selected the next event goes to the end.
    m_editor.AddEventAtSelection(delay(250));

    // The summary counts every row and adds the delays: 33 + 20 + 33 + 250 = 336 ms, shown as
    // 0.336 sec.
    const std::vector<MacroEvent> expected = {MacroEvent::start(),
                                              key(kKeyA, 1),
                                              delay(33),
                                              key(kKeyA, 2),
                                              mouse(100, 200, kAbsoluteMove),
                                              delay(20),
                                              mouse(0, 0, MOUSE_LEFTDOWN),
                                              delay(33),
                                              mouse(0, 0, MOUSE_LEFTUP),
                                              delay(250)};
    EXPECT_EQ(m_macro.events, expected);
    expectListMirrorsMacro();
    EXPECT_EQ(m_editor.Summary(), QStringLiteral("10 Items were recorded (0.336 sec)"));

    // Replace the 250 ms delay, delete the key release, move the last delay up.
    m_editor.ReplaceEvent(9, delay(500));
    EXPECT_EQ(m_macro.events[9], delay(500));
    selectOnly({3});
    m_editor.OnDelete();
    EXPECT_EQ(m_macro.events.size(), 9u);
    EXPECT_EQ(m_macro.events[3], mouse(100, 200, kAbsoluteMove));
    EXPECT_EQ(m_editor.SelectedRows(), std::vector<int>{2});
    selectOnly({8});
    m_editor.OnMoveUp();
    EXPECT_EQ(m_macro.events[7], delay(500));
    EXPECT_EQ(m_macro.events[8], mouse(0, 0, MOUSE_LEFTUP));
    expectListMirrorsMacro();
}

// The start row in the selection is skipped and row 3 is deleted. Selecting the start row alone
// deletes nothing.
TEST_F(MacroEditTest, DeleteKeepsTheStartRow) {
    m_editor.AddEventAtSelection(delay(10));
    m_editor.AddEventAtSelection(delay(20));
    m_editor.AddEventAtSelection(delay(30));
    selectOnly({0, 3});
    m_editor.OnDelete();
    EXPECT_EQ(m_macro.events, (std::vector<MacroEvent>{MacroEvent::start(), delay(10), delay(20)}));
    EXPECT_EQ(m_editor.SelectedRows(), std::vector<int>{2});
    selectOnly({0});
    m_editor.OnDelete();
    EXPECT_EQ(m_macro.events.size(), 3u);
    expectListMirrorsMacro();
}

TEST_F(MacroEditTest, MovesNeverPassTheStartRow) {
    m_editor.AddEventAtSelection(delay(10));
    m_editor.AddEventAtSelection(delay(20));
    // Row 1 cannot move up past the start row, so Move Up is disabled there. Move Down swaps it
    // with row 2, and the selection follows it.
    selectOnly({1});
    m_editor.OnMoveUp();
    EXPECT_EQ(m_macro.events[1], delay(10));
    EXPECT_FALSE(m_editor.Button(CMacroEdit::IDC_MOVE_UP)->isEnabled());
    m_editor.OnMoveDown();
    EXPECT_EQ(m_macro.events[1], delay(20));
    EXPECT_EQ(m_macro.events[2], delay(10));
    EXPECT_EQ(m_editor.SelectedRows(), std::vector<int>{2});
    // A dragged row dropped on the start row stays; one dropped outside the list goes.
    selectOnly({2});
    m_editor.OnDropRow(2, 0, true);
    EXPECT_EQ(m_macro.events[2], delay(10));
    m_editor.OnDropRow(2, -1, false);
    EXPECT_EQ(m_macro.events.size(), 2u);
    expectListMirrorsMacro();
}

TEST_F(MacroEditTest, DelayButtonsScaleEveryDelayWithinLimits) {
    struct Case {
        const char* percent;
        bool up;
        int before;
        int after;
    };
    // Each case gives the delay after scaling by the percent. The last case shows the result
    // capped at 2147483647 where 2000000000 raised by 150% would overflow an int.
    const Case cases[] = {{"10", true, 5, 10},
                          {"10", false, 5, 4},
                          {"50", false, 5, 3},
                          {"10", true, 1000, 1100},
                          {"150", true, 2000000000, 2147483647}};
    for (const Case& c : cases) {
        // The list is rebuilt with two plain items, so that its row count matches the two events
        // in the macro.
        m_macro.events = {MacroEvent::start(), delay(c.before)};
        m_editor.EventList().clear();
        new QTreeWidgetItem(&m_editor.EventList());
        new QTreeWidgetItem(&m_editor.EventList());
        m_editor.PercentEdit().setText(QLatin1String(c.percent));
        if (c.up)
            m_editor.OnDelaysUp();
        else
            m_editor.OnDelaysDown();
        EXPECT_EQ(m_macro.events[1].p1, c.after) << c.percent << " of " << c.before;
    }
}

TEST_F(MacroEditTest, RefusedInsertionsShowTheMessageAndLoseNothing) {
    // The macro is filled to exactly MACRO_EVENTS_LIMIT_SPLIT events. A key click adds three
    // events and is refused with the message, leaving the macro unchanged, while one delay still
    // fits.
    m_macro.events.assign(MACRO_EVENTS_LIMIT_SPLIT, delay(1));
    m_macro.events[0] = MacroEvent::start();
    m_editor.EventList().clear();
    for (std::size_t i = 0; i < m_macro.events.size(); ++i)
        new QTreeWidgetItem(&m_editor.EventList());
    m_prompts->expectMessage(QStringLiteral("exceeded the maximum size"));
    m_editor.InsertEvent(5, key(kKeyA, MACRO_KEY_PRESS_RELEASE), false);
    EXPECT_EQ(m_macro.events.size(), MACRO_EVENTS_LIMIT_SPLIT);
    // A single delay still fits.
    m_editor.InsertEvent(5, delay(7), false);
    EXPECT_EQ(m_macro.events[5], delay(7));
    EXPECT_TRUE(m_prompts->scriptDone());
}

TEST_F(MacroEditTest, AReplacementRefusedAtTheLimitKeepsTheEvent) {
    // One event over the limit; replacing a press with a press and release would add events. So
    // the replacement is refused, the old press stays, and the list keeps the same number of rows
    // as the macro.
    m_macro.events.assign(MACRO_EVENTS_LIMIT_SPLIT + 1, delay(1));
    m_macro.events[0] = MacroEvent::start();
    m_macro.events[5] = key(kKeyA, MACRO_KEY_PRESS);
    m_editor.EventList().clear();
    for (std::size_t i = 0; i < m_macro.events.size(); ++i)
        new QTreeWidgetItem(&m_editor.EventList());
    m_prompts->expectMessage(QStringLiteral("exceeded the maximum size"));
    m_editor.ReplaceEvent(5, key(kKeyA, MACRO_KEY_PRESS_RELEASE));
    EXPECT_EQ(m_macro.events.size(), MACRO_EVENTS_LIMIT_SPLIT + 1);
    EXPECT_EQ(m_macro.events[5], key(kKeyA, MACRO_KEY_PRESS));
    EXPECT_EQ(m_editor.EventList().topLevelItemCount(), static_cast<int>(m_macro.events.size()));
}

TEST_F(MacroEditTest, EditTurnsAWaitUntilIntoAPlainDelay) {
    // A delay event with a large p1 and a nonzero p2 opens in Add Delay showing "1.000". After
    // editing it is a plain 1500 ms delay, still selected, and the summary counts 1.5 sec.
    m_editor.AddEventAtSelection(MacroEvent{MACRO_EVENT_DELAY, 37815000, 7, 0});
    selectOnly({1});
    whenModal([] {
        auto* dialog = g_pMacroEdit->findChild<CAddDelay*>();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->DelayEdit().text(), QStringLiteral("1.000"));
        dialog->DelayEdit().setText(QStringLiteral("1500"));
        dialog->OnOK();
    });
    m_editor.OnEditItem();
    EXPECT_EQ(m_macro.events[1], delay(1500));
    EXPECT_EQ(m_editor.SelectedRows(), std::vector<int>{1});
    EXPECT_EQ(m_editor.Summary(), QStringLiteral("2 Items were recorded (1.5 sec)"));
}

TEST_F(MacroEditTest, DraggingARowMovesIt) {
    m_editor.AddEventAtSelection(delay(10));
    m_editor.AddEventAtSelection(delay(20));
    m_editor.AddEventAtSelection(delay(30));
    m_editor.show();
    QApplication::processEvents();
    QTreeWidget& list = m_editor.EventList();
    // The drag starts at the centre of row 3, the 30 ms delay.
    const QRect dragged = list.visualItemRect(list.topLevelItem(3));
    const QPoint from = dragged.center();
    // Off the target's middle, so that the picture and the mark both show.
    const QPoint to = list.visualItemRect(list.topLevelItem(1)).center() + QPoint(40, 5);
    QWidget* viewport = list.viewport();
    QMouseEvent press(QEvent::MouseButtonPress, from, viewport->mapToGlobal(from), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &press);
    QMouseEvent move(QEvent::MouseMove, to, viewport->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &move);

    // While it is dragged, the row's picture follows the pointer, held where it was taken,
    // and the row under the pointer is marked.
    const QLabel* image = m_editor.DragImage();
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(image->isVisible());
    EXPECT_EQ(image->pixmap().size(), dragged.size());
    // The picture sits where the row was taken: its position plus the grab offset inside the row
    // equals the pointer in editor coordinates.
    EXPECT_EQ(image->pos() + (from - dragged.topLeft()), viewport->mapTo(&m_editor, to));
    EXPECT_EQ(m_editor.DropHighlightRow(), 1);
    EXPECT_EQ(list.topLevelItem(1)->background(0).color(), list.palette().color(QPalette::Highlight));
    EXPECT_TRUE(saveScreenshot(m_editor.grab().toImage(), "macro_editor_drag"));
    // Away from the editor the picture is hidden.
    const QPoint away = viewport->mapFrom(&m_editor, QPoint(-40, 300));
    QMouseEvent outside(QEvent::MouseMove, away, viewport->mapToGlobal(away), Qt::NoButton, Qt::LeftButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &outside);
    EXPECT_FALSE(image->isVisible());
    EXPECT_EQ(m_editor.DropHighlightRow(), -1);
    QCoreApplication::sendEvent(viewport, &move);

    QMouseEvent release(QEvent::MouseButtonRelease, to, viewport->mapToGlobal(to), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &release);
    // Dragged up, the row lands at the target's place; picture and mark are gone.
    EXPECT_EQ(m_macro.events,
              (std::vector<MacroEvent>{MacroEvent::start(), delay(30), delay(10), delay(20)}));
    expectListMirrorsMacro();
    EXPECT_EQ(m_editor.DragImage(), nullptr);
    EXPECT_EQ(m_editor.DropHighlightRow(), -1);
    for (int row = 0; row < list.topLevelItemCount(); ++row)
        EXPECT_EQ(list.topLevelItem(row)->background(0).style(), Qt::NoBrush) << row;
}

TEST_F(MacroEditTest, ARowDroppedOnTheHeaderStaysWhereItWas) {
    m_editor.AddEventAtSelection(delay(10));
    m_editor.AddEventAtSelection(delay(20));
    m_editor.show();
    QApplication::processEvents();
    QTreeWidget& list = m_editor.EventList();
    QWidget* viewport = list.viewport();
    const QPoint from = list.visualItemRect(list.topLevelItem(2)).center();
    // A point near the top of the list, mapped into viewport coordinates, lands on the header
    // above the rows. A release there moves nothing.
    const QPoint header = viewport->mapFrom(&list, QPoint(40, 4));
    for (const auto& [type, at, buttons] :
         {std::tuple{QEvent::MouseButtonPress, from, Qt::MouseButtons(Qt::LeftButton)},
          std::tuple{QEvent::MouseMove, header, Qt::MouseButtons(Qt::LeftButton)},
          std::tuple{QEvent::MouseButtonRelease, header, Qt::MouseButtons(Qt::NoButton)}}) {
        QMouseEvent mouse(type, at, viewport->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &mouse);
    }
    EXPECT_EQ(m_macro.events, (std::vector<MacroEvent>{MacroEvent::start(), delay(10), delay(20)}));
    expectListMirrorsMacro();
}

TEST_F(MacroEditTest, RowsShowTheirKindsPictureUnderTheMacroItemHeader) {
    // Together with the start row these rows cover the kinds start, key, delay and mouse. Each
    // slot in pictures must end up filled, or the check below fails.
    m_editor.AddEventAtSelection(key(kKeyA, MACRO_KEY_PRESS_RELEASE));
    m_editor.AddEventAtSelection(mouse(0, 0, MOUSE_RIGHTDOWN | MOUSE_RIGHTUP));
    QTreeWidget& list = m_editor.EventList();
    EXPECT_EQ(list.headerItem()->text(0), QStringLiteral("Macro Item"));
    EXPECT_EQ(list.columnWidth(0), 400);
    // One picture per kind, each of its own.
    std::vector<QImage> pictures(MACRO_ROW_IMAGE_COUNT);
    for (int row = 0; row < list.topLevelItemCount(); ++row) {
        const QIcon icon = list.topLevelItem(row)->icon(0);
        ASSERT_FALSE(icon.isNull()) << row;
        const int kind = m_macro.events[static_cast<std::size_t>(row)].type;
        const QImage picture = icon.pixmap(list.iconSize()).toImage();
        if (pictures[static_cast<std::size_t>(kind)].isNull())
            pictures[static_cast<std::size_t>(kind)] = picture;
        EXPECT_EQ(picture, pictures[static_cast<std::size_t>(kind)]) << row;
    }
    for (int a = 0; a < MACRO_ROW_IMAGE_COUNT; ++a) {
        ASSERT_FALSE(pictures[static_cast<std::size_t>(a)].isNull()) << a;
        for (int b = a + 1; b < MACRO_ROW_IMAGE_COUNT; ++b)
            EXPECT_NE(pictures[static_cast<std::size_t>(a)], pictures[static_cast<std::size_t>(b)]) << a << b;
    }
}

TEST_F(MacroEditTest, TheMoveButtonsShowArrowsEnabledAndDisabled) {
    std::vector<QImage> faces;
    // The four move-button faces are loaded from resources, and each must be 26 by 26 pixels.
    for (UINT face : {CMacroEdit::PNG_MOVE_UP, CMacroEdit::PNG_MOVE_DOWN, CMacroEdit::PNG_MOVE_UP_DISABLED,
                      CMacroEdit::PNG_MOVE_DOWN_DISABLED}) {
        faces.push_back(platform::loadPngResource(face));
        ASSERT_EQ(faces.back().size(), QSize(26, 26)) << face;
    }
    // Up and down point different ways; the disabled faces differ from the enabled ones.
    EXPECT_NE(faces[0], faces[1]);
    EXPECT_NE(faces[2], faces[3]);
    EXPECT_NE(faces[0], faces[2]);
    // An arrow is a light triangle: its broad side lies below its middle when it points up.
    const auto broadSideBelow = [](const QImage& face) {
        double sum = 0;
        int count = 0;
        int top = face.height();
        int bottom = -1;
        for (int y = 0; y < face.height(); ++y) {
            for (int x = 0; x < face.width(); ++x) {
                if (qGray(face.pixel(x, y)) > 200 && qAlpha(face.pixel(x, y)) == 255) {
                    sum += y;
                    ++count;
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        }
        EXPECT_GT(count, 10);
        return count > 0 && sum / count > (top + bottom) / 2.0;
    };
    EXPECT_TRUE(broadSideBelow(faces[0]));
    EXPECT_FALSE(broadSideBelow(faces[1]));
}

TEST_F(MacroEditTest, OkStoresNameAndRepeatAndChecksThem) {
    // skipIndex 1 is this macro's slot, so "Mine" may keep its name, while "Taken" in slot 0
    // counts as a duplicate.
    theMacros = {CMacro::New(QStringLiteral("Taken")), CMacro::New(QStringLiteral("Mine"))};
    m_editor.skipIndex = 1;

    // Each refused OnOK shows its message and leaves the editor open: an empty name, a duplicate
    // name, and a percent outside 1 to 100.
    m_editor.NameEdit().setText(QString());
    m_prompts->expectMessage(QStringLiteral("No macro name"));
    m_editor.OnOK();
    EXPECT_FALSE(m_editor.IsEnded());

    m_editor.NameEdit().setText(QStringLiteral("Taken"));
    m_prompts->expectMessage(QStringLiteral("same name"));
    m_editor.OnOK();
    EXPECT_FALSE(m_editor.IsEnded());

    m_editor.NameEdit().setText(QStringLiteral("Mine"));
    m_editor.PercentEdit().setText(QStringLiteral("150"));
    m_prompts->expectMessage(QStringLiteral("between 1 and 100"));
    m_editor.OnOK();
    EXPECT_FALSE(m_editor.IsEnded());

    struct Case {
        const char* count;
        UINT radio;
        std::int32_t repeat;
    };
    // In the repeat values the count sits in the upper 16 bits. A count of 0, a negative count or
    // non-numeric text becomes 1, and 70000 becomes 0xFFFF. The radio chosen changes bits 8 to 15.
    const Case cases[] = {{"0", CMacroEdit::IDC_REPEAT_COUNT, 0x10424},
                          {"-3", CMacroEdit::IDC_REPEAT_COUNT, 0x10424},
                          {"x", CMacroEdit::IDC_REPEAT_COUNT, 0x10424},
                          {"70000", CMacroEdit::IDC_REPEAT_COUNT, static_cast<std::int32_t>(0xFFFF0424)},
                          {"7", CMacroEdit::IDC_REPEAT_INFINITE, 0x70124},
                          {"2", CMacroEdit::IDC_REPEAT_WHILE_PRESSED, 0x20224}};
    m_editor.PercentEdit().setText(QStringLiteral("10"));
    // The first valid OK ends the editor. The later calls still store repeat and name, which lets
    // each case be checked in turn.
    for (const Case& c : cases) {
        m_editor.OnCommand(c.radio);
        m_editor.CountEdit().setText(QLatin1String(c.count));
        m_editor.OnOK();
        EXPECT_EQ(m_macro.repeat, c.repeat) << c.count;
        EXPECT_EQ(m_macro.name, QStringLiteral("Mine"));
    }
    EXPECT_TRUE(m_editor.IsEnded());
    EXPECT_EQ(m_editor.Result(), static_cast<int>(IDOK));
}

TEST_F(MacroEditTest, NameKeepsToTheDeviceNameField) {
    // The name is cut to 19 characters on change, and the edit's maximum length is 19 as well.
    m_editor.NameEdit().setText(QStringLiteral("abcdefghijklmnopqrstuvwxy"));
    m_editor.OnNameChange();
    EXPECT_EQ(m_editor.NameEdit().text(), QStringLiteral("abcdefghijklmnopqrs"));
    EXPECT_EQ(m_editor.NameEdit().maxLength(), 19);
}

TEST_F(MacroEditTest, CaptureKeyAddsThePointerPosition) {
    // The pointer source is replaced for this test, and TearDown clears it.
    SetMacroPointer({[] { return QPoint(640, 400); }, [] { return 0; }});
    CMacroEdit::OnRawKey(0x41, true); // not the capture key
    CMacroEdit::OnRawKey(121, false); // the capture key going up
    EXPECT_EQ(m_macro.events.size(), 1u);
    CMacroEdit::OnRawKey(121, true);
    EXPECT_EQ(m_macro.events.back(), mouse(640, 400, kAbsoluteMove));
    expectListMirrorsMacro();
}

TEST_F(MacroEditTest, AddDelayInsertsAtTheRowTakenFirst) {
    g_AppIni.DelayTime = 75;
    // The dialog opens on the stored DelayTime, 75. The typed 5000000 is clamped to 4294967,
    // appended after the selection and stored back as the new DelayTime.
    whenModal([] {
        auto* dialog = g_pMacroEdit->findChild<CAddDelay*>();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->DelayEdit().text(), QStringLiteral("75"));
        dialog->DelayEdit().setText(QStringLiteral("5000000"));
        dialog->OnOK();
    });
    m_editor.OnAddDelay();
    EXPECT_EQ(m_macro.events.back(), delay(4294967));
    EXPECT_EQ(g_AppIni.DelayTime, 4294967);
}

TEST_F(MacroEditTest, EditingRowsWithSeveralSelectedIsRefused) {
    // With two rows selected, Add Keyboard shows the message, opens no dialog and adds nothing.
    m_editor.AddEventAtSelection(delay(10));
    m_editor.AddEventAtSelection(delay(20));
    selectOnly({1, 2});
    m_prompts->expectMessage(QStringLiteral("select only one"));
    m_editor.OnAddKeyboard();
    EXPECT_TRUE(m_prompts->scriptDone());
    EXPECT_EQ(m_macro.events.size(), 3u);
}

TEST_F(MacroEditTest, Screenshot) {
    // Every kind of row: start, keys, delays and mouse steps; a row chosen so that both move
    // buttons are enabled.
    m_editor.AddEventAtSelection(key(kKeyA, MACRO_KEY_PRESS_RELEASE));
    // With the start row left selected, the key's release ends selected and the mouse step goes in
    // after it. The delay then goes to the end.
    m_editor.AddEventAtSelection(mouse(100, 200, kAbsoluteMove | MOUSE_LEFTDOWN | MOUSE_LEFTUP));
    m_editor.AddEventAtSelection(delay(250));
    selectOnly({2});
    // The click updates the move buttons for row 2. That row has rows both above and below it, so
    // both buttons are enabled.
    m_editor.OnClickList(2);
    ASSERT_TRUE(m_editor.Button(CMacroEdit::IDC_MOVE_UP)->isEnabled());
    m_editor.show();
    QApplication::processEvents();
    const QImage picture = m_editor.grab().toImage();
    // The grabbed picture must match the editor's fixed size before it is saved.
    EXPECT_EQ(picture.size(), QSize(CMacroEdit::kWidth, CMacroEdit::kHeight));
    EXPECT_TRUE(saveScreenshot(picture, "macro_editor"));
}

} // namespace
