#pragma once

#include <cstdint>

// The raw keyboard and mouse records that the windows of the program are handed, with
// the field names and values of the Windows raw-input records they stand for.

// Window messages carried in RAWKEYBOARD::Message.
inline constexpr std::uint32_t WM_KEYDOWN = 0x0100;
inline constexpr std::uint32_t WM_KEYUP = 0x0101;
inline constexpr std::uint32_t WM_SYSKEYDOWN = 0x0104;
inline constexpr std::uint32_t WM_SYSKEYUP = 0x0105;

// RAWKEYBOARD::Flags.
inline constexpr std::uint16_t RI_KEY_MAKE = 0x0;
inline constexpr std::uint16_t RI_KEY_BREAK = 0x1;
inline constexpr std::uint16_t RI_KEY_E0 = 0x2;
inline constexpr std::uint16_t RI_KEY_E1 = 0x4;

// VKey of a record that stands for no key of its own.
inline constexpr std::uint16_t kRawFakeVirtualKey = 0xFF;

struct RAWKEYBOARD {
    std::uint16_t MakeCode = 0; // PC set-1 scan code without its prefix
    std::uint16_t Flags = 0;
    std::uint16_t Reserved = 0;
    std::uint16_t VKey = 0;
    std::uint32_t Message = 0;
    std::uint32_t ExtraInformation = 0;
};

// RAWMOUSE::usButtonFlags.
inline constexpr std::uint16_t RI_MOUSE_LEFT_BUTTON_DOWN = 0x0001;
inline constexpr std::uint16_t RI_MOUSE_LEFT_BUTTON_UP = 0x0002;
inline constexpr std::uint16_t RI_MOUSE_RIGHT_BUTTON_DOWN = 0x0004;
inline constexpr std::uint16_t RI_MOUSE_RIGHT_BUTTON_UP = 0x0008;
inline constexpr std::uint16_t RI_MOUSE_MIDDLE_BUTTON_DOWN = 0x0010;
inline constexpr std::uint16_t RI_MOUSE_MIDDLE_BUTTON_UP = 0x0020;
inline constexpr std::uint16_t RI_MOUSE_BUTTON_4_DOWN = 0x0040; // X1
inline constexpr std::uint16_t RI_MOUSE_BUTTON_4_UP = 0x0080;
inline constexpr std::uint16_t RI_MOUSE_BUTTON_5_DOWN = 0x0100; // X2
inline constexpr std::uint16_t RI_MOUSE_BUTTON_5_UP = 0x0200;
inline constexpr std::uint16_t RI_MOUSE_WHEEL = 0x0400;
inline constexpr std::uint16_t RI_MOUSE_HWHEEL = 0x0800;

// RAWMOUSE::usFlags.
inline constexpr std::uint16_t MOUSE_MOVE_RELATIVE = 0x0;
inline constexpr std::uint16_t MOUSE_MOVE_ABSOLUTE = 0x1;

// ulExtraInformation of input that the program injects itself.
inline constexpr std::uint32_t kInjectedInputMark = 0x10000;

struct RAWMOUSE {
    std::uint16_t usFlags = 0;
    std::uint16_t usButtonFlags = 0;
    std::uint16_t usButtonData = 0; // wheel delta (signed, 120 per notch) with RI_MOUSE_WHEEL
    std::uint32_t ulRawButtons = 0;
    std::int32_t lLastX = 0;
    std::int32_t lLastY = 0;
    std::uint32_t ulExtraInformation = 0;
};

// The three bytes that the key pages take from a record: the virtual key of a key
// message (0 for any other message), whether it is a press, and the make code.
struct RawKeyBytes {
    std::uint8_t virtualKey = 0;
    std::uint8_t down = 0;
    std::uint8_t makeCode = 0;
};

inline bool isRawKeyMessage(std::uint32_t message) {
    return message == WM_KEYDOWN || message == WM_SYSKEYDOWN || message == WM_KEYUP || message == WM_SYSKEYUP;
}

inline RawKeyBytes rawKeyBytes(const RAWKEYBOARD& record) {
    RawKeyBytes bytes;
    bytes.virtualKey = isRawKeyMessage(record.Message) ? static_cast<std::uint8_t>(record.VKey & 0xFF) : 0;
    bytes.down = record.Message == WM_KEYDOWN || record.Message == WM_SYSKEYDOWN ? 1 : 0;
    bytes.makeCode = static_cast<std::uint8_t>(record.MakeCode & 0xFF);
    return bytes;
}
