// The routing hands each raw record to the first open macro dialog, the real ones.

#include "controls/ui/gdip_button.h"
#include "macro_test_support.h"
#include "macros/ui/add_keyboard.h"
#include "macros/ui/add_mouse.h"
#include "macros/ui/macro_edit.h"
#include "macros/ui/macro_edit_look.h"
#include "macros/ui/macro_rec.h"
#include "macros/ui/macro_routing.h"
#include "macros/ui/rec_status.h"
#include "support/scripted_prompts.h"

#include <algorithm>
#include <optional>

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <gtest/gtest.h>

using namespace macrotest;

namespace {

// The combined key codes put the scan code in the high byte and the virtual key in the low byte,
// so A is 0x1E << 8 | 0x41 = 0x1E41 and B is 0x30 << 8 | 0x42 = 0x3042.
constexpr std::uint16_t kVkA = 0x41;
constexpr std::uint16_t kScanA = 0x1E;
constexpr std::uint16_t kVkB = 0x42;
constexpr std::uint16_t kScanB = 0x30;
constexpr std::uint16_t kVkF10 = 121; // position capture
constexpr std::uint16_t kVkF11 = 122; // recorder's hot key
constexpr int kKeyA = 0x1E41;
constexpr int kKeyB = 0x3042;

// Builds a raw keyboard record: key-up and system key-up messages get the break flag, every other
// message the make flag, and the scan code defaults to that of A.
RAWKEYBOARD key(std::uint16_t vk, std::uint32_t message, std::uint16_t make = kScanA) {
    RAWKEYBOARD record;
    record.VKey = vk;
    record.Message = message;
    record.MakeCode = make;
    record.Flags = message == WM_KEYUP || message == WM_SYSKEYUP ? RI_KEY_BREAK : RI_KEY_MAKE;
    return record;
}

// Builds a raw mouse record from button flags, wheel data and relative motion; the fields it
// leaves out are the ones the tests here do not read, except ulExtraInformation, which one test
// sets itself.
RAWMOUSE mouseRecord(std::uint16_t flags, std::uint16_t data = 0, std::int32_t dx = 0, std::int32_t dy = 0) {
    RAWMOUSE record;
    record.usButtonFlags = flags;
    record.usButtonData = data;
    record.lLastX = dx;
    record.lLastY = dy;
    return record;
}

// A recorder that records keys and buttons (no positions) behind an editor, with the
// pointer on a desktop whose virtual screen begins left of the primary monitor.
class MacroRouting : public testing::Test {
protected:
    // Settings are reset and then applied through Exchange(true) before anything is created. The
    // pointer source reads this fixture's pointer and virtualLeft members, so a test moves the
    // pointer by plain assignment. The recorder gets its macro before Create.
    void SetUp() override {
        resetMacroSettings();
        g_AppIni.RecOptions = RECOPT_KEYS | RECOPT_BUTTONS | RECOPT_WHEEL;
        g_AppIni.Exchange(true);
        SetMacroPointer({[this] { return pointer; }, [this] { return virtualLeft; }});
        m_recorder.macro = &m_recorded;
        ASSERT_TRUE(m_recorder.Create(CMacroRec::IDD, nullptr));
    }
    // Stops any recording a test left running and clears the pointer source, whose callbacks
    // capture this fixture and must not outlive it.
    void TearDown() override {
        m_recorder.SetRecording(false);
        SetMacroPointer({});
    }

    // The editor sits in an optional so a test can destroy it with reset() and leave the recorder
    // as the first open dialog.
    CMacroEdit& openEditor() {
        m_editor.emplace();
        m_editor->macro = &m_edited;
        EXPECT_TRUE(m_editor->Create(CMacroEdit::IDD, nullptr));
        return *m_editor;
    }
    // Records as the hub hands them over, then the recorder's queued commands.
    static void route(std::initializer_list<RAWKEYBOARD> keys) {
        for (const RAWKEYBOARD& record : keys)
            RouteMacroRawKeyboard(record);
        // Runs the commands the dialogs queued while handling the records, so the checks after a
        // route see their effect.
        QApplication::processEvents();
    }
    static void route(const RAWMOUSE& record) {
        RouteMacroRawMouse(record);
        QApplication::processEvents();
    }
    std::vector<MacroEvent> recorded() const {
        // Drops the first event of the recorded macro, so the comparisons see only what the routed
        // records added.
        return std::vector<MacroEvent>(m_recorded.events.begin() + 1, m_recorded.events.end());
    }

