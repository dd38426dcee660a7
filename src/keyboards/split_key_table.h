#pragma once

#include "keyboards/split_reprogram_block.h"
#include "keytables/key_label_tables.h"

#include <array>
#include <cstddef>
#include <optional>

// The split keyboard's 91 keys by key index (0 FN, 1 to 4 the macro keys M1 to M4, 5 to 90
// the others, row by row) and the bit each key owns in a SplitKeyBitmap. The same bit names
// the key in a record's source keys (the key being remapped) and in its target keys (a key
// being sent). The key index also selects the key's caption in every split caption table
// and its control on the page and in the picker.

struct SplitKeyBit {
    BYTE byte = 0; // 0 to 15
    BYTE mask = 0; // one bit

    friend bool operator==(const SplitKeyBit&, const SplitKeyBit&) = default;
};

inline constexpr std::size_t SPLIT_FN_KEY = 0;
inline constexpr std::size_t SPLIT_BACKSLASH_KEY = 47;
// The key left of Z, which only the ISO layout has.
inline constexpr std::size_t SPLIT_ISO_EXTRA_KEY = 64;

// FN's bit: in target keys the FN key itself, in source keys the Fn-layer mark.
inline constexpr SplitKeyBit SPLIT_FN_BIT{SPLIT_FN_LAYER_BYTE, SPLIT_FN_LAYER_MASK};

// The keyboard's layout code (byte 0 of its device information): 105 is the ISO layout, with
// the extra key left of Z and the backslash key on another bit; every other code is ANSI.
inline constexpr int SPLIT_LAYOUT_ISO = 105;
constexpr bool isIsoLayout(int layoutCode) {
    return layoutCode == SPLIT_LAYOUT_ISO;
}
inline constexpr SplitKeyBit SPLIT_BACKSLASH_ANSI_BIT{12, 0x80};
inline constexpr SplitKeyBit SPLIT_BACKSLASH_ISO_BIT{11, 0x40};

// Row k is key k's bit, with the ANSI bit for the backslash key.
extern const std::array<SplitKeyBit, SPLIT_KEY_COUNT> SplitKeyBits;

// Key k's bit for a keyboard of that layout code; the Fn bit for key 0. An index outside
// the table gives the empty bit (mask 0), which names and sets nothing.
SplitKeyBit SplitKeyBitOf(std::size_t keyIndex, int layoutCode);

// A bit that no key owns but that names a key of the keyboard's embedded numeric keypad,
// and the key that carries that keypad key as its Fn-layer legend. The keyboard and files
// may carry them; the page and picker never set them.
struct SplitKeypadBit {
    SplitKeyBit bit;
    std::size_t keyIndex = 0;
};
extern const std::array<SplitKeypadBit, 18> SplitKeypadBits;

// The control of key k on the page and in the picker; 0 for an index outside the table.
UINT SplitKeyControlId(std::size_t keyIndex);
// The key of a control; nullopt for a control that is not a key.
std::optional<std::size_t> SplitKeyIndexOfControl(UINT controlId);

bool HasKeyBit(const SplitKeyBitmap& bitmap, SplitKeyBit bit);
// Sets or clears one bit; the empty bit or a byte outside the bitmap changes nothing.
void SetKeyBit(SplitKeyBitmap& bitmap, SplitKeyBit bit, bool on);

// The key named by a record's source keys: the owner (a key, or a key carrying a keypad
// legend) of the first set bit in bit order, the Fn-layer bit passed over; the backslash key
// by either of its bits whatever the layout. 0 when that bit names no key or no bit is set;
// as FN never has a record, 0 stands for no key.
std::size_t GetKeyIndex(const SplitKeyBitmap& sourceKeys);
