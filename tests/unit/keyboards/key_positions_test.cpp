/*
 * Tests the two-way translation between a key's index and the bits of a source-key bitmap.
 * GetKeyIndex reads a bitmap back to one index. SourceKeysOf and EntryForKey build bitmaps from an
 * index in either layer. FullKeyPositions ties each index to a page control id, a name and the
 * popup flag. The cases pin down which key wins when several positions are set, and show that byte
 * 19 bit 0x02 marks the Fn layer and yields FN_KEY_INDEX only when no other key is set.
 */
#include "keyboards/full_key_positions.h"
#include "keytables/key_label_tables.h"

#include <gtest/gtest.h>

namespace {

// Each mask is OR-ed into its byte, so two pairs naming the same byte combine: {19, 0x08} and {19,
// 0x02} give 0x0A in byte 19.
SourceKeyBitmap bits(std::initializer_list<std::pair<int, BYTE>> positions) {
    SourceKeyBitmap sourceKeys{};
    for (const auto& [byte, mask] : positions)
        sourceKeys[static_cast<std::size_t>(byte)] |= mask;
    return sourceKeys;
}

// An index of -1 means no key was found. The "positions of no key" case sets bits that belong to
// no key, such as 0xFE in byte 0 beside Left Shift's 0x01, and still expects -1.
TEST(GetKeyIndex, NamesTheKeyOfTheSourceBits) {
    struct Case {
        const char* what;
        SourceKeyBitmap sourceKeys;
        int index;
    };
    const Case cases[] = {
        {"nothing set", {}, -1},
        {"ESC", bits({{12, 0x02}}), 0},
        {"F1", bits({{18, 0x04}}), 1},
        {"F2", bits({{15, 0x08}}), 2},
        {"Fn alone", bits({{19, 0x02}}), FN_KEY_INDEX},
        {"A in the Fn layer", bits({{12, 0x80}, {19, 0x02}}), 64},
        {"F4 in the Fn layer, same byte as Fn", bits({{19, 0x08}, {19, 0x02}}), 4},
        {"F1 and ESC: ESC is tested first", bits({{18, 0x04}, {12, 0x02}}), 0},
        {"Pause and Backspace: Backspace is tested first", bits({{16, 0x01}, {12, 0x01}}), 34},
        {"Left Shift", bits({{0, 0x01}}), 79},
        {"Right Ctrl", bits({{5, 0x01}}), 105},
        {"X1", bits({{6, 0x80}}), 17},
        {"X2", bits({{8, 0x80}}), 18},
        {"X3", bits({{10, 0x04}}), 19},
        {"X4", bits({{11, 0x01}}), 20},
        {"positions of no key",
         bits({{6, 0x01}, {7, 0x01}, {8, 0x01}, {9, 0x01}, {12, 0x08}, {17, 0x04}, {17, 0x10}, {0, 0xFE}}),
         -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetKeyIndex(c.sourceKeys), c.index) << c.what;
}

// Every index must round-trip in both layers, so no two keys share a position and the Fn bit never
// hides the key. Indices just outside the range, -1 and FULL_KEY_COUNT, give an all-zero bitmap.
TEST(FullKeyPositions, EveryKeyComesBackFromItsOwnBitsInBothLayers) {
    for (int index = 0; index < static_cast<int>(FULL_KEY_COUNT); ++index) {
        EXPECT_EQ(GetKeyIndex(SourceKeysOf(index, false)), index);
        EXPECT_EQ(GetKeyIndex(SourceKeysOf(index, true)), index);
    }
    EXPECT_EQ(SourceKeysOf(-1, true), SourceKeyBitmap{});
    EXPECT_EQ(SourceKeysOf(static_cast<int>(FULL_KEY_COUNT), false), SourceKeyBitmap{});
}

// The positions table and the US label table list keys in the same order, so one index selects
// both a key's position and its label. FullKeyIndexOfControl inverts the control id, and 1 is an
// id no key has.
TEST(FullKeyPositions, AreTheTilesOfThePageCaptions) {
    for (std::size_t i = 0; i < FULL_KEY_COUNT; ++i) {
        EXPECT_EQ(FullKeyPositions[i].controlId, KeyLabelsUs111[i].controlId) << i;
        EXPECT_EQ(FullKeyIndexOfControl(FullKeyPositions[i].controlId), static_cast<int>(i));
    }
    EXPECT_EQ(FullKeyIndexOfControl(1), std::nullopt);
}

// The popup is tied to the index range X1_KEY_INDEX to X4_KEY_INDEX. Index 17 is X1, matching the
// GetKeyIndex cases above.
TEST(FullKeyPositions, OnlyTheXKeysOpenThePopup) {
    for (int index = 0; index < static_cast<int>(FULL_KEY_COUNT); ++index)
        EXPECT_EQ(IsPopupKey(index), index >= X1_KEY_INDEX && index <= X4_KEY_INDEX) << index;
    EXPECT_EQ(FullKeyPositions[17].KeyName(), "X1");
    EXPECT_EQ(FullKeyPositions[55].KeyName(), "\\");
    EXPECT_EQ(FullKeyPositions[74].KeyName(), "\"'");
    EXPECT_EQ(FullKeyPositions[91].KeyName(), "Shfit-R");
}

// Key 64 alone sets byte 12 bit 0x80. Key 4 in the Fn layer sets its own 0x08 plus the Fn bit 0x02
// in byte 19, giving 0x0A, and the target stays all zero.
TEST(EntryForKey, SetsTheKeyBitAndTheFnBitWithAnEmptyTarget) {
    const FullRemapEntry normal = EntryForKey(64, false);
    EXPECT_EQ(normal.SourceKeys, bits({{12, 0x80}}));
    EXPECT_FALSE(normal.IsFnLayer());
    const FullRemapEntry fn = EntryForKey(4, true);
    EXPECT_EQ(fn.SourceKeys, bits({{19, 0x0A}}));
    EXPECT_TRUE(fn.IsFnLayer());
    EXPECT_EQ(fn.Target, RemapTarget{});
}

} // namespace
