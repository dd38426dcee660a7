#pragma once

#include "platform/win_types.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

// One step of a PC macro: four signed 32-bit words whose meaning depends on the type. The
// macro file keeps them unchanged, 16 bytes each, little-endian.

inline constexpr std::int32_t MACRO_EVENT_START = 0;
inline constexpr std::int32_t MACRO_EVENT_KEY = 1;
inline constexpr std::int32_t MACRO_EVENT_MOUSE = 2;
inline constexpr std::int32_t MACRO_EVENT_DELAY = 3;

// p2 of a key event (MacroKeyFlags).
inline constexpr std::int32_t MACRO_KEY_PRESS = 0x1;
inline constexpr std::int32_t MACRO_KEY_RELEASE = 0x2;
inline constexpr std::int32_t MACRO_KEY_PRESS_RELEASE = MACRO_KEY_PRESS | MACRO_KEY_RELEASE;

// p3 of a mouse event: the bits of the Windows mouse_event flags, plus MOUSE_PRESCALED. The
// high 16 bits carry the signed wheel delta (with MOUSE_WHEEL) or the extra button (with
// MOUSE_XDOWN / MOUSE_XUP: 1 BACK, 2 FORWARD).
inline constexpr std::uint32_t MOUSE_MOVE = 0x0001;
inline constexpr std::uint32_t MOUSE_LEFTDOWN = 0x0002;
inline constexpr std::uint32_t MOUSE_LEFTUP = 0x0004;
inline constexpr std::uint32_t MOUSE_RIGHTDOWN = 0x0008;
inline constexpr std::uint32_t MOUSE_RIGHTUP = 0x0010;
inline constexpr std::uint32_t MOUSE_MIDDLEDOWN = 0x0020;
inline constexpr std::uint32_t MOUSE_MIDDLEUP = 0x0040;
inline constexpr std::uint32_t MOUSE_XDOWN = 0x0080;
inline constexpr std::uint32_t MOUSE_XUP = 0x0100;
// x and y are already in the 0..65535 range of absolute mouse coordinates.
inline constexpr std::uint32_t MOUSE_PRESCALED = 0x0200;
inline constexpr std::uint32_t MOUSE_WHEEL = 0x0800;
inline constexpr std::uint32_t MOUSE_ABSOLUTE = 0x8000;
inline constexpr std::uint32_t MOUSE_XBUTTON_BACK = 1;
inline constexpr std::uint32_t MOUSE_XBUTTON_FORWARD = 2;

// The signed 16-bit value in the high half of a mouse event's flags.
constexpr std::int16_t mouseFlagsHigh(std::int32_t flags) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(flags) >> 16));
}
// Flags with value in the high half.
constexpr std::int32_t mouseFlagsWithHigh(std::uint32_t low, std::int32_t high) {
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(high) & 0xFFFFu) << 16 | (low & 0xFFFFu));
}

// p2 of a delay event, read as p2 & MACRO_DELAY_KIND_MASK.
inline constexpr std::int32_t MACRO_DELAY_KIND_MASK = 0xF1;
inline constexpr std::int32_t MACRO_DELAY_PLAIN = 0x00;
inline constexpr std::int32_t MACRO_DELAY_UNTIL = 0x01; // (p2 >> 1) & 3 says which parts of the time count
inline constexpr std::int32_t MACRO_DELAY_KEY = 0x10;   // p1: vk, bit 16 release, bit 20 with modifiers 17-19
// p3 of a plain delay: random spread in tenths, at most this.
inline constexpr std::int32_t MACRO_DELAY_SPREAD_MAX = 10;

inline constexpr std::size_t MACRO_EVENT_SIZE = 16;

struct MacroEvent {
    std::int32_t type = MACRO_EVENT_START;
    std::int32_t p1 = 0;
    std::int32_t p2 = 0;
    std::int32_t p3 = 0;

    // The 16-byte image: type, p1, p2, p3.
    std::array<BYTE, MACRO_EVENT_SIZE> encode() const;
    // Reads the first 16 bytes of image.
    static MacroEvent decode(std::span<const BYTE> image);

    static constexpr MacroEvent start() { return {}; }
    static constexpr MacroEvent key(std::int32_t code, std::int32_t flags) {
        return {MACRO_EVENT_KEY, code, flags, 0};
    }
    static constexpr MacroEvent mouse(std::int32_t x, std::int32_t y, std::int32_t flags) {
        return {MACRO_EVENT_MOUSE, x, y, flags};
    }
    static constexpr MacroEvent delay(std::int32_t ms) {
        return {MACRO_EVENT_DELAY, ms, MACRO_DELAY_PLAIN, 0};
    }

    friend bool operator==(const MacroEvent&, const MacroEvent&) = default;
};

static_assert(4 * sizeof(std::int32_t) == MACRO_EVENT_SIZE);

// A key as key events keep it: virtual key | make code << 8.
constexpr std::int32_t macroKeyCode(BYTE vk, BYTE scan) {
    return static_cast<std::int32_t>(vk) | static_cast<std::int32_t>(scan) << 8;
}
