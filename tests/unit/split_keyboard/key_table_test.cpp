/*
 * Checks the fixed key table of the split keyboard. It covers the mapping between key index,
 * control id and (byte, mask) bit in the key bitmap, the layout rule for the backslash key,
 * GetKeyIndex's lookup from a source bitmap back to a key, the keypad bits, and the bit set and
 * clear helpers. kRows is the expected table, and one loop checks every direction of the mapping
 * against it.
 */
#include "keyboards/split_key_table.h"
#include "split_test_support.h"

#include <gtest/gtest.h>

namespace {

// Expected control id and ANSI bit of one key index.
struct Row {
    std::size_t key;
    UINT control;
    BYTE byte;
    BYTE mask;
};

// Every key: its control on the page and in the picker, and its bit (ANSI for key 47).
constexpr Row kRows[] = {
    {0, 1019, 5, 0x01},   {1, 1015, 1, 0x01},   {2, 1016, 2, 0x01},   {3, 1017, 3, 0x01},
    {4, 1018, 4, 0x01},   {5, 1000, 0, 0x01},   {6, 1001, 0, 0x02},   {7, 1002, 0, 0x04},
    {8, 1003, 0, 0x08},   {9, 1004, 0, 0x10},   {10, 1005, 0, 0x20},  {11, 1006, 0, 0x40},
    {12, 1007, 8, 0x01},  {13, 1008, 8, 0x02},  {14, 1009, 8, 0x04},  {15, 1010, 8, 0x08},
    {16, 1011, 8, 0x10},  {17, 1012, 8, 0x20},  {18, 1013, 8, 0x40},  {19, 1068, 8, 0x80},
    {20, 1020, 1, 0x02},  {21, 1021, 1, 0x04},  {22, 1022, 1, 0x08},  {23, 1023, 1, 0x10},
    {24, 1024, 1, 0x20},  {25, 1025, 1, 0x40},  {26, 1026, 1, 0x80},  {27, 1027, 9, 0x01},
    {28, 1028, 9, 0x02},  {29, 1029, 9, 0x04},  {30, 1091, 9, 0x08},  {31, 1031, 9, 0x10},
    {32, 1032, 9, 0x20},  {33, 1033, 9, 0x40},  {34, 1034, 2, 0x02},  {35, 1035, 2, 0x04},
    {36, 1036, 2, 0x08},  {37, 1037, 2, 0x10},  {38, 1038, 2, 0x20},  {39, 1039, 2, 0x40},
    {40, 1061, 10, 0x01}, {41, 1062, 10, 0x02}, {42, 1063, 10, 0x04}, {43, 1055, 10, 0x08},
    {44, 1065, 10, 0x10}, {45, 1066, 10, 0x20}, {46, 1067, 10, 0x40}, {47, 1059, 12, 0x80},
    {48, 1060, 9, 0x80},  {49, 1040, 3, 0x02},  {50, 1041, 3, 0x04},  {51, 1042, 3, 0x08},
    {52, 1043, 3, 0x10},  {53, 1044, 3, 0x20},  {54, 1045, 3, 0x40},  {55, 1052, 11, 0x01},
    {56, 1053, 11, 0x02}, {57, 1054, 11, 0x04}, {58, 1064, 11, 0x08}, {59, 1056, 11, 0x10},
    {60, 1092, 11, 0x20}, {61, 1058, 10, 0x80}, {62, 1076, 11, 0x80}, {63, 1046, 4, 0x02},
    {64, 1057, 4, 0x04},  {65, 1047, 4, 0x08},  {66, 1048, 4, 0x10},  {67, 1049, 4, 0x20},
    {68, 1050, 4, 0x40},  {69, 1051, 4, 0x80},  {70, 1069, 12, 0x01}, {71, 1070, 12, 0x02},
    {72, 1071, 12, 0x04}, {73, 1072, 12, 0x08}, {74, 1093, 12, 0x10}, {75, 1074, 12, 0x20},
    {76, 1075, 12, 0x40}, {77, 1077, 5, 0x02},  {78, 1078, 5, 0x04},  {79, 1079, 5, 0x08},
    {80, 1080, 6, 0x10},  {81, 1081, 13, 0x01}, {82, 1094, 13, 0x02}, {83, 1083, 13, 0x04},
    {84, 1084, 13, 0x08}, {85, 1085, 13, 0x10}, {86, 1087, 13, 0x20}, {87, 1086, 13, 0x40},
    {88, 1089, 14, 0x10}, {89, 1088, 14, 0x20}, {90, 1090, 14, 0x40},
};
// Keeps kRows the same length as the key count, so adding a key without adding its row fails to
// compile.
static_assert(std::size(kRows) == SPLIT_KEY_COUNT);

TEST(SplitKeyTable, EveryKeyItsControlAndBit) {
    for (const Row& row : kRows) {
        const SplitKeyBit bit{row.byte, row.mask};
        // Control id and key index must map to each other both ways.
        EXPECT_EQ(SplitKeyControlId(row.key), row.control) << row.key;
        EXPECT_EQ(SplitKeyIndexOfControl(row.control), row.key) << row.control;
        // Layout 0 is ANSI; ISO differs from it only at the backslash key, so the ISO check skips
        // that key.
        EXPECT_EQ(SplitKeyBitOf(row.key, 0), bit) << row.key;
        if (row.key != SPLIT_BACKSLASH_KEY) {
            EXPECT_EQ(SplitKeyBitOf(row.key, SPLIT_LAYOUT_ISO), bit) << row.key;
        }
        // The key named by its own bit, as a record's source (FN has no records).
        EXPECT_EQ(GetKeyIndex(bitmapOf({bit})), row.key == 0 ? 0u : row.key) << row.key;
    }
}

// Only layout code 105 gives key 47 the byte 11 mask 0x40 bit. The neighbouring codes 104 and 106,
// and 0 and 255, all fall back to byte 12 mask 0x80.
TEST(SplitKeyTable, BackslashKeyByLayout) {
    EXPECT_EQ(SplitKeyBitOf(47, 105), (SplitKeyBit{11, 0x40}));
    for (const int layout : {0, 104, 106, 255})
        EXPECT_EQ(SplitKeyBitOf(47, layout), (SplitKeyBit{12, 0x80})) << layout;
}

// Control ids between and around the key controls that no key uses give nullopt. Key 91, past the
// end, gives control 0 and an empty bit rather than failing.
TEST(SplitKeyTable, ControlsThatAreNoKeys) {
    for (const UINT control : {0u, 1014u, 1030u, 1073u, 1082u, 999u, 1095u})
        EXPECT_EQ(SplitKeyIndexOfControl(control), std::nullopt) << control;
    EXPECT_EQ(SplitKeyControlId(91), 0u);
    EXPECT_EQ(SplitKeyBitOf(91, 0), SplitKeyBit{});
}

TEST(SplitKeyTable, KeyOfSourceKeys) {
    struct Case {
        const char* name;
        SplitKeyBitmap source;
        std::size_t key;
    };
    // GetKeyIndex decides by the first set bit in byte order, skipping the FN bit. With {7, 0x10}
    // first, the result is 0 even though {8, 0x01} is key 12. K(90) sits in byte 14 and K(5) in
    // byte 0, so key 5 wins. The FN bit alone names nothing, while the FN bit plus byte 5 mask
    // 0x02 gives 77. Keypad bits such as byte 6 mask 0x20 name ordinary keys (41).
    const Case cases[] = {
        {"nothing", {}, 0},
        {"the Fn-layer bit alone", bitmapOf({SPLIT_FN_BIT}), 0},
        {"byte 4 mask 0x04", bitmapOf({{4, 0x04}}), 64},
        {"byte 14 mask 0x10", bitmapOf({{14, 0x10}}), 88},
        {"keypad 4 on byte 6 mask 0x20", bitmapOf({{6, 0x20}}), 41},
        {"first set bit owns nothing", bitmapOf({{7, 0x10}, {8, 0x01}}), 0},
        {"backslash, ISO bit", bitmapOf({{11, 0x40}}), 47},
        {"backslash, ANSI bit", bitmapOf({{12, 0x80}}), 47},
        {"Ctrl-L in the Fn layer", bitmapOf({{5, 0x02}, SPLIT_FN_BIT}), 77},
        {"the first of two keys", bitmapOf({K(90), K(5)}), 5},
        {"byte 15", bitmapOf({{15, 0x80}}), 0},
        {"byte 13 mask 0x80", bitmapOf({{13, 0x80}}), 0},
        {"byte 14 mask 0x01", bitmapOf({{14, 0x01}}), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetKeyIndex(c.source), c.key) << c.name;
}

TEST(SplitKeyTable, KeypadBitsNameTheirLegendKeys) {
    // Each keypad bit lands on the key whose Fn-layer legend is that keypad key.
    const std::pair<SplitKeyBit, const char*> legends[] = {
        {{0, 0x80}, "Scroll"}, {{2, 0x80}, "Pause"}, {{3, 0x80}, "-"}, {{5, 0x20}, "*"}, {{5, 0x40}, "/"},
        {{5, 0x80}, "Enter"},  {{6, 0x01}, "0"},     {{6, 0x02}, "1"}, {{6, 0x04}, "2"}, {{6, 0x08}, "3"},
        {{6, 0x20}, "4"},      {{6, 0x40}, "5"},     {{6, 0x80}, "6"}, {{7, 0x01}, "7"}, {{7, 0x02}, "8"},
        {{7, 0x04}, "9"},      {{7, 0x08}, "Num"},
    };
    // Each listed keypad bit must name a key whose keypad overlay label is that legend.
    for (const auto& [bit, legend] : legends) {
        const std::size_t key = GetKeyIndex(bitmapOf({bit}));
        EXPECT_EQ(SplitKeyLabelsKeypadOverlay[key].Text(), QString::fromUtf8(legend)) << legend;
    }
    // "+" is no overlay legend, but its bit still names P.
    EXPECT_EQ(GetKeyIndex(bitmapOf({{5, 0x10}})), 44u);
    // SplitKeypadBits holds the 17 legend bits plus the "+" bit.
    EXPECT_EQ(SplitKeypadBits.size(), std::size(legends) + 1);
}

// SetKeyBit ORs the mask into its byte and clears only that mask. A bit whose byte lies past the
// bitmap, or an empty bit, changes nothing, and HasKeyBit answers false for both.
TEST(SplitKeyTable, SettingAndClearingBits) {
    SplitKeyBitmap bitmap{};
    SetKeyBit(bitmap, {5, 0x02}, true);
    SetKeyBit(bitmap, SPLIT_FN_BIT, true);
    EXPECT_EQ(bitmap[5], 0x03);
    SetKeyBit(bitmap, SPLIT_FN_BIT, false);
    EXPECT_EQ(bitmap[5], 0x02);
    SetKeyBit(bitmap, {16, 0x01}, true); // outside: nothing
    SetKeyBit(bitmap, {}, true);
    EXPECT_EQ(bitmap, bitmapOf({{5, 0x02}}));
    EXPECT_FALSE(HasKeyBit(bitmap, {16, 0x02}));
    EXPECT_FALSE(HasKeyBit(bitmap, {}));
}

} // namespace
