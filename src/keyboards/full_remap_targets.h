#pragma once

#include "keyentry/remap_target.h"

#include <array>
#include <cstddef>
#include <string_view>

// What a keyboard record's target means beyond the keys of the key picker: mouse buttons,
// the multimedia functions, the calculator and the device macros.

inline constexpr std::size_t MOUSE_TARGET_BYTE = 0;
inline constexpr BYTE MOUSE_LEFT_MASK = 0x04;
inline constexpr BYTE MOUSE_MIDDLE_MASK = 0x08;
inline constexpr BYTE MOUSE_RIGHT_MASK = 0x10;

// A function target has this bit together with bit 0x01 of one of bytes 2 to 9.
inline constexpr std::size_t FUNCTION_TARGET_BYTE = 11;
inline constexpr BYTE FUNCTION_TARGET_MASK = 0x40;
inline constexpr BYTE FUNCTION_BIT = 0x01;

// Byte 16: device macros 1 to 6 in masks 0x01 to 0x20, the calculator, macro stop.
inline constexpr std::size_t MACRO_TARGET_BYTE = 16;
inline constexpr std::size_t TARGET_MACRO_COUNT = 6;
inline constexpr BYTE CALCULATOR_MASK = 0x40;
inline constexpr BYTE MACRO_STOP_MASK = 0x80;

inline constexpr UINT CALCULATOR_OVERLAY_PNG = 272;
inline constexpr UINT CALCULATOR_TOOLTIP_STRING = 237;

struct RemapFunction {
    std::size_t targetByte = 0; // with FUNCTION_BIT
    std::string_view caption;
    UINT overlayPng = 0;
    UINT toolTipString = 0; // string table id
};

// In target-byte order, 2 to 9.
inline constexpr std::array<RemapFunction, 8> RemapFunctions{{
    {2, "Web", 258, 226},
    {3, "Search", 255, 227},
    {4, "E-Mail", 252, 228},
    {5, "Desk", 251, 229},
    {6, "Media", 253, 230},
    {7, "Vol-", 256, 231},
    {8, "Mute", 254, 232},
    {9, "Vol+", 257, 233},
}};

struct RemapMouseButton {
    BYTE mask = 0; // in MOUSE_TARGET_BYTE
    std::string_view caption;
    UINT toolTipString = 0;
};

inline constexpr std::array<RemapMouseButton, 3> RemapMouseButtons{{
    {MOUSE_LEFT_MASK, "M-L", 223},
    {MOUSE_MIDDLE_MASK, "M-M", 224},
    {MOUSE_RIGHT_MASK, "M-R", 225},
}};

constexpr bool HasTargetBit(const RemapTarget& target, std::size_t byte, BYTE mask) {
    return (target[byte] & mask) != 0;
}

constexpr bool IsFunctionTarget(const RemapTarget& target) {
    return HasTargetBit(target, FUNCTION_TARGET_BYTE, FUNCTION_TARGET_MASK);
}
