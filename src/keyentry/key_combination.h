#pragma once

#include "platform/raw_input.h"
#include "platform/win_types.h"

#include <array>
#include <cstddef>
#include <span>

#include <QString>

// The key combination that a mouse button sends: modifier bits and up to five other keys,
// recorded from raw keyboard input in the key-combination window.

// Byte layout: the used count, the modifier bits, then the usage slots. The modifier byte
// and the slots are bytes 2 to 7 of a keyboard button's function record, taken and handed
// back as one run.
inline constexpr std::size_t KEY_COMBINATION_SIZE = 7;
inline constexpr std::size_t KEY_COMBINATION_MAX_KEYS = 5;
inline constexpr std::size_t KEY_COMBINATION_KEY_BYTES = 1 + KEY_COMBINATION_MAX_KEYS;
static_assert(1 + KEY_COMBINATION_KEY_BYTES == KEY_COMBINATION_SIZE);

// The used count is 1 + the number of recorded keys.
inline constexpr BYTE KEY_COMBINATION_EMPTY_COUNT = 1;
inline constexpr BYTE KEY_COMBINATION_FULL_COUNT = 1 + KEY_COMBINATION_MAX_KEYS;

// Modifier bit n stands for HID usage 0xE0 + n.
inline constexpr BYTE MODIFIER_LEFT_CTRL = 0x01;
inline constexpr BYTE MODIFIER_LEFT_SHIFT = 0x02;
inline constexpr BYTE MODIFIER_LEFT_ALT = 0x04;
inline constexpr BYTE MODIFIER_LEFT_WIN = 0x08;
inline constexpr BYTE MODIFIER_RIGHT_CTRL = 0x10;
inline constexpr BYTE MODIFIER_RIGHT_SHIFT = 0x20;
inline constexpr BYTE MODIFIER_RIGHT_ALT = 0x40;
inline constexpr BYTE MODIFIER_RIGHT_WIN = 0x80;
inline constexpr int FIRST_MODIFIER_USAGE = 0xE0;
inline constexpr int LAST_MODIFIER_USAGE = 0xE7;

struct KeyCombination {
    BYTE usedCount = KEY_COMBINATION_EMPTY_COUNT;
    BYTE modifiers = 0;
    // Usage slots 1 to 5; 0 is an empty slot.
    std::array<BYTE, KEY_COMBINATION_MAX_KEYS> usages{};

    std::array<BYTE, KEY_COMBINATION_SIZE> encode() const;
    static KeyCombination decode(std::span<const BYTE, KEY_COMBINATION_SIZE> bytes);

    // The modifier byte and the five slots, as a keyboard button stores them.
    std::array<BYTE, KEY_COMBINATION_KEY_BYTES> KeyBytes() const;

    friend bool operator==(const KeyCombination&, const KeyCombination&) = default;
};

// The combination shown for a button whose function record is the two little-endian words
// lo (bytes 0 to 3) and hi (bytes 4 to 7): its keys when the record is a custom keyboard
// function, else none; nothing counts as recorded in either case, so keys pressed now are
// written from slot 1 on.
KeyCombination KeyCombinationOfEntry(DWORD lo, DWORD hi);

// Records one raw keyboard record. Modifier keys set their bit on press and release alike
// and never take a slot; another key is shown while held (WM_KEYDOWN), recorded when
// released (WM_KEYUP) or, with Alt held, when pressed (WM_SYSKEYDOWN). A key already
// recorded, a sixth key and a record that stands for no key (VKey 0xFF) change nothing.
void RecordRawKey(KeyCombination& combination, const RAWKEYBOARD& record);

// "LCTRL" to "RWIN" for bits 0x01 to 0x80.
extern const std::array<const char*, 8> ModifierKeyNames;

// The set modifiers in bit order, then the names of the slots that are not empty (all five,
// whatever the used count), joined by " + "; empty when there is nothing.
QString KeyCombinationText(const KeyCombination& combination);

// Which mouse family's Button page shows the window.
enum ButtonKeyboardOwnerKind : int {
    OWNER_KIND_NONE = 0,
    OWNER_KIND_JOSTREL = 2,
    OWNER_KIND_HARVEX = 3,
    OWNER_KIND_HARVEXPRO = 5,
    OWNER_KIND_HARVEX3389 = 6,
};

// What OK gives the owner page: the keys (a text that is not empty, or any text for the
// Harvex, HarvexPro and Harvex3389 pages), or the page's DEFAULT command.
enum class KeyCombinationHandOff { AssignKeys, PostDefault };
KeyCombinationHandOff HandOffOf(const QString& text, int ownerKind);

// The panel title for the mouse button being edited; empty outside 0 to 8.
QString ButtonKeyboardPanelTitle(int buttonIndex);
