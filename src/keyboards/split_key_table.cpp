/*
 * Holds the split keyboard's bit for each key and the bits of its embedded keypad, and at compile
 * time builds from them a reverse map from bit number to owning key. The static_asserts check the
 * tables during the build: every claimed bit is a single bit, no bit is claimed twice, and FN's
 * bit stays unowned. The lookups use these tables. SplitKeyBitOf swaps in the ISO backslash bit by
 * layout code, and the control-id helpers go through SplitKeyLabelsUs. GetKeyIndex scans a source
 * bitmap in bit order and returns the reverse map's entry for the first set bit other than the
 * Fn-layer bit.
 */
#include "keyboards/split_key_table.h"

namespace {

// Row k is key k's bit, so inserting or reordering a row shifts every later key. Every row after
// FN is claimed by makeBitOwners, which fails the build for a row that is not a single bit or that
// repeats another row's bit.
constexpr std::array<SplitKeyBit, SPLIT_KEY_COUNT> kKeyBits{{
    {5, 0x01},  {1, 0x01},  {2, 0x01},  {3, 0x01},  {4, 0x01},                          // FN, M1-M4
    {0, 0x01},  {0, 0x02},  {0, 0x04},  {0, 0x08},  {0, 0x10},  {0, 0x20},  {0, 0x40},  // ESC, F1-F6
    {8, 0x01},  {8, 0x02},  {8, 0x04},  {8, 0x08},  {8, 0x10},  {8, 0x20},              // F7-F12
    {8, 0x40},  {8, 0x80},                                                              // INS, PS
    {1, 0x02},  {1, 0x04},  {1, 0x08},  {1, 0x10},  {1, 0x20},  {1, 0x40},  {1, 0x80},  // ` 1-6
    {9, 0x01},  {9, 0x02},  {9, 0x04},  {9, 0x08},  {9, 0x10},  {9, 0x20},  {9, 0x40},  // 7-0 - = Back
    {2, 0x02},  {2, 0x04},  {2, 0x08},  {2, 0x10},  {2, 0x20},  {2, 0x40},              // Tab Q-T
    {10, 0x01}, {10, 0x02}, {10, 0x04}, {10, 0x08}, {10, 0x10}, {10, 0x20}, {10, 0x40}, // Y-P [ ]
    {12, 0x80}, {9, 0x80},                                                              // \ Del
    {3, 0x02},  {3, 0x04},  {3, 0x08},  {3, 0x10},  {3, 0x20},  {3, 0x40},              // Caps A-G
    {11, 0x01}, {11, 0x02}, {11, 0x04}, {11, 0x08}, {11, 0x10}, {11, 0x20},             // H-L ; '
    {10, 0x80}, {11, 0x80},                                                             // Enter PGUP
    {4, 0x02},  {4, 0x04},  {4, 0x08},  {4, 0x10},  {4, 0x20},  {4, 0x40},  {4, 0x80},  // Shift-L < Z-B
    {12, 0x01}, {12, 0x02}, {12, 0x04}, {12, 0x08}, {12, 0x10}, {12, 0x20}, {12, 0x40}, // N-/ Shift-R PGDN
    {5, 0x02},  {5, 0x04},  {5, 0x08},  {6, 0x10},                          // Ctrl-L Win Alt-L Space
    {13, 0x01}, {13, 0x02}, {13, 0x04}, {13, 0x08},                         // Space2 Alt-R App Ctrl-R
    {13, 0x10}, {13, 0x20}, {13, 0x40}, {14, 0x10}, {14, 0x20}, {14, 0x40}, // Home Up End Left Down Right
}};

// Bits outside kKeyBits, each owned in the reverse map by keyIndex, the key carrying that keypad
// legend. They are claimed after the keys, so a bit shared with a key fails the consistency
// assert.
constexpr std::array<SplitKeypadBit, 18> kKeypadBits{{
    {{0, 0x80}, 36}, // Scroll
    {{2, 0x80}, 37}, // Pause
    {{3, 0x80}, 30}, // -
    {{5, 0x10}, 44}, // +
    {{5, 0x20}, 59}, // *
    {{5, 0x40}, 71}, // /
    {{5, 0x80}, 61}, // Enter
    {{6, 0x01}, 70}, // 0
    {{6, 0x02}, 56}, // 1
    {{6, 0x04}, 57}, // 2
    {{6, 0x08}, 58}, // 3
    {{6, 0x20}, 41}, // 4
    {{6, 0x40}, 42}, // 5
    {{6, 0x80}, 43}, // 6
    {{7, 0x01}, 27}, // 7
    {{7, 0x02}, 28}, // 8
    {{7, 0x04}, 29}, // 9
    {{7, 0x08}, 35}, // Num
}};

// One entry per bit of the 16-byte bitmap: bit number = byte * 8 + position of the mask's set bit.
constexpr std::size_t kBitCount = SPLIT_KEY_BITMAP_SIZE * 8;

// Counts right shifts until the mask reaches 1, so a one-bit mask gives its position: {5, 0x04} is
// 5 * 8 + 2 = 42. A mask with several bits counts its highest, and mask 0 gives byte * 8, which is
// why claim tests isSingleBit first.
constexpr std::size_t bitNumber(SplitKeyBit bit) {
    std::size_t number = bit.byte * 8u;
    for (BYTE mask = bit.mask; mask > 1; mask = static_cast<BYTE>(mask >> 1))
        ++number;
    return number;
}

constexpr bool isSingleBit(SplitKeyBit bit) {
    // mask & (mask - 1) clears the lowest set bit, so it is 0 only for a power of two. The byte
    // test keeps bitNumber inside owner, and && stops before the mask tests when it fails.
    return bit.byte < SPLIT_KEY_BITMAP_SIZE && bit.mask != 0 && (bit.mask & (bit.mask - 1)) == 0;
}

// Bit number -> owning key; 0 for a bit that names none (FN owns its bit only as a target).
struct BitOwners {
    // Zero-initialised; 0 is also FN's key index, so FN can never be recorded as an owner and 0
    // reads as none.
    std::array<std::size_t, kBitCount> owner{};
    bool consistent = true; // every bit single and owned at most once
};

constexpr BitOwners makeBitOwners() {
    BitOwners owners;
    const auto claim = [&owners](SplitKeyBit bit, std::size_t key) {
        // A second claim on a bit marks the table inconsistent and keeps the first owner.
        if (!isSingleBit(bit) || owners.owner[bitNumber(bit)] != 0) {
            owners.consistent = false;
            return;
        }
        owners.owner[bitNumber(bit)] = key;
    };
    // Starts at 1: FN's bit is the Fn-layer mark in source keys and must stay unowned, as checked
    // below.
    for (std::size_t key = 1; key < SPLIT_KEY_COUNT; ++key)
        claim(kKeyBits[key], key);
    // The backslash key owns both its ANSI bit (its kKeyBits row) and its ISO bit, so GetKeyIndex
    // finds it under either layout.
    claim(SPLIT_BACKSLASH_ISO_BIT, SPLIT_BACKSLASH_KEY);
    for (const SplitKeypadBit& keypad : kKeypadBits)
        claim(keypad.bit, keypad.keyIndex);
    // A key or keypad row that took FN's bit fails the assert below.
    if (owners.owner[bitNumber(SPLIT_FN_BIT)] != 0)
        owners.consistent = false;
    return owners;
}

// constexpr, so the static_asserts below check the tables while building.
constexpr BitOwners kBitOwners = makeBitOwners();
static_assert(kBitOwners.consistent);
static_assert(kKeyBits[SPLIT_FN_KEY] == SPLIT_FN_BIT);
static_assert(kKeyBits[SPLIT_BACKSLASH_KEY] == SPLIT_BACKSLASH_ANSI_BIT);

} // namespace

