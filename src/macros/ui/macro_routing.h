#pragma once

#include "platform/raw_input.h"
#include "platform/win_types.h"

#include <cstdint>

// Raw keys and mouse records for the macro dialogs. The hub hands every record to the macro
// manager while one exists; the manager gives it to exactly one dialog: the first open one
// of Add Keyboard / Add Mouse, the editor and the recorder (g_pAddKeyboard, g_pAddMouse,
// g_pMacroEdit, g_pMacroRec). User-interface thread only.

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

void RouteMacroRawKeyboard(const RAWKEYBOARD& record);
void RouteMacroRawMouse(const RAWMOUSE& record);
