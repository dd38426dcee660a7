#pragma once

#include "keyboards/split_key_table.h"

#include <cstdint>
#include <optional>

// What the split key picker does with a key of the computer's keyboard and with a click on
// one of its keys. Keys are matched by virtual key, not by place, under every layout.

struct SplitPickerKeyPress {
    UINT controlId = 0;
    // A key of the embedded keypad or a lock key: FN follows the key's new state.
    bool withFn = false;
};

// The key data of the first key-down of the left Shift key; every other Shift key-down
// counts as the right Shift.
inline constexpr std::uint32_t SPLIT_LEFT_SHIFT_KEY_DATA = 2752513;

// The picker key that a key-down of virtualKey with that key data selects; nullopt for a
// key the picker does not take.
std::optional<SplitPickerKeyPress> SplitPickerKeyOf(unsigned virtualKey, std::uint32_t keyData);

// A key's check state changed to checked: its bit follows, and the count of selected keys
// other than FN goes up by one, or down by one while above 0. The backslash key's bit
// depends on the layout code.
void ApplySplitKeyCheck(SplitKeyBitmap& targetKeys, BYTE& selectedCount, std::size_t keyIndex, bool checked,
                        int layoutCode);
