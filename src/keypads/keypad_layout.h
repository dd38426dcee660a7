#pragma once

#include "platform/win_types.h"

#include <optional>

// The keypad layout code kept in a key map's Layout byte. The firmware gives the values
// their meaning; the pages only store them and mark the button of the one in use.
enum KeypadLayout : BYTE {
    LAYOUT_TOLVARN = 0,
    LAYOUT_AZERTY = 1, // its button is hidden, so it only arrives from a device or a file
    LAYOUT_STANDARD = 2,
    LAYOUT_MODIFIED = 3, // the button captioned "AZERTY"
};

// The layout buttons 1121 to 1124 select the values 0 to 3.
inline constexpr UINT IDC_KEYPAD_LAYOUT_FIRST = 1121;
inline constexpr UINT IDC_KEYPAD_LAYOUT_LAST = 1124;

// The value a layout button selects; nullopt for any other control.
constexpr std::optional<BYTE> layoutOfButton(UINT controlId) {
    if (controlId < IDC_KEYPAD_LAYOUT_FIRST || controlId > IDC_KEYPAD_LAYOUT_LAST)
        return std::nullopt;
    return static_cast<BYTE>(controlId - IDC_KEYPAD_LAYOUT_FIRST);
}

// The button that shows a layout value; nullopt for a value without one, which marks no
// button.
constexpr std::optional<UINT> layoutButton(BYTE layout) {
    if (layout > LAYOUT_MODIFIED)
        return std::nullopt;
    return IDC_KEYPAD_LAYOUT_FIRST + layout;
}

static_assert(layoutOfButton(1124) == LAYOUT_MODIFIED && layoutButton(LAYOUT_STANDARD) == 1123u);
