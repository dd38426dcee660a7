/*
 * Drives the item dialogs of the macro editor: Add Keyboard, Add Delay and Add Mouse. Each test
 * opens one of them over a CMacroEdit that edits a fresh CMacro. The dialogs write straight into
 * the editor's macro, or into their own event when they are in edit mode. They also keep static
 * "last used" values and global settings in g_AppIni, so SetUp resets those before each test. Raw
 * key records, pointer captures and the capture key all reach a dialog while it is open, and OnOK
 * then checks the fields and either ends the dialog or reports a message.
 */
#include "macro_test_support.h"
#include "macros/ui/add_delay.h"
#include "macros/ui/add_keyboard.h"
#include "macros/ui/add_mouse.h"
#include "macros/ui/macro_edit.h"
#include "macros/ui/macro_edit_look.h"
#include "support/scripted_prompts.h"

#include <deque>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <gtest/gtest.h>

using namespace macrotest;

namespace {

// Packs the make code into the high byte and the virtual key into the low byte. keyRecord(0x41,
// 0x1E) is recorded as 0x1E41, and keyRecord(0x42, 0x30) as kKeyB, 0x3042.
constexpr int kKeyA = 0x1E41;
constexpr int kKeyB = 0x3042;

// Builds a raw keyboard record in which the down/up state is set in both Message and Flags, so a
// reader that looks at either one sees the same state.
RAWKEYBOARD keyRecord(int vk, int makeCode, bool down) {
    RAWKEYBOARD record;
    record.VKey = static_cast<std::uint16_t>(vk);
    record.MakeCode = static_cast<std::uint16_t>(makeCode);
    record.Message = down ? WM_KEYDOWN : WM_KEYUP;
    record.Flags = down ? RI_KEY_MAKE : RI_KEY_BREAK;
    return record;
}

// An editor open on a new macro, under the item dialogs.
class ItemDialogTest : public ::testing::Test {
protected:
    // The CAddKeyboard and CAddMouse "last" values are static members, so they outlive each
    // dialog. They are reset here so that one test's choices cannot set the starting state of the
    // next. The editor needs its macro set before Create.
    void SetUp() override {
        resetMacroSettings();
        CAddKeyboard::LastKeyVk = 48;
        CAddKeyboard::LastKeyScan = 11;
        CAddKeyboard::LastKeyFlags = MACRO_KEY_PRESS_RELEASE;
        CAddMouse::LastMouseFlags = static_cast<std::int32_t>(MOUSE_LEFTDOWN | MOUSE_LEFTUP);
        CAddMouse::LastMouseX = 0;
        CAddMouse::LastMouseY = 0;
        m_editor.macro = &m_macro;
        ASSERT_TRUE(m_editor.Create(CMacroEdit::IDD, nullptr));
    }

