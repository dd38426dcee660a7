#pragma once

#include "platform/raw_input.h"
#include "platform/win_types.h"

#include <cstdint>
#include <functional>

#include <QPoint>

// Raw keys and mouse records for the macro dialogs. The hub hands every record to the macro
// manager while one exists; the manager gives it to exactly one dialog: the first open one
// of the item dialogs, the editor and the recorder. Each dialog registers itself in its
// pointer below for as long as it exists. User-interface thread only.

// Commands the routing posts to the recorder.
inline constexpr UINT IDC_REC_KEY = 1100;
inline constexpr UINT IDC_REC_MOUSE = 1101;

// Button codes of mouse records; 1, 2, 4, 5 and 6 are the virtual keys of the buttons.
inline constexpr BYTE MACRO_BUTTON_NONE = 0;
inline constexpr BYTE MACRO_BUTTON_LEFT = 1;
inline constexpr BYTE MACRO_BUTTON_RIGHT = 2;
inline constexpr BYTE MACRO_BUTTON_MIDDLE = 4;
inline constexpr BYTE MACRO_BUTTON_X1 = 5;
inline constexpr BYTE MACRO_BUTTON_X2 = 6;
inline constexpr BYTE MACRO_BUTTON_WHEEL_FORWARD = 0x0A;
inline constexpr BYTE MACRO_BUTTON_WHEEL_BACK = 0x0B;

struct MacroRawButton {
    BYTE code = MACRO_BUTTON_NONE;
    bool down = false;
    friend bool operator==(const MacroRawButton&, const MacroRawButton&) = default;
};
// The first button bit of the record's flags decides; movement alone gives code 0, up.
MacroRawButton MacroRawButtonOf(std::uint16_t buttonFlags, std::uint16_t buttonData);

// What one record tells the recorder.
struct MacroRecInput {
    BYTE inputCode = 0; // virtual key or button code
    BYTE inputScan = 0; // make code of a key
    BYTE inputDown = 0;
    BYTE inputMoved = 0;
    std::uint16_t inputWheel = 0;
    std::int32_t inputX = 0; // pointer, from the left edge of the virtual screen
    std::int32_t inputY = 0;
    friend bool operator==(const MacroRecInput&, const MacroRecInput&) = default;
};

// The Add Keyboard dialog: the whole key record.
class MacroKeyItemInput {
public:
    virtual ~MacroKeyItemInput() = default;
    virtual void OnRawKeyboard(const RAWKEYBOARD& record) = 0;
};

// The Add Mouse dialog: the pointer position for its fields 1013 and 1014.
class MacroMouseItemInput {
public:
    virtual ~MacroMouseItemInput() = default;
    virtual void ShowPointerPosition(std::int32_t x, std::int32_t y) = 0;
};

// The macro editor: a key or button code going down or up.
class MacroEditInput {
public:
    virtual ~MacroEditInput() = default;
    virtual void OnRawKey(BYTE code, bool down) = 0;
};

// The macro recorder.
class MacroRecorderInput {
public:
    virtual ~MacroRecorderInput() = default;
    // The input fields, set from every record the recorder takes.
    virtual MacroRecInput& RecInput() = 0;
    virtual bool IsRecording() const = 0;
    // Its START/STOP button (control 1037) lies at the screen point.
    virtual bool IsStartStopButtonAt(QPoint screen) const = 0;
    // Queues IDC_REC_KEY or IDC_REC_MOUSE with the record's values: each command records
    // the values of its own record, however many records follow before it runs.
    virtual void PostRecCommand(UINT id, const MacroRecInput& values) = 0;
};

// The recording-status window shown while the recorder records.
class MacroRecStatusInput {
public:
    virtual ~MacroRecStatusInput() = default;
    // Its STOP button (control 3) lies at the screen point.
    virtual bool IsStopButtonAt(QPoint screen) const = 0;
};

extern MacroKeyItemInput* g_pMacroKeyItemInput;
extern MacroMouseItemInput* g_pMacroMouseItemInput;
extern MacroEditInput* g_pMacroEditInput;
extern MacroRecorderInput* g_pMacroRecorderInput;
extern MacroRecStatusInput* g_pMacroRecStatusInput;

// Where the pointer is: its screen position and the left edge of the virtual screen.
struct MacroPointer {
    std::function<QPoint()> cursorPos;
    std::function<int()> virtualScreenLeft;
};
// The desktop's pointer, or the one a test installs (an empty one restores the desktop's).
void SetMacroPointer(MacroPointer pointer);

void RouteMacroRawKeyboard(const RAWKEYBOARD& record);
void RouteMacroRawMouse(const RAWMOUSE& record);
