#include "keyentry/remap_target.h"
#include "keytables/key_label_tables.h"

#include <algorithm>
#include <set>

#include <gtest/gtest.h>

namespace {

struct KeyBit {
    UINT controlId;
    int byte;
    BYTE mask;
    int usage; // 0: click only
};

// Keys whose bits the pages and the device rely on: modifiers on both sides, the two Enter
// keys, the key that only ISO keyboards have, and the keys without a physical key.
TEST(RemapTargetKeys, BitsAndUsagesOfTheKeysThatAreEasyToConfuse) {
    const KeyBit cases[] = {
        {1041, 3, 0x08, 0x04},  // A
        {1077, 2, 0x20, 0xE0},  // left Ctrl
        {1084, 12, 0x40, 0xE4}, // right Ctrl
        {1046, 2, 0x10, 0xE1},  // left Shift
        {1074, 15, 0x10, 0xE5}, // right Shift
        {1079, 3, 0x20, 0xE2},  // left Alt
        {1094, 11, 0x20, 0xE6}, // right Alt
        {1078, 2, 0x40, 0xE3},  // left Win
        {1058, 15, 0x08, 0x28}, // main Enter
        {1109, 15, 0x40, 0x58}, // keypad Enter
        {1093, 13, 0x10, 0x38}, // slash
        {1014, 8, 0x80, 0x54},  // keypad slash
        {1057, 3, 0x10, 0x64},  // K45
        {1081, 15, 0x80, 0x48}, // Pause
        {1110, 15, 0x20, 0x63}, // keypad Del
        {1019, 0, 0x02, 0},     // FN
        {1111, 0, 0x04, 0},     // MouseL
        {1095, 0, 0x08, 0},     // MouseM
        {1112, 0, 0x10, 0},     // MouseR
    };
    for (const KeyBit& c : cases) {
        const auto index = KeyIndexOfControl(c.controlId);
        ASSERT_TRUE(index.has_value()) << c.controlId;
        const RemapTargetKey& key = RemapTargetKeys[*index];
        EXPECT_EQ(key.byte, c.byte) << c.controlId;
        EXPECT_EQ(key.mask, c.mask) << c.controlId;
        EXPECT_EQ(key.usage, c.usage) << c.controlId;
        if (c.usage != 0) {
            EXPECT_EQ(KeyIndexOfUsage(c.usage), index) << c.controlId;
        }
    }
}

TEST(RemapTargetKeys, FollowTheIndexOrderOfTheCaptionTables) {
    for (std::size_t i = 0; i < KEY_PICKER_KEY_COUNT; ++i)
        EXPECT_EQ(RemapTargetKeys[i].controlId, KeyLabelsUs108[i].controlId) << i;
}

// The bits the picker never touches are the pages' (functions, macros).
TEST(RemapTargetKeys, LeaveExactlyTheOtherBitsFree) {
    const RemapTarget expected{0x1E, 0x01, 0x7F, 0xBF, 0xDF, 0xFF, 0xFF, 0xFF, 0xFF,
                               0xFF, 0x9F, 0xBF, 0xFF, 0xFF, 0xE7, 0xFD, 0x00};
    EXPECT_EQ(KeyBitsMask(), expected);
}

TEST(RemapTargetKeys, PhysicalKeysAreTheHundredAndFourUsages) {
    std::set<int> expected;
    for (int usage = 0x04; usage <= 0x65; ++usage) {
        if (usage != 0x32)
            expected.insert(usage);
    }
    for (int usage = 0xE0; usage <= 0xE6; ++usage)
        expected.insert(usage);
    std::set<int> usages;
    for (const RemapTargetKey& key : RemapTargetKeys) {
        if (key.usage != 0)
            usages.insert(key.usage);
    }
    EXPECT_EQ(usages.size(), 104u);
    EXPECT_EQ(usages, expected);
}

TEST(RemapTargetKeys, UsagesOutsideTheTableSelectNothing) {
    for (const int usage : {0, -1, 0x01, 0x03, 0x32, 0x66, 0xE7, 0x148, 0x104})
        EXPECT_FALSE(KeyIndexOfUsage(usage).has_value()) << usage;
    EXPECT_FALSE(KeyIndexOfControl(1030).has_value());
}

TEST(RemapTarget, KeySetsRoundTripAndKeepTheOtherBits) {
    RemapTarget foreign{};
    foreign[0] = 0x81;  // not keys: byte 0 bits 0x01 and 0x80
    foreign[16] = 0xFF; // all of byte 16
    foreign[14] = 0x18;
    const std::vector<std::vector<std::size_t>> sets = {
        {},
        {59},                     // A
        {92, 78},                 // Ctrl + C, any order
        {74, 86, 92, 99, 94, 96}, // both Shifts, Ctrls and Alts
        {97, 105, 106, 107},      // FN and the mouse keys
        {0, 15, 50, 70, 75, 104}, // first and last of the keyboard, ISO keys
    };
    for (const auto& keys : sets) {
        std::vector<std::size_t> sorted = keys;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(SelectedKeys(RemapTargetOf(keys)), sorted);
        const RemapTarget withForeign = RemapTargetOf(keys, foreign);
        EXPECT_EQ(SelectedKeys(withForeign), sorted);
        RemapTarget cleared = withForeign;
        for (const std::size_t index : keys)
            SelectKey(cleared, index, false);
        EXPECT_EQ(cleared, foreign);
    }
}

TEST(RemapTarget, IndicesOutsideTheTableChangeNothing) {
    RemapTarget target{};
    SelectKey(target, KEY_PICKER_KEY_COUNT, true);
    EXPECT_EQ(target, RemapTarget{});
    EXPECT_EQ(RemapTargetOf({KEY_PICKER_KEY_COUNT, 9999}), RemapTarget{});
    EXPECT_FALSE(IsKeySelected(RemapTarget{}, 9999));
}

struct ToggleCase {
    const char* what;
    std::vector<std::size_t> before;
    std::size_t index;
    bool checked;
    std::size_t checkedKeys;
    bool accepted;
    BYTE count;
    std::vector<std::size_t> after;
};

TEST(RemapTarget, KeyTogglesCountTheCheckedKeysAndStopAtSix) {
    const ToggleCase cases[] = {
        {"first key", {}, 59, true, 1, true, 1, {59}},
        {"unchecked again", {59}, 59, false, 0, true, 0, {}},
        {"sixth key", {0, 1, 2, 3, 4}, 5, true, 6, true, 6, {0, 1, 2, 3, 4, 5}},
        {"seventh key", {0, 1, 2, 3, 4, 5}, 6, true, 7, false, 7, {0, 1, 2, 3, 4, 5}},
        {"one of six unchecked", {0, 1, 2, 3, 4, 5}, 2, false, 5, true, 5, {0, 1, 3, 4, 5}},
        // The dialog opens unchecked over the caller's bits: the first click checks the key.
        {"key of a bit the caller sent", {59}, 59, true, 1, true, 1, {59}},
        {"modifiers and mouse keys count",
         {92, 74, 97, 105, 106},
         107,
         true,
         6,
         true,
         6,
         {74, 92, 97, 105, 106, 107}},
    };
    for (const ToggleCase& c : cases) {
        RemapTarget target = RemapTargetOf(c.before);
        target[16] = 0x5A;
        BYTE count = 99;
        EXPECT_EQ(ApplyKeyToggle(target, count, c.index, c.checked, c.checkedKeys), c.accepted) << c.what;
        EXPECT_EQ(count, c.count) << c.what;
        EXPECT_EQ(SelectedKeys(target), c.after) << c.what;
        EXPECT_EQ(target[16], 0x5A) << c.what;
    }
}

} // namespace