    testsupport::ScopedScriptedPrompts m_prompts;
    CMacro m_macro;
    CMacroEdit m_editor;
};

// The static OnRawKeyboard finds the open dialog through g_pAddKeyboard and takes a pointer to
// each record. A deque keeps earlier elements at the same address when emplace_back grows it, so
// every pointer stays valid.
TEST_F(ItemDialogTest, AddKeyboardInsertsEachKeyWithADelay) {
    CAddKeyboard dialog(&m_editor);
    ASSERT_TRUE(dialog.Create(CAddKeyboard::IDD, &m_editor));
    EXPECT_EQ(g_pAddKeyboard, &dialog);
    std::deque<RAWKEYBOARD> records;
    CAddKeyboard::OnRawKeyboard(&records.emplace_back(keyRecord(0x41, 0x1E, true)));
    CAddKeyboard::OnRawKeyboard(&records.emplace_back(keyRecord(0x41, 0x1E, true))); // auto-repeat
    CAddKeyboard::OnRawKeyboard(&records.emplace_back(keyRecord(0x41, 0x1E, false)));
    CAddKeyboard::OnRawKeyboard(&records.emplace_back(keyRecord(0x42, 0x30, false))); // nothing held: ignored
    // The auto-repeat press adds nothing, and the release adds the release half. A release of a
    // key that is not held is dropped. Each key event is followed by a 33 ms delay.
    EXPECT_EQ(m_macro.events, (std::vector<MacroEvent>{MacroEvent::start(), key(kKeyA, 1), delay(33),
                                                       key(kKeyA, 2), delay(33)}));
    EXPECT_EQ(dialog.KeyField().text(), QStringLiteral("A"));
    EXPECT_EQ(CAddKeyboard::LastKeyFlags, MACRO_KEY_RELEASE);
}

// B was never seen going down, so its release is recorded as a press and a release, each with its
// delay.
TEST_F(ItemDialogTest, AddKeyboardTakesAnUnseenPressAsBothHalves) {
    CAddKeyboard dialog(&m_editor);
    ASSERT_TRUE(dialog.Create(CAddKeyboard::IDD, &m_editor));
    dialog.OnRawKeyboard(keyRecord(0x41, 0x1E, true));
    dialog.OnRawKeyboard(keyRecord(0x42, 0x30, false));
    EXPECT_EQ(m_macro.events, (std::vector<MacroEvent>{MacroEvent::start(), key(kKeyA, 1), delay(33),
                                                       key(kKeyB, 1), delay(33), key(kKeyB, 2), delay(33)}));
}

// The key field takes focus first when the dialog opens. Events are processed before the delay
// edit takes focus; otherwise focus would move back. With focus in the delay edit the raw key
// records nothing, and the typed delay is stored into g_AppIni.DelayTime.
TEST_F(ItemDialogTest, AddKeyboardTypingADelayRecordsNoKeys) {
    CAddKeyboard dialog(&m_editor);
    ASSERT_TRUE(dialog.Create(CAddKeyboard::IDD, &m_editor));
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    QApplication::processEvents(); // the opening puts the focus on the key field first
    dialog.DelayEdit().setFocus();
    ASSERT_TRUE(dialog.DelayEdit().hasFocus());
    dialog.DelayEdit().setText(QStringLiteral("250"));
    dialog.OnRawKeyboard(keyRecord(0x35, 0x06, true));
    EXPECT_EQ(m_macro.events.size(), 1u);
    EXPECT_EQ(g_AppIni.DelayTime, 250);
}

// In edit mode the delay edit is hidden and not checked, so the out-of-range 5 survives OnOK. Only
// the key of the edited event changes, keeping its release flag, and the macro itself gets no new
// events.
TEST_F(ItemDialogTest, AddKeyboardEditModeChangesOnlyTheKey) {
    g_AppIni.DelayTime = 5; // as Add Delay may leave it: the hidden field is not checked
    CAddKeyboard dialog(&m_editor);
    dialog.editMode = true;
    dialog.event = key(kKeyA, MACRO_KEY_RELEASE);
    ASSERT_TRUE(dialog.Create(CAddKeyboard::IDD, &m_editor));
    EXPECT_TRUE(dialog.DelayEdit().isHidden());
    dialog.OnRawKeyboard(keyRecord(0x42, 0x30, false)); // releases are ignored
    dialog.OnRawKeyboard(keyRecord(0x42, 0x30, true));
    dialog.OnOK();
    EXPECT_TRUE(dialog.IsEnded());
    EXPECT_EQ(dialog.event, key(kKeyB, MACRO_KEY_RELEASE));
    EXPECT_EQ(m_macro.events.size(), 1u);
    EXPECT_EQ(g_AppIni.DelayTime, 5);
}

// A delay of 5 is below the lowest allowed value, 10. OnOK shows the range message and leaves the
// dialog open, and the setting ends at 10.
TEST_F(ItemDialogTest, AddKeyboardAddModeChecksItsDelayField) {
    CAddKeyboard dialog(&m_editor);
    ASSERT_TRUE(dialog.Create(CAddKeyboard::IDD, &m_editor));
    dialog.DelayEdit().setText(QStringLiteral("5"));
    m_prompts->expectMessage(QStringLiteral("between 10 and 4294967"));
    dialog.OnOK();
    EXPECT_FALSE(dialog.IsEnded());
    EXPECT_EQ(g_AppIni.DelayTime, 10);
}

// Each case opens a new dialog with DelayTime set to 33. A new event shows that value, and an
// edited wait shows its own text, "1.000". Whatever is typed, the result is a plain delay: p2 and
// p3 are cleared, and p1 is clamped above at 4294967. Negative or non-numeric text gives 0 here,
// with no raise to 10. DelayTime follows the stored p1.
TEST_F(ItemDialogTest, AddDelayReturnsAPlainClampedDelay) {
    struct Case {
        MacroEvent in;
        const char* shown;
        const char* typed;
        MacroEvent out;
    };
    const Case cases[] = {
        {MacroEvent{0, 0, 0, 0}, "33", "5000000", MacroEvent{MACRO_EVENT_DELAY, 4294967, 0, 0}},
        {MacroEvent{0, 0, 0, 0}, "33", "-5", MacroEvent{MACRO_EVENT_DELAY, 0, 0, 0}},
        {MacroEvent{0, 0, 0, 0}, "33", "abc", MacroEvent{MACRO_EVENT_DELAY, 0, 0, 0}},
        {MacroEvent{MACRO_EVENT_DELAY, 37815000, 7, 0}, "1.000", "1200",
         MacroEvent{MACRO_EVENT_DELAY, 1200, 0, 0}},
        {MacroEvent{MACRO_EVENT_DELAY, 100, 0, 3}, "100", "100", MacroEvent{MACRO_EVENT_DELAY, 100, 0, 0}},
    };
    for (const Case& c : cases) {
        g_AppIni.DelayTime = 33;
        CAddDelay dialog(&m_editor);
        dialog.event = c.in;
        ASSERT_TRUE(dialog.Create(CAddDelay::IDD, &m_editor));
        EXPECT_EQ(dialog.DelayEdit().text(), QLatin1String(c.shown));
        dialog.DelayEdit().setText(QLatin1String(c.typed));
        dialog.OnOK();
        EXPECT_EQ(dialog.Result(), static_cast<int>(IDOK));
        EXPECT_EQ(dialog.event, c.out) << c.typed;
        EXPECT_EQ(g_AppIni.DelayTime, c.out.p1);
    }
}

// The dialog opens with the left button and the click action chosen. With the position included
// and absolute, the capture inserts an absolute move to the shown pointer position, a 20 ms gap,
// then down, 33 ms, up.
TEST_F(ItemDialogTest, AddMouseCaptureInsertsAnAbsoluteClick) {
    CAddMouse dialog(&m_editor);
    ASSERT_TRUE(dialog.Create(CAddMouse::IDD, &m_editor));
    EXPECT_EQ(dialog.ButtonCombo().currentIndex(), CAddMouse::ItemLeft);
    EXPECT_TRUE(dialog.Action(CAddMouse::IDC_CLICK).isChecked());
    dialog.Check(CAddMouse::IDC_INCLUDE_POSITION).setChecked(true);
    dialog.Check(CAddMouse::IDC_ABSOLUTE).setChecked(true);
    CAddMouse::ShowPointerPosition(640, 400);
    // The capture key reaches the dialog through the editor.
    CMacroEdit::OnRawKey(121, true);
    const std::uint32_t absolute = MOUSE_MOVE | MOUSE_ABSOLUTE;
    EXPECT_EQ(m_macro.events,
              (std::vector<MacroEvent>{MacroEvent::start(), mouse(640, 400, absolute), delay(20),
                                       mouse(0, 0, MOUSE_LEFTDOWN), delay(33), mouse(0, 0, MOUSE_LEFTUP)}));
    // The test expects both bits of mask 0x0180 to be set in RecOptions after a capture with both
    // boxes checked.
    EXPECT_EQ(g_AppIni.RecOptions & 0x0180, 0x0180);
}

// With the button disabled and the position relative, the first capture inserts the typed offsets
// 3 and 4. The second inserts the movement since the previous position: 130-100 = 30 and 90-100 =
// -10.
TEST_F(ItemDialogTest, AddMouseRelativeCaptureTakesTheMovementSinceTheLast) {
    CAddMouse dialog(&m_editor);
    ASSERT_TRUE(dialog.Create(CAddMouse::IDD, &m_editor));
    dialog.Check(CAddMouse::IDC_INCLUDE_POSITION).setChecked(true);
    dialog.Check(CAddMouse::IDC_ABSOLUTE).setChecked(false);
    dialog.ButtonCombo().setCurrentIndex(CAddMouse::ItemDisable);
    dialog.OnButtonChange();
    dialog.Field(CAddMouse::IDC_X).setText(QStringLiteral("3"));
    dialog.Field(CAddMouse::IDC_Y).setText(QStringLiteral("4"));
    CAddMouse::ShowPointerPosition(100, 100);
    CAddMouse::CapturePosition();
    CAddMouse::ShowPointerPosition(130, 90);
    CAddMouse::CapturePosition();
    EXPECT_EQ(m_macro.events, (std::vector<MacroEvent>{MacroEvent::start(), mouse(3, 4, MOUSE_MOVE),
                                                       mouse(30, -10, MOUSE_MOVE)}));
}

TEST_F(ItemDialogTest, AddMouseBuildsWheelAndButtonEvents) {
    struct Case {
        bool wheel;
        bool wheelUp;
        int item;
        UINT action;
        std::int32_t flags;
    };
    // The expected p3 values are pinned as the test gives them. The two wheel cases differ only in
    // their upper 16 bits.
    const Case cases[] = {{true, false, 0, 0, static_cast<std::int32_t>(0xFFEC0800)},
                          {true, true, 0, 0, 0x00140800},
                          {false, false, CAddMouse::ItemForward, CAddMouse::IDC_PRESS, 0x20080},
                          {false, false, CAddMouse::ItemBack, CAddMouse::IDC_RELEASE, 0x10100},
                          {false, false, CAddMouse::ItemRight, CAddMouse::IDC_CLICK, 0x0018}};
    // A fresh dialog per case, each first cleared of the wheel state it reopens with. The button
    // and action are then set, and for wheel cases the wheel and its direction are chosen last.
    // The built event keeps p1 and p2 at 0 because the position is excluded.
    for (const Case& c : cases) {
        CAddMouse dialog(&m_editor);
        ASSERT_TRUE(dialog.Create(CAddMouse::IDD, &m_editor));
        dialog.Check(CAddMouse::IDC_INCLUDE_POSITION).setChecked(false);
        // The dialog opens on the last event built: start from no wheel.
        dialog.Check(CAddMouse::IDC_WHEEL).setChecked(false);
        dialog.OnWheel();
        dialog.ButtonCombo().setCurrentIndex(c.item);
        dialog.OnButtonChange();
        if (c.action != 0)
            dialog.Action(c.action).click();
        if (c.wheel) {
            dialog.Check(CAddMouse::IDC_WHEEL).setChecked(true);
            dialog.OnWheel();
            dialog.WheelDirection(c.wheelUp).click();
        }
        dialog.OnOK();
        EXPECT_TRUE(dialog.IsEnded());
        EXPECT_EQ(dialog.event.p3, c.flags);
        EXPECT_EQ(dialog.event.p1, 0);
        EXPECT_EQ(dialog.event.p2, 0);
    }
}

// Without a position or a button there is nothing to build. OnOK leaves the dialog open, and a
// capture inserts nothing.
TEST_F(ItemDialogTest, AddMouseWithNothingChosenDoesNothing) {
    CAddMouse dialog(&m_editor);
    ASSERT_TRUE(dialog.Create(CAddMouse::IDD, &m_editor));
    dialog.Check(CAddMouse::IDC_INCLUDE_POSITION).setChecked(false);
    dialog.ButtonCombo().setCurrentIndex(CAddMouse::ItemDisable);
    dialog.OnButtonChange();
    dialog.OnOK();
    CAddMouse::CapturePosition();
    EXPECT_FALSE(dialog.IsEnded());
    EXPECT_EQ(m_macro.events.size(), 1u);
}

// An edited event puts the dialog in edit mode and reads its flags back into the button combo and
// the action radio. A bare wheel event checks the wheel direction that WheelDirection(false)
// returns.
TEST_F(ItemDialogTest, AddMouseOpensOnTheEditedEvent) {
    struct Case {
        std::int32_t flags;
        int item;
        UINT action;
    };
    const Case cases[] = {{0x10180, CAddMouse::ItemBack, CAddMouse::IDC_CLICK},
                          {0x30080, CAddMouse::ItemLeft, CAddMouse::IDC_PRESS},
                          {0x0010, CAddMouse::ItemRight, CAddMouse::IDC_RELEASE}};
    for (const Case& c : cases) {
        CAddMouse dialog(&m_editor);
        dialog.event = MacroEvent::mouse(5, 6, c.flags);
        ASSERT_TRUE(dialog.Create(CAddMouse::IDD, &m_editor));
        EXPECT_TRUE(dialog.editMode);
        EXPECT_EQ(dialog.ButtonCombo().currentIndex(), c.item) << c.flags;
        EXPECT_TRUE(dialog.Action(c.action).isChecked()) << c.flags;
    }
    CAddMouse wheel(&m_editor);
    wheel.event = MacroEvent::mouse(0, 0, static_cast<std::int32_t>(MOUSE_WHEEL));
    ASSERT_TRUE(wheel.Create(CAddMouse::IDD, &m_editor));
    EXPECT_TRUE(wheel.WheelDirection(false).isChecked());
}

// In edit mode a capture adds nothing to the macro. It only moves the edited event's position to
// the pointer, and OnOK keeps the event's other flags.
TEST_F(ItemDialogTest, AddMouseEditModeCaptureOnlyMovesThePosition) {
    CAddMouse dialog(&m_editor);
    dialog.event =
        MacroEvent::mouse(1, 2, static_cast<std::int32_t>(MOUSE_MOVE | MOUSE_ABSOLUTE | MOUSE_LEFTDOWN));
    ASSERT_TRUE(dialog.Create(CAddMouse::IDD, &m_editor));
    CAddMouse::ShowPointerPosition(70, 80);
    CAddMouse::CapturePosition();
    EXPECT_EQ(m_macro.events.size(), 1u);
    dialog.OnOK();
    EXPECT_EQ(dialog.event, mouse(70, 80, MOUSE_MOVE | MOUSE_ABSOLUTE | MOUSE_LEFTDOWN));
}

// A width of 0 and a negative height are not stored, so the game resolution keeps 1920 by 1080.
TEST_F(ItemDialogTest, GameResolutionThatIsNoScreenIsNotStored) {
    CAddMouse dialog(&m_editor);
    ASSERT_TRUE(dialog.Create(CAddMouse::IDD, &m_editor));
    dialog.Field(CAddMouse::IDC_GAME_WIDTH).setText(QStringLiteral("0"));
    dialog.Field(CAddMouse::IDC_GAME_HEIGHT).setText(QStringLiteral("-4"));
    dialog.OnOK();
    EXPECT_EQ(g_AppIni.GameWidth, 1920);
    EXPECT_EQ(g_AppIni.GameHeight, 1080);
}

} // namespace
