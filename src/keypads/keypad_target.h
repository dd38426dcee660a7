#pragma once

#include "keyentry/remap_target.h"
#include "keypads/keypad_model.h"
#include "platform/win_types.h"

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

// What a remapped keypad key does: the key picker's key bitmap in bytes 0 to 16, and in the
// bits that no picker key uses, the keypad's own functions and macros. Always 19 bytes here;
// the BLE NumPad keeps only the first 17 (keypadModel(kind).targetSize).
//
// Bits beyond the picker's keys:
//   byte 11 0x40      function flag: the function bits alone say what the key does
//   0x01 of bytes 2-9 Web, Search, E-Mail, Desk (PAUSE on the NumPad), Media, Vol-, Mute, Vol+
//   byte 10 0x01      the NumPad's CHANGE LAYER, under the function flag
//   BLE NumPad        byte 16: macros 0-5 in 0x01-0x20 (read up to 0x40), calculator 0x40,
//                     MACRO STOP 0x80
//   NumPad            bytes 16-18: macros 0-22 in bits 0-22, MACRO STOP in bit 23;
//                     calculator byte 1 0x02

inline constexpr std::size_t KEYPAD_TARGET_SIZE = KEYPAD_TARGET_SIZE_NUMPAD;
using KeypadTarget = std::array<BYTE, KEYPAD_TARGET_SIZE>;
static_assert(KEYPAD_TARGET_SIZE_BLE_NUMPAD == REMAP_TARGET_SIZE);

inline constexpr std::size_t KEYPAD_FUNCTION_FLAG_BYTE = 11;
inline constexpr BYTE KEYPAD_FUNCTION_FLAG = 0x40;
inline constexpr BYTE KEYPAD_FUNCTION_BIT = 0x01;
inline constexpr std::size_t KEYPAD_MACRO_BYTE = 16;

// The functions in the order of their bytes, 2 to 10.
enum class KeypadFunction : BYTE {
    Web = 2,
    Search = 3,
    EMail = 4,
    Desk = 5, // PAUSE on the NumPad
    Media = 6,
    VolumeDown = 7,
    Mute = 8,
    VolumeUp = 9,
    ChangeLayer = 10, // NumPad only
};

// The mouse buttons among the picker's keys (byte 0).
inline constexpr BYTE KEYPAD_MOUSE_LEFT = 0x04;
inline constexpr BYTE KEYPAD_MOUSE_MIDDLE = 0x08;
inline constexpr BYTE KEYPAD_MOUSE_RIGHT = 0x10;

// Picker selection as a target; bytes 17 and 18 zero.
KeypadTarget keypadTargetOf(const RemapTarget& keys);
// The key picker's bytes of a target (0 to 16).
RemapTarget pickerKeysOf(const KeypadTarget& target);

KeypadTarget functionTarget(KeypadFunction function);
KeypadTarget mouseButtonTarget(BYTE mask);
KeypadTarget calculatorTarget(KeypadKind kind);
KeypadTarget macroStopTarget(KeypadKind kind);
// Device macro index (0-based); nullopt when the keypad has no bit for it: the BLE NumPad
// from the seventh macro on, the NumPad from the 24th on (its bit 23 is MACRO STOP).
std::optional<KeypadTarget> macroTarget(KeypadKind kind, std::size_t macroIndex);

bool hasFunctionFlag(const KeypadTarget& target);
// The function bits set under the flag, in byte order; ChangeLayer only on the NumPad.
std::vector<KeypadFunction> functionsOf(const KeypadTarget& target, KeypadKind kind);
bool hasCalculator(const KeypadTarget& target, KeypadKind kind);
bool hasMacroStop(const KeypadTarget& target, KeypadKind kind);
// Bit n of the macro field; false beyond the bits the keypad reads.
bool hasMacro(const KeypadTarget& target, KeypadKind kind, std::size_t macroIndex);
