#pragma once

#include "device/hid_protocol.h"

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

// A macro in the form a device stores it in its macro store.

// Step kinds: the button and wheel events without a position (group 0x4000) and the key
// release need no data bytes, so the store keeps them in the short form.
using DeviceMacroWord = WORD;
inline constexpr DeviceMacroWord DMW_GROUP_MASK = 0x7000;
inline constexpr DeviceMacroWord DMW_BUTTON_GROUP = 0x4000;
inline constexpr DeviceMacroWord DMW_KEY_RELEASE = 0x8000;
inline constexpr DeviceMacroWord DMW_KEY_REPORT = 0x8001;

inline constexpr std::size_t DEVICE_MACRO_ITEM_SIZE = 12;
inline constexpr std::size_t DEVICE_MACRO_ITEM_SHORT_SIZE = 8;
inline constexpr std::size_t DEVICE_MACRO_DATA_SIZE = 6;
inline constexpr std::size_t DEVICE_MACRO_NAME_SIZE = 20;
inline constexpr std::size_t DEVICE_MACRO_HEADER_SIZE = 24;
static_assert(2 + 4 + DEVICE_MACRO_DATA_SIZE == DEVICE_MACRO_ITEM_SIZE);
static_assert(DEVICE_MACRO_ITEM_SIZE - DEVICE_MACRO_DATA_SIZE + 2 == DEVICE_MACRO_ITEM_SHORT_SIZE);
static_assert(2 + 2 + DEVICE_MACRO_NAME_SIZE == DEVICE_MACRO_HEADER_SIZE);

// A header step count of 0xFFFF (erased flash) means that no steps are stored.
inline constexpr WORD DEVICE_MACRO_NO_STEPS = 0xFFFF;

constexpr bool isShortMacroItem(DeviceMacroWord word) {
    return (word & DMW_GROUP_MASK) == DMW_BUTTON_GROUP || word == DMW_KEY_RELEASE;
}
constexpr std::size_t macroItemStoredSize(DeviceMacroWord word) {
    return isShortMacroItem(word) ? DEVICE_MACRO_ITEM_SHORT_SIZE : DEVICE_MACRO_ITEM_SIZE;
}

// One 12-byte step: kind, delay after the step in milliseconds, data by kind.
struct DeviceMacroItem {
    DeviceMacroWord word = 0;
    DWORD delay = 0;
    std::array<BYTE, DEVICE_MACRO_DATA_SIZE> data{};

    // The 12-byte image; the short form is its first 8 bytes.
    std::array<BYTE, DEVICE_MACRO_ITEM_SIZE> encode() const;
    // Reads one stored step; the short form's missing data bytes read as 0.
    static DeviceMacroItem decode(std::span<const BYTE> stored);

    friend bool operator==(const DeviceMacroItem&, const DeviceMacroItem&) = default;
};

struct DeviceMacro {
    WORD itemCount = 0;      // equals items.size(), or DEVICE_MACRO_NO_STEPS with no items
    std::int16_t repeat = 0; // -1 endlessly, -2 while held, else the number of plays minus one
    std::array<char, DEVICE_MACRO_NAME_SIZE> name{}; // not necessarily NUL-terminated
    std::vector<DeviceMacroItem> items;

    std::array<BYTE, DEVICE_MACRO_HEADER_SIZE> encodeHeader() const;
    static DeviceMacro decodeHeader(std::span<const BYTE> stored);

    friend bool operator==(const DeviceMacro&, const DeviceMacro&) = default;
};

// The macros of the device that read or wrote its store last; shared by the macro
// manager and the pages, which use it one at a time.
extern std::vector<DeviceMacro> theDeviceMacros;

// While the macro manager is open, theDeviceMacros is its own: what it shows and writes. A
// page's fresh read of its device's macros then waits and becomes theDeviceMacros when the
// manager closes, unless the manager wrote the store after that read.
// All on the user-interface thread. handedOver runs when a list that waited becomes
// theDeviceMacros at the manager's close, and not when a later read or the manager's write
// takes its place.
void TakeDeviceMacros(std::vector<DeviceMacro> macros, std::function<void()> handedOver = {});
bool DeviceMacrosHeld();

// The manager holds theDeviceMacros from its opening until Release (or its end).
class DeviceMacroHold {
public:
    DeviceMacroHold();
    ~DeviceMacroHold();
    DeviceMacroHold(const DeviceMacroHold&) = delete;
    DeviceMacroHold& operator=(const DeviceMacroHold&) = delete;

    // The store now holds theDeviceMacros: a read that came before is out of date.
    void Written();
    // The pages' list is the manager's, or a read that came after its last write.
    void Release();

private:
    bool m_holding = true;
};
