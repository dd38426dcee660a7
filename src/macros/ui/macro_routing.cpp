#include "macros/ui/macro_routing.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

MacroKeyItemInput* g_pMacroKeyItemInput = nullptr;
MacroMouseItemInput* g_pMacroMouseItemInput = nullptr;
MacroEditInput* g_pMacroEditInput = nullptr;
MacroRecorderInput* g_pMacroRecorderInput = nullptr;
MacroRecStatusInput* g_pMacroRecStatusInput = nullptr;

namespace {

MacroPointer desktopPointer() {
    MacroPointer pointer;
    pointer.cursorPos = [] { return QCursor::pos(); };
    pointer.virtualScreenLeft = [] {
        const QScreen* screen = QGuiApplication::primaryScreen();
        return screen != nullptr ? screen->virtualGeometry().left() : 0;
    };
    return pointer;
}

MacroPointer& currentPointer() {
    static MacroPointer pointer = desktopPointer();
    return pointer;
}

struct ButtonBit {
    std::uint16_t flag;
    BYTE code;
    bool down;
};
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

void SetMacroPointer(MacroPointer pointer) {
    currentPointer() = pointer.cursorPos && pointer.virtualScreenLeft ? std::move(pointer) : desktopPointer();
}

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
    const RawKeyBytes key = rawKeyBytes(record);
    if (g_pMacroKeyItemInput != nullptr) {
        g_pMacroKeyItemInput->OnRawKeyboard(record);
        return;
    }
    if (g_pMacroEditInput != nullptr) {
        g_pMacroEditInput->OnRawKey(key.virtualKey, key.down != 0);
        return;
    }
    if (g_pMacroRecorderInput != nullptr) {
        MacroRecInput& input = g_pMacroRecorderInput->RecInput();
        input.inputCode = key.virtualKey;
        input.inputScan = key.makeCode;
        input.inputDown = key.down;
        // Every key goes to the recorder: it starts and stops on its own hot key.
        g_pMacroRecorderInput->PostRecCommand(IDC_REC_KEY, input);
    }
}

void RouteMacroRawMouse(const RAWMOUSE& record) {
    if ((record.ulExtraInformation & kInjectedInputMark) != 0)
        return;
    const MacroPointer& pointer = currentPointer();
    const QPoint screen = pointer.cursorPos();
    const std::int32_t x = screen.x() - pointer.virtualScreenLeft();
    const std::int32_t y = screen.y();
    const MacroRawButton button = MacroRawButtonOf(record.usButtonFlags, record.usButtonData);

    if (g_pMacroMouseItemInput != nullptr) {
        g_pMacroMouseItemInput->ShowPointerPosition(x, y);
        return;
    }
    if (g_pMacroEditInput != nullptr) {
        g_pMacroEditInput->OnRawKey(button.code, button.down);
        return;
    }
    if (g_pMacroRecorderInput == nullptr)
        return;
    MacroRecInput& input = g_pMacroRecorderInput->RecInput();
    input.inputMoved = record.lLastX != 0 || record.lLastY != 0 ? 1 : 0;
    input.inputCode = button.code;
    input.inputDown = button.down ? 1 : 0;
    input.inputWheel = record.usButtonData;
    input.inputX = x;
    input.inputY = y;
    if (!g_pMacroRecorderInput->IsRecording())
        return;
    // A click on the buttons that stop the recording is not recorded.
    const QPoint now = pointer.cursorPos();
    if (g_pMacroRecorderInput->IsStartStopButtonAt(now))
        return;
    if (g_pMacroRecStatusInput != nullptr && g_pMacroRecStatusInput->IsStopButtonAt(now))
        return;
    g_pMacroRecorderInput->PostRecCommand(IDC_REC_MOUSE, input);
}
