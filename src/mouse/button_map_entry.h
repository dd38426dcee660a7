#pragma once

#include "platform/win_types.h"

#include <array>
#include <cstddef>
#include <span>

// The function record of one mouse button inside a settings record.

inline constexpr std::size_t BUTTON_MAP_ENTRY_SIZE = 8;
inline constexpr std::size_t BUTTON_PARAMETER_SIZE = 6;
static_assert(2 + BUTTON_PARAMETER_SIZE == BUTTON_MAP_ENTRY_SIZE);

// Flag bits of byte 0; bits 2 to 7 are carried as they are.
inline constexpr BYTE BME_CUSTOM = 0x01; // a function is assigned; clear: the built-in function
inline constexpr BYTE BME_CHECK = 0x02;  // the button's check option

// Function codes of byte 1.
enum ButtonFunction : BYTE {
    BF_DISABLE = 0,
    BF_KEYBOARD = 1,
    BF_VOLUME_UP = 2,
    BF_VOLUME_DOWN = 3,
    BF_MUTE = 4,
    BF_PREV = 5,
    BF_NEXT = 6,
    BF_PAUSE = 7,
    BF_CALCULATOR = 8,
    BF_INSTANT_DPI = 9,
    BF_DPI_CYCLE = 10,
    BF_LEFT = 11,
    BF_RIGHT = 12,
    BF_MIDDLE = 13,
    BF_FORWARD = 14,
    BF_BACK = 15,
    BF_DPI_UP = 16,
    BF_DPI_DOWN = 17,
    BF_SCROLL_UP = 18,
    BF_SCROLL_DOWN = 19,
    BF_PROFILE_CYCLE = 20,
    BF_MACRO = 21,
    BF_PROFILE_CYCLE2 = 22,
    BF_MACRO_STOP = 23,
};
inline constexpr std::size_t BUTTON_FUNCTION_COUNT = 24;

// The order of the nine entries in a record.
enum MouseButtonSlot : int {
    MB_LEFT = 0,
    MB_RIGHT = 1,
    MB_MIDDLE = 2,
    MB_FORWARD = 3,
    MB_BACK = 4,
    MB_DPI_UP = 5,
    MB_DPI_DOWN = 6,
    MB_SCROLL_UP = 7,
    MB_SCROLL_DOWN = 8,
};
inline constexpr std::size_t MOUSE_BUTTON_COUNT = 9;

struct ButtonMapEntry {
    BYTE flags = 0;
    BYTE function = 0;
    // BF_KEYBOARD: modifier bits, then five key usages; BF_INSTANT_DPI: a 16-bit DPI in the
    // first two bytes; BF_MACRO: the device macro index in the first byte.
    std::array<BYTE, BUTTON_PARAMETER_SIZE> parameter{};

    bool isCustom() const { return (flags & BME_CUSTOM) != 0; }

    std::array<BYTE, BUTTON_MAP_ENTRY_SIZE> encode() const;
    static ButtonMapEntry decode(std::span<const BYTE, BUTTON_MAP_ENTRY_SIZE> bytes);

    friend bool operator==(const ButtonMapEntry&, const ButtonMapEntry&) = default;
};
