/*
 * Checks the 22-key keypad table against one hand-written row per key index, covering the control
 * id, the single source-key bit and three captions. GetKeyIndex is then run on bitmaps with
 * several bits set, to fix which key it reports, and on bitmaps that hold no key bit. Further
 * tests cover out-of-range keys and control ids, which keys open the function menu on each keypad
 * kind, and the mapping between layouts 0 to 3 and their buttons.
 */
#include "keypads/keypad_key_table.h"
#include "keypads/keypad_layout.h"
#include "keytables/key_label_tables.h"

#include <string>

#include <gtest/gtest.h>

namespace {

// One expected row per key. It holds the button's control id, the byte and mask of its only
// source-key bit, and the fallback, reset and remapped-reset captions as UTF-8.
struct KeyRow {
    UINT control;
    std::size_t byte;
    BYTE mask;
    const char* fallback;
    const char* reset;
    const char* remapped;
};

// Index order of the page's key buttons.
const KeyRow kRows[KEYPAD_KEY_COUNT] = {
    {1001, 0, 0x08, " ", " ", "F1"},
    {1002, 1, 0x04, " ", " ", "F2"},
    {1003, 2, 0x02, " ", " ", "F3"},
    {1004, 3, 0x01, "\u2190", "\u2190", "F4"},
    {1034, 15, 0x01, "TAB", "TAB", "Tab"},
    {1082, 4, 0x08, "NUM", "NUM", "NUM"},
    {1014, 5, 0x04, "/", "/", "/"},
    {1096, 6, 0x02, "*", "*", "*"},
    {1097, 7, 0x01, "-", "-", "-"},
    {1108, 11, 0x01, "+", "+", "+"},
    {1109, 19, 0x01, "Enter", "ENTER", "ENTER"},
    {1099, 16, 0x08, "1", "1", "1"},
    {1100, 17, 0x04, "2", "2", "2"},
    {1101, 18, 0x02, "3", "3", "3"},
    {1102, 12, 0x08, "4", "4", "4"},
    {1103, 13, 0x04, "5", "5", "5"},
    {1104, 14, 0x02, "6", "6", "6"},
    {1105, 8, 0x08, "7", "7", "7"},
    {1106, 9, 0x04, "8", "8", "8"},
    {1107, 10, 0x02, "9", "9", "9"},
    {1098, 20, 0x08, "0", "0", "0"},
    {1110, 21, 0x02, "Del", "DEL", "DEL"},
};

// For each key index, the key entry, the caption table and every lookup must agree. A bitmap
// holding just the row's bit must map to the key and back again.
TEST(KeypadKeyTable, EveryKeyItsControlBitAndCaptions) {
    for (std::size_t key = 0; key < KEYPAD_KEY_COUNT; ++key) {
        const KeyRow& row = kRows[key];
        const KeypadKey& entry = KeypadKeys[key];
        EXPECT_EQ(entry.controlId, row.control) << key;
        EXPECT_EQ(KeyLabelsKeypad22[key].controlId, row.control) << key;
        // Value-initialised, so only the row's bit is set. For example, key 4 (Tab) sets byte 15
        // to 0x01.
        KeypadSourceKeyBitmap expected{};
        expected[row.byte] = row.mask;
        EXPECT_EQ(sourceKeysOf(key), expected) << key;
        EXPECT_EQ(GetKeyIndex(expected), static_cast<int>(key));
        EXPECT_EQ(keypadKeyOfControl(row.control), key);
        EXPECT_EQ(entry.FallbackLabel(), QString::fromUtf8(row.fallback)) << key;
        EXPECT_EQ(entry.ResetCaption(), QString::fromUtf8(row.reset)) << key;
        // Reset and remapped captions can differ. F1 to F4 reset to a blank or a symbol but read
        // F1 to F4 once remapped, and Tab resets to TAB but reads Tab.
        EXPECT_EQ(remappedResetCaption(key), QString::fromUtf8(row.remapped)) << key;
    }
}

struct IndexCase {
    const char* name;
    std::vector<std::pair<std::size_t, BYTE>> bits;
    int key;
};

class KeypadKeyIndex : public ::testing::TestWithParam<IndexCase> {};

// In every case here the key at the lowest byte wins, not the lowest key index. Bytes 12 and 8
// give key 17 (at byte 8) over key 14, and bytes 15, 11 and 19 give key 9 (the plus key at byte
// 11).
TEST_P(KeypadKeyIndex, FirstKeyInSearchOrder) {
    KeypadSourceKeyBitmap keys{};
    for (const auto& [byte, mask] : GetParam().bits)
        keys[byte] = static_cast<BYTE>(keys[byte] | mask);
    EXPECT_EQ(GetKeyIndex(keys), GetParam().key);
}

// NoKeyBit sets mask 0x01 in byte 0, but key 0 uses 0x08 there, so the result is -1. AllOtherBits
// sets every bit of bytes 0 and 21 except the keys' own 0x08 and 0x02.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeypadKeyIndex,
    ::testing::Values(IndexCase{"Enter", {{19, 0x01}}, 10},
                      IndexCase{"TopOneBeforeSeven", {{0, 0x08}, {8, 0x08}}, 0},
                      IndexCase{"SevenBeforeFour", {{12, 0x08}, {8, 0x08}}, 17},
                      IndexCase{"TabBeforeEnterButAfterPlus", {{15, 0x01}, {11, 0x01}, {19, 0x01}}, 9},
                      IndexCase{"NoKeyBit", {{0, 0x01}}, -1},
                      IndexCase{"AllOtherBits", {{0, 0xF7}, {21, 0xFD}}, -1}, IndexCase{"Nothing", {}, -1}),
    [](const auto& row) { return std::string(row.param.name); });

// On the BLE NumPad only keys 0 to 2 (F1 to F3) open the function menu, while on the NumPad every
// key does. Index KEYPAD_KEY_COUNT is out of range, so it opens no menu and has an empty bitmap.
// Control 1111 is no keypad button.
TEST(KeypadKeyTable, WhichKeysOpenTheFunctionMenu) {
    for (std::size_t key = 0; key < KEYPAD_KEY_COUNT; ++key) {
        EXPECT_EQ(keyOpensFunctionMenu(KeypadKind::BleNumPad, key), key < 3) << key;
        EXPECT_TRUE(keyOpensFunctionMenu(KeypadKind::NumPad, key)) << key;
    }
    EXPECT_FALSE(keyOpensFunctionMenu(KeypadKind::NumPad, KEYPAD_KEY_COUNT));
    EXPECT_EQ(sourceKeysOf(KEYPAD_KEY_COUNT), KeypadSourceKeyBitmap{});
    EXPECT_FALSE(keypadKeyOfControl(1111));
}

// Each of layouts 0 to 3 has a button that maps back to the same layout. Layout 4 has no button,
// and ids 1120 and 1125 map to no layout.
TEST(KeypadLayout, ButtonsAndValues) {
    for (BYTE layout = 0; layout < 4; ++layout) {
        ASSERT_TRUE(layoutButton(layout));
        EXPECT_EQ(layoutOfButton(*layoutButton(layout)), layout);
    }
    EXPECT_FALSE(layoutButton(4));
    EXPECT_FALSE(layoutOfButton(1120));
    EXPECT_FALSE(layoutOfButton(1125));
}

} // namespace
