/*
 * Defines the table of the 22 keys and the lookups between key index, source-bitmap bit and
 * control id. Compile-time checks make the search order a permutation and give each key a single
 * bit of its own. This is what lets sourceKeysOf and GetKeyIndex round-trip an index through a
 * bitmap. The remaining helpers answer per-key questions, guarding against indexes outside the
 * table.
 */
#include "keypads/keypad_key_table.h"

#include "keytables/key_label_tables.h"

// Indexed by key index. Each entry holds the button's control id, a name, the byte and single-bit
// mask it owns in the source bitmap, the fallback label and the reset caption. For example, index
// 3 ("top 4") owns byte 3, mask 0x01.
constexpr std::array<KeypadKey, KEYPAD_KEY_COUNT> KeypadKeys{{
    {1001, "top 1", 0, 0x08, " ", " "},
    {1002, "top 2", 1, 0x04, " ", " "},
    {1003, "top 3", 2, 0x02, " ", " "},
    {1004, "top 4", 3, 0x01, "\u2190", "\u2190"},
    {1034, "TAB", 15, 0x01, "TAB", "TAB"},
    {1082, "NUM", 4, 0x08, "NUM", "NUM"},
    {1014, "/", 5, 0x04, "/", "/"},
    {1096, "*", 6, 0x02, "*", "*"},
    {1097, "-", 7, 0x01, "-", "-"},
    {1108, "+", 11, 0x01, "+", "+"},
    {1109, "Enter", 19, 0x01, "Enter", "ENTER"},
    {1099, "1", 16, 0x08, "1", "1"},
    {1100, "2", 17, 0x04, "2", "2"},
    {1101, "3", 18, 0x02, "3", "3"},
    {1102, "4", 12, 0x08, "4", "4"},
    {1103, "5", 13, 0x04, "5", "5"},
    {1104, "6", 14, 0x02, "6", "6"},
    {1105, "7", 8, 0x08, "7", "7"},
    {1106, "8", 9, 0x04, "8", "8"},
    {1107, "9", 10, 0x02, "9", "9"},
    {1098, "0", 20, 0x08, "0", "0"},
    {1110, "Del", 21, 0x02, "Del", "DEL"},
}};

namespace {

// The order in which a bitmap's key bits are tested; it decides between several set bits.
constexpr std::array<std::size_t, KEYPAD_KEY_COUNT> kSearchOrder{0,  1, 2,  3,  17, 14, 11, 5, 18, 15, 12,
                                                                 20, 6, 19, 16, 13, 21, 7,  9, 4,  10, 8};

// True only when every index appears exactly once, since the array has KEYPAD_KEY_COUNT entries.
constexpr bool searchOrderCoversEveryKey() {
    std::array<bool, KEYPAD_KEY_COUNT> seen{};
    for (std::size_t key : kSearchOrder) {
        if (key >= KEYPAD_KEY_COUNT || seen[key])
            return false;
        seen[key] = true;
    }
    return true;
}
static_assert(searchOrderCoversEveryKey());

// Each mask must be non-zero and a single bit (mask & (mask - 1) is zero), inside the bitmap, and
// not already taken by another key.
constexpr bool keyBitsAreDistinct() {
    KeypadSourceKeyBitmap seen{};
    for (const KeypadKey& key : KeypadKeys) {
        if (key.sourceByte >= KEYPAD_SOURCE_KEYS_SIZE || key.sourceMask == 0 ||
            (key.sourceMask & (key.sourceMask - 1)) != 0 || (seen[key.sourceByte] & key.sourceMask) != 0)
            return false;
        seen[key.sourceByte] = static_cast<BYTE>(seen[key.sourceByte] | key.sourceMask);
    }
    return true;
}
static_assert(keyBitsAreDistinct(), "every key owns a bit of its own");

} // namespace

// For example, index 10 (Enter) gives a bitmap with byte 19 set to 0x01 and every other byte zero.
KeypadSourceKeyBitmap sourceKeysOf(std::size_t keyIndex) {
    KeypadSourceKeyBitmap bits{};
    if (keyIndex < KEYPAD_KEY_COUNT)
        bits[KeypadKeys[keyIndex].sourceByte] = KeypadKeys[keyIndex].sourceMask;
    return bits;
}

// Returns the first key in kSearchOrder whose bit is set. With the bits of "1" (index 11) and "top
// 1" (index 0) both set, the result is 0.
int GetKeyIndex(const KeypadSourceKeyBitmap& sourceKeys) {
    for (std::size_t key : kSearchOrder) {
        if ((sourceKeys[KeypadKeys[key].sourceByte] & KeypadKeys[key].sourceMask) != 0)
            return static_cast<int>(key);
    }
    return -1;
}

// Linear scan over the table; a control that is not a key button gives nullopt.
std::optional<std::size_t> keypadKeyOfControl(UINT controlId) {
    for (std::size_t key = 0; key < KEYPAD_KEY_COUNT; ++key) {
        if (KeypadKeys[key].controlId == controlId)
            return key;
    }
    return std::nullopt;
}

// On the NumPad every key opens the menu; on the other kind only indices 0 to 2 do.
bool keyOpensFunctionMenu(KeypadKind kind, std::size_t keyIndex) {
    if (keyIndex >= KEYPAD_KEY_COUNT)
        return false;
    return kind == KeypadKind::NumPad || keyIndex < 3;
}

// Read from KeyLabelsKeypad22, not from the key's resetCaption field.
QString remappedResetCaption(std::size_t keyIndex) {
    if (keyIndex >= KEYPAD_KEY_COUNT)
        return {};
    return KeyLabelsKeypad22[keyIndex].Text();
}