// Copies of the constexpr tables for other files; the local ones stay usable in constant
// expressions here.
const std::array<SplitKeyBit, SPLIT_KEY_COUNT> SplitKeyBits = kKeyBits;
const std::array<SplitKeypadBit, 18> SplitKeypadBits = kKeypadBits;

SplitKeyBit SplitKeyBitOf(std::size_t keyIndex, int layoutCode) {
    if (keyIndex >= SPLIT_KEY_COUNT)
        return {};
    // Only the backslash key's bit depends on the layout; every other key, FN included, returns
    // its row.
    if (keyIndex == SPLIT_BACKSLASH_KEY && isIsoLayout(layoutCode))
        return SPLIT_BACKSLASH_ISO_BIT;
    return kKeyBits[keyIndex];
}

UINT SplitKeyControlId(std::size_t keyIndex) {
    // The control id lives in the US label table, one row per key index.
    return keyIndex < SPLIT_KEY_COUNT ? SplitKeyLabelsUs[keyIndex].controlId : 0;
}

std::optional<std::size_t> SplitKeyIndexOfControl(UINT controlId) {
    if (controlId == 0)
        return std::nullopt;
    // Linear search; the first key with that id wins.
    for (std::size_t key = 0; key < SPLIT_KEY_COUNT; ++key) {
        if (SplitKeyLabelsUs[key].controlId == controlId)
            return key;
    }
    return std::nullopt;
}

bool HasKeyBit(const SplitKeyBitmap& bitmap, SplitKeyBit bit) {
    // A byte outside the bitmap or the empty bit reads as not set.
    return bit.byte < bitmap.size() && bit.mask != 0 && (bitmap[bit.byte] & bit.mask) != 0;
}

void SetKeyBit(SplitKeyBitmap& bitmap, SplitKeyBit bit, bool on) {
    if (bit.byte >= bitmap.size())
        return;
    if (on)
        bitmap[bit.byte] = static_cast<BYTE>(bitmap[bit.byte] | bit.mask);
    else
        bitmap[bit.byte] = static_cast<BYTE>(bitmap[bit.byte] & ~bit.mask);
}

std::size_t GetKeyIndex(const SplitKeyBitmap& sourceKeys) {
    // Scans from bit 0 upward, so the lowest set bit decides. With bit 1 (byte 0, mask 0x02) and
    // bit 9 (byte 1, mask 0x02) set, the owner of bit 1 is returned. An unowned lowest bit returns
    // 0 without looking further.
    const std::size_t fnLayerBit = bitNumber(SPLIT_FN_BIT);
    for (std::size_t number = 0; number < kBitCount; ++number) {
        // Passed over so an Fn-layer record resolves to its key rather than stopping at the Fn
        // mark.
        if (number == fnLayerBit)
            continue;
        if ((sourceKeys[number / 8] >> (number % 8) & 1) != 0)
            return kBitOwners.owner[number];
    }
    return 0;
}
