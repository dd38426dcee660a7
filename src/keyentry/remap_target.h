#pragma once

#include "platform/win_types.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

// The key bitmap that the key picker hands back and that a keyboard remap record keeps as
// its target: one fixed bit per key of the picker's picture. Several bits may be set (a key
// combination); bits that belong to no key carry other meanings for the pages and pass
// through the picker untouched.
inline constexpr std::size_t REMAP_TARGET_SIZE = 17;
using RemapTarget = std::array<BYTE, REMAP_TARGET_SIZE>;
static_assert(sizeof(RemapTarget) == REMAP_TARGET_SIZE);

// Keys of the picker's picture: 104 keyboard keys, FN and three mouse keys.
inline constexpr std::size_t KEY_PICKER_KEY_COUNT = 108;
// At most this many keys are selected at a time.
inline constexpr std::size_t KEY_PICKER_MAX_KEYS = 6;

// One key of the picture, at the index that it has in every table of the picture (its
// button, caption and rectangle).
struct RemapTargetKey {
    UINT controlId = 0;
    std::string_view name; // the key control's text
    BYTE byte = 0;
    BYTE mask = 0;
    // The HID usage (keyboard page) of the physical key that toggles the key; 0 for the keys
    // that can only be clicked.
    BYTE usage = 0;
};

extern const std::array<RemapTargetKey, KEY_PICKER_KEY_COUNT> RemapTargetKeys;

bool IsKeySelected(const RemapTarget& target, std::size_t index);
// Sets or clears the key's bit; an index outside the table changes nothing.
void SelectKey(RemapTarget& target, std::size_t index, bool selected);

// The keys whose bits are set, in index order.
std::vector<std::size_t> SelectedKeys(const RemapTarget& target);
// base with the bits of the keys set; indices outside the table are left out.
RemapTarget RemapTargetOf(const std::vector<std::size_t>& keys, const RemapTarget& base = {});

// Every bit that belongs to a key; the other bits are never set or cleared by the picker.
RemapTarget KeyBitsMask();

std::optional<std::size_t> KeyIndexOfUsage(int usage);
std::optional<std::size_t> KeyIndexOfControl(UINT controlId);

// A key's check state changed to checked (or unchecked) and checkedKeys keys are checked now,
// counted after the change: the count byte takes that number, and the key's bit follows its
// check state unless the count is over the limit. False when the key is refused; its bit
// is then left as it was and the caller unchecks it.
bool ApplyKeyToggle(RemapTarget& target, BYTE& count, std::size_t index, bool checked,
                    std::size_t checkedKeys);
