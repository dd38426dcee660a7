#pragma once

#include <cstdint>

// The integer types of the device records and ids, with their fixed widths.
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = unsigned int;

// A Windows language id: primary language in bits 0-9, sublanguage in bits 10-15.
using LANGID = std::uint16_t;

// A colour as 0x00BBGGRR.
using COLORREF = std::uint32_t;

constexpr COLORREF RGB(BYTE red, BYTE green, BYTE blue) {
    return static_cast<COLORREF>(red) | static_cast<COLORREF>(green) << 8 | static_cast<COLORREF>(blue) << 16;
}
constexpr BYTE GetRValue(COLORREF colour) {
    return static_cast<BYTE>(colour & 0xFF);
}
constexpr BYTE GetGValue(COLORREF colour) {
    return static_cast<BYTE>(colour >> 8 & 0xFF);
}
constexpr BYTE GetBValue(COLORREF colour) {
    return static_cast<BYTE>(colour >> 16 & 0xFF);
}

constexpr LANGID MAKELANGID(WORD primary, WORD sub) {
    return static_cast<LANGID>(sub << 10 | primary);
}
constexpr WORD PRIMARYLANGID(LANGID id) {
    return static_cast<WORD>(id & 0x3FF);
}
constexpr WORD SUBLANGID(LANGID id) {
    return static_cast<WORD>(id >> 10);
}

static_assert(RGB(1, 2, 3) == 0x030201);
static_assert(MAKELANGID(0x09, 2) == 0x0809);