    testsupport::ScopedScriptedPrompts m_prompts;
    // The dialogs report x against the virtual screen's left edge: 100 - (-1280) = 1380, while y
    // stays -20.
    QPoint pointer{100, -20};
    int virtualLeft = -1280;
    CMacro m_recorded;
    CMacro m_edited;
    CMacroRec m_recorder;
    std::optional<CMacroEdit> m_editor;
};

// Raw button flags and wheel data, with the button code and down state the decoder should return
// for them.
struct ButtonCase {
    std::uint16_t flags;
    std::uint16_t data;
    MacroRawButton expected;
};

class ButtonCodes : public testing::TestWithParam<ButtonCase> {};

// When several flags are set, the lowest one decides: left up together with right down reads as
// button 1 released.
TEST_P(ButtonCodes, FirstBitDecides) {
    EXPECT_EQ(MacroRawButtonOf(GetParam().flags, GetParam().data), GetParam().expected);
}

// Left, right, middle, fourth and fifth buttons map to 1, 2, 4, 5 and 6. A wheel with positive
// data is 0x0A, and negative or zero data is 0x0B. No flags give 0, not down.
INSTANTIATE_TEST_SUITE_P(
    Flags, ButtonCodes,
    testing::Values(ButtonCase{RI_MOUSE_LEFT_BUTTON_DOWN, 0, {1, true}},
                    ButtonCase{RI_MOUSE_LEFT_BUTTON_UP | RI_MOUSE_RIGHT_BUTTON_DOWN, 0, {1, false}},
                    ButtonCase{RI_MOUSE_RIGHT_BUTTON_UP, 0, {2, false}},
                    ButtonCase{RI_MOUSE_MIDDLE_BUTTON_DOWN, 0, {4, true}},
                    ButtonCase{RI_MOUSE_BUTTON_4_UP, 0, {5, false}},
                    ButtonCase{RI_MOUSE_BUTTON_5_DOWN, 0, {6, true}},
                    ButtonCase{RI_MOUSE_WHEEL, 120, {0x0A, true}},
                    ButtonCase{RI_MOUSE_WHEEL, static_cast<std::uint16_t>(-120), {0x0B, true}},
                    ButtonCase{RI_MOUSE_WHEEL, 0, {0x0B, true}}, ButtonCase{0, 0, {0, false}}));

// The recorder records throughout, yet the editor and the dialogs opened over it take every record
// until the editor is destroyed.
TEST_F(MacroRouting, EachRecordReachesTheFirstOpenDialogOnly) {
    m_recorder.SetRecording(true);
    CMacroEdit& editor = openEditor();
    const auto holds = [this](const MacroEvent& event) {
        return std::find(m_edited.events.begin(), m_edited.events.end(), event) != m_edited.events.end();
    };
    {
        CAddKeyboard keyboard(&editor);
        ASSERT_TRUE(keyboard.Create(CAddKeyboard::IDD, &editor));
        // The key dialog takes A down and up, and the edited macro gains each of them followed by
        // a 33 ms delay.
        route({key(kVkA, WM_KEYDOWN), key(kVkA, WM_KEYUP)});
        EXPECT_EQ(m_edited.events, (std::vector<MacroEvent>{MacroEvent::start(), macrotest::key(kKeyA, 1),
                                                            delay(33), macrotest::key(kKeyA, 2), delay(33)}));
        // Mouse records pass the key dialog (to the editor, which has no use for a click).
        route(mouseRecord(RI_MOUSE_LEFT_BUTTON_DOWN));
        EXPECT_EQ(m_edited.events.size(), 5u);
    }
    {
        CAddMouse mouseDialog(&editor);
        ASSERT_TRUE(mouseDialog.Create(CAddMouse::IDD, &editor));
        mouseDialog.Check(CAddMouse::IDC_INCLUDE_POSITION).setChecked(true);
        mouseDialog.Check(CAddMouse::IDC_ABSOLUTE).setChecked(true);
        route(mouseRecord(0, 0, 3, 4)); // movement alone updates the live position
        // The pointer source still says (100, -20), so the live fields show 1380 and -20 whatever
        // relative motion the record carried.
        EXPECT_EQ(mouseDialog.Field(CAddMouse::IDC_LIVE_X).text(), QStringLiteral("1380"));
        EXPECT_EQ(mouseDialog.Field(CAddMouse::IDC_LIVE_Y).text(), QStringLiteral("-20"));
        // Keys pass it and reach the editor, whose capture key hands the position to it.
        route({key(kVkF10, WM_KEYDOWN, 0x44)});
        EXPECT_TRUE(holds(mouse(1380, -20, MOUSE_MOVE | MOUSE_ABSOLUTE)));
    }
    // With the mouse dialog gone, neither the capture key's release nor a click adds anything to
    // the edited macro.
    const std::size_t before = m_edited.events.size();
    route({key(kVkF10, WM_KEYUP, 0x44)});
    route(mouseRecord(RI_MOUSE_LEFT_BUTTON_DOWN));
    EXPECT_EQ(m_edited.events.size(), before);
    // After the pointer moves to (300, 40), one F10 press adds exactly one absolute move at 300 +
    // 1280 = 1580, 40.
    pointer = {300, 40};
    route({key(kVkF10, WM_KEYDOWN, 0x44)});
    EXPECT_EQ(m_edited.events.size(), before + 1);
    EXPECT_TRUE(holds(mouse(1580, 40, MOUSE_MOVE | MOUSE_ABSOLUTE)));

    // Behind all of them the recorder, recording all along, got nothing.
    EXPECT_TRUE(recorded().empty());
    m_editor.reset();
    // Once the editor is destroyed, the recorder is first and records B down.
    route({key(kVkB, WM_KEYDOWN, kScanB)});
    EXPECT_EQ(recorded(), std::vector<MacroEvent>{macrotest::key(kKeyB, 1)});
}

TEST_F(MacroRouting, TheRecorderGetsEveryKeyButMouseRecordsOnlyWhileRecording) {
    // While idle, a right button record with motion only updates the recorder's input: right
    // button, moved, at 1380, -20.
    route(mouseRecord(RI_MOUSE_RIGHT_BUTTON_DOWN, 0, 2, 0));
    // Not recording: the input follows the mouse, nothing is recorded.
    const RecInput followed = m_recorder.Input();
    EXPECT_EQ(followed.code, MACRO_BUTTON_RIGHT);
    EXPECT_EQ(followed.moved, 1);
    EXPECT_EQ(followed.x, 1380);
    EXPECT_EQ(followed.y, -20);
    EXPECT_TRUE(recorded().empty());

    // Keys arrive while idle: the hot key starts the recording.
    route({key(kVkF11, WM_KEYDOWN, 0x57), key(kVkF11, WM_KEYUP, 0x57)});
    ASSERT_TRUE(m_recorder.IsRecording());
    // Two keys before either command runs keep their own values.
    route({key(kVkA, WM_KEYDOWN, kScanA), key(kVkB, WM_KEYDOWN, kScanB)});
    route(mouseRecord(RI_MOUSE_LEFT_BUTTON_DOWN));
    // The wheel data 0xFF88 is -120, and it is kept in the high 16 bits of the recorded mouse
    // flags.
    route(mouseRecord(RI_MOUSE_WHEEL, 0xFF88));
    RAWMOUSE injected = mouseRecord(RI_MOUSE_LEFT_BUTTON_UP);
    injected.ulExtraInformation = kInjectedInputMark; // the program's own input
    // A record carrying the injected-input mark is dropped, so the left release never appears in
    // the expectations.
    route(injected);
    // The system key-up of B is recorded as a key release like an ordinary key-up. The F11 press
    // stops the recording and is not recorded itself.
    route({key(kVkB, WM_SYSKEYUP, kScanB), key(kVkA, WM_KEYUP, kScanA), key(kVkF11, WM_KEYDOWN, 0x57)});
    EXPECT_FALSE(m_recorder.IsRecording());

    EXPECT_EQ(recorded(),
              (std::vector<MacroEvent>{macrotest::key(kKeyA, 1), macrotest::key(kKeyB, 1),
                                       mouse(0, 0, MOUSE_LEFTDOWN), mouse(0, 0, 0xFF88u << 16 | MOUSE_WHEEL),
                                       macrotest::key(kKeyB, 2), macrotest::key(kKeyA, 2)}));
}

TEST_F(MacroRouting, ClicksOnTheStopButtonsAreNotRecorded) {
    m_recorder.SetRecording(true);
    ASSERT_NE(g_pRecStatus, nullptr);
    CGdipButton& stop = g_pRecStatus->StopButton();
    // Puts the pointer on the centre of the status window's stop button in global coordinates, so
    // the press and the release both land on it.
    pointer = stop.mapToGlobal(stop.rect().center());
    route(mouseRecord(RI_MOUSE_LEFT_BUTTON_DOWN));
    route(mouseRecord(RI_MOUSE_LEFT_BUTTON_UP));
    EXPECT_TRUE(recorded().empty());

    // The recorder in view during a recording: its START/STOP button is not recorded either.
    m_recorder.show();
    CGdipButton& startStop = *m_recorder.Button(CMacroRec::IDC_START_STOP);
    pointer = startStop.mapToGlobal(startStop.rect().center());
    route(mouseRecord(RI_MOUSE_LEFT_BUTTON_DOWN));
    EXPECT_TRUE(recorded().empty());

    // A click on the event list is recorded; with positions off, the event carries only the
    // left-down flag at 0, 0.
    pointer = m_recorder.EventList().mapToGlobal(m_recorder.EventList().rect().center());
    route(mouseRecord(RI_MOUSE_LEFT_BUTTON_DOWN));
    EXPECT_EQ(recorded(), std::vector<MacroEvent>{mouse(0, 0, MOUSE_LEFTDOWN)});
}

} // namespace
