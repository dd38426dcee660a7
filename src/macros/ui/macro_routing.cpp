/*
 * Sends each raw keyboard and mouse record to exactly one macro dialog, checking Add Keyboard or
 * Add Mouse first, then the editor, then the recorder. It also turns raw mouse button flags into
 * the macro button codes. Keyboard records reach the recorder even when it is not recording, so
 * its own hot key can start a recording. Mouse records always update the recorder's current input,
 * but are queued as recorded events only while a recording runs and the pointer is away from the
 * stop buttons.
 */
#include "macros/ui/macro_routing.h"

#include "macros/ui/add_keyboard.h"
#include "macros/ui/add_mouse.h"
#include "macros/ui/macro_edit.h"
#include "macros/ui/macro_edit_look.h"
#include "macros/ui/macro_rec.h"

namespace {

struct ButtonBit {
    std::uint16_t flag;
    BYTE code;
    bool down;
};
// Order matters: MacroRawButtonOf returns the first entry whose bit is set, so a record carrying
// both left-down and right-up reports left, down.
constexpr ButtonBit kButtonBits[] = {
    {RI_MOUSE_LEFT_BUTTON_DOWN, MACRO_BUTTON_LEFT, true},
    {RI_MOUSE_LEFT_BUTTON_UP, MACRO_BUTTON_LEFT, false},
    {RI_MOUSE_RIGHT_BUTTON_DOWN, MACRO_BUTTON_RIGHT, true},
    {RI_MOUSE_RIGHT_BUTTON_UP, MACRO_BUTTON_RIGHT, false},
    {RI_MOUSE_MIDDLE_BUTTON_DOWN, MACRO_BUTTON_MIDDLE, true},
    {RI_MOUSE_MIDDLE_BUTTON_UP, MACRO_BUTTON_MIDDLE, false},
    {RI_MOUSE_BUTTON_4_DOWN, MACRO_BUTTON_X1, true},
    {RI_MOUSE_BUTTON_4_UP, MACRO_BUTTON_X1, false},
    {RI_MOUSE_BUTTON_5_DOWN, MACRO_BUTTON_X2, true},
    {RI_MOUSE_BUTTON_5_UP, MACRO_BUTTON_X2, false},
};

} // namespace

// Button bits win over the wheel bit. Wheel data is read as signed, so +120 gives WHEEL_FORWARD
// while 0 or -120 gives WHEEL_BACK, and a wheel turn is always reported as down.
MacroRawButton MacroRawButtonOf(std::uint16_t buttonFlags, std::uint16_t buttonData) {
    for (const ButtonBit& bit : kButtonBits)
        if ((buttonFlags & bit.flag) != 0)
            return {bit.code, bit.down};
    if ((buttonFlags & RI_MOUSE_WHEEL) != 0)
        return {static_cast<std::int16_t>(buttonData) > 0 ? MACRO_BUTTON_WHEEL_FORWARD
                                                          : MACRO_BUTTON_WHEEL_BACK,
                true};
    return {};
}

void RouteMacroRawKeyboard(const RAWKEYBOARD& record) {
    // Add Keyboard takes the whole raw record; the editor and the recorder use only the decoded
    // bytes.
    const RawKeyBytes key = rawKeyBytes(record);
    if (g_pAddKeyboard != nullptr) {
        g_pAddKeyboard->OnRawKeyboard(record);
        return;
    }
    if (g_pMacroEdit != nullptr) {
        CMacroEdit::OnRawKey(key.virtualKey, key.down != 0);
        return;
    }
    if (g_pMacroRec == nullptr)
        return;
    // Starts from the recorder's current input so its other values stay as they were; only the
    // key's code, make code and down flag change.
    RecInput input = g_pMacroRec->Input();
    input.code = key.virtualKey;
    input.scan = key.makeCode;
    input.down = key.down;
    // Every key goes to the recorder: it starts and stops on its own hot key.
    g_pMacroRec->PostRecKey(input);
}

void RouteMacroRawMouse(const RAWMOUSE& record) {
    // Records carrying the injected-input mark are dropped before any dialog sees them.
    if ((record.ulExtraInformation & kInjectedInputMark) != 0)
        return;
    const QPoint pointer = MacroPointerPosition();
    const MacroRawButton button = MacroRawButtonOf(record.usButtonFlags, record.usButtonData);

    // Add Mouse only follows the pointer. The editor gets the button code as if it were a key, so
    // pure movement arrives there as code 0, up.
    if (g_pAddMouse != nullptr) {
        CAddMouse::ShowPointerPosition(pointer.x(), pointer.y());
        return;
    }
    if (g_pMacroEdit != nullptr) {
        CMacroEdit::OnRawKey(button.code, button.down);
        return;
    }
    if (g_pMacroRec == nullptr)
        return;
    RecInput input;
    input.moved = record.lLastX != 0 || record.lLastY != 0 ? 1 : 0;
    input.code = button.code;
    // The scan byte is left as the last keyboard record set it.
    input.scan = g_pMacroRec->Input().scan;
    input.down = button.down ? 1 : 0;
    // The raw button data is copied for every record, not only for wheel turns.
    input.wheel = record.usButtonData;
    input.x = pointer.x();
    input.y = pointer.y();
    // Not recording, the recorder still follows the mouse.
    g_pMacroRec->SetInput(input);
    if (!g_pMacroRec->IsRecording())
        return;
    // A click on the buttons that stop the recording is not recorded.
    if (g_pMacroRec->IsOverRecordButtons(MacroCursorPosition()))
        return;
    g_pMacroRec->PostRecMouse(input);
}
