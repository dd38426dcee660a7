/*
 * Checks the record store of a reprogram block. A record is found by its source keys (key bit plus
 * the FN layer bit). AddOrReplaceRecord rewrites a match in place, keeping that slot's Reserved
 * byte, and otherwise appends into the slot after the last record. RemoveRecord drops every match,
 * moves the survivors forward in order and zeroes the slots behind them. The caller's recordCount
 * and block.Count are updated together.
 */
#include "keyboards/split_reprogram_block.h"
#include "split_test_support.h"

#include <gtest/gtest.h>

namespace {

// A layer with records of A (normal), S (Fn), A (Fn) and D (normal), Reserved bytes as read
// from a keyboard, and stale bytes in the slot after them.
struct Layer {
    SplitReprogramBlock block;
    // Matches block.Count; slot 4 beyond it holds stale data, so the tests can see what an append
    // keeps.
    WORD recordCount = 4;

    Layer() {
        SetReprogramMagic(block);
        block.Count = 4;
        // Each slot gets a different Reserved byte, so the tests can tell which slot was written.
        block.Records[0] = recordOf(50, false, {K(21)}, 0x11);
        block.Records[1] = recordOf(51, true, {K(22)}, 0x22);
        block.Records[2] = recordOf(50, true, {K(23)}, 0x33);
        block.Records[3] = recordOf(52, false, {K(24)}, 0x44);
        block.Records[4] = {bitmapOf({K(5)}), bitmapOf({K(6)}), 0x55};
    }
};

// Source and target of recordOf, without the Reserved byte.
SplitRemapEntry entryOf(std::size_t key, bool fnLayer, std::initializer_list<SplitKeyBit> targets) {
    return recordOf(key, fnLayer, targets).Entry();
}

TEST(SplitRecordStore, ReplacesInPlaceOrAppends) {
    struct Case {
        const char* name;
        SplitRemapEntry entry;
        RecordEdit store;
        std::size_t slot;
        WORD countAfter;
        BYTE reservedAfter;
    };
    // Replacing keeps the slot's Reserved byte (0x11 in slot 0, 0x33 in slot 2). D has only a
    // normal record, so its Fn layer is appended into slot 4, keeping the stale 0x55 and raising
    // the count to 5.
    const Case cases[] = {
        {"normal layer of A", entryOf(50, false, {K(30)}), RecordEdit::Replaced, 0, 4, 0x11},
        {"Fn layer of A", entryOf(50, true, {K(30)}), RecordEdit::Replaced, 2, 4, 0x33},
        {"Fn layer of D is new", entryOf(52, true, {K(30)}), RecordEdit::Appended, 4, 5, 0x55},
        {"F is new", entryOf(53, false, {K(30), K(63)}), RecordEdit::Appended, 4, 5, 0x55},
    };
    for (const Case& c : cases) {
        Layer layer;
        const SplitReprogramBlock before = layer.block;
        EXPECT_EQ(AddOrReplaceRecord(layer.block, layer.recordCount, c.entry), c.store) << c.name;
        EXPECT_EQ(layer.recordCount, c.countAfter) << c.name;
        EXPECT_EQ(layer.block.Count, c.countAfter) << c.name;
        EXPECT_EQ(layer.block.Records[c.slot].Entry(), c.entry) << c.name;
        EXPECT_EQ(layer.block.Records[c.slot].Reserved, c.reservedAfter) << c.name;
        // Every other slot must stay exactly as before.
        for (std::size_t i = 0; i < SPLIT_REMAP_RECORD_COUNT; ++i) {
            if (i != c.slot) {
                EXPECT_EQ(layer.block.Records[i], before.Records[i]) << c.name << " slot " << i;
            }
        }
    }
}

TEST(SplitRecordStore, RemovesEveryMatchAndCompacts) {
    struct Case {
        const char* name;
        SplitRemapEntry entry;
        RecordEdit removed;
        std::vector<std::size_t> keptFrom; // slots of the layer, in their new order
        WORD blockCountAfter;
    };
    // Matching ignores the target, so empty targets find the record. Removing slot 2 moves slot 3
    // up to slot 2.
    const Case cases[] = {
        {"Fn layer of A only", entryOf(50, true, {}), RecordEdit::Removed, {0, 1, 3}, 3},
        {"normal layer of A only", entryOf(50, false, {}), RecordEdit::Removed, {1, 2, 3}, 3},
        // The stale slot after the records is cleared too; the count stays as it was.
        {"a key without records", entryOf(53, false, {}), RecordEdit::NothingFound, {0, 1, 2, 3}, 4},
    };
    for (const Case& c : cases) {
        Layer layer;
        const SplitReprogramBlock before = layer.block;
        EXPECT_EQ(RemoveRecord(layer.block, layer.recordCount, c.entry), c.removed) << c.name;
        // The caller's count equals the number of records kept.
        EXPECT_EQ(layer.recordCount, c.keptFrom.size()) << c.name;
        EXPECT_EQ(layer.block.Count, c.blockCountAfter) << c.name;
        for (std::size_t i = 0; i < c.keptFrom.size(); ++i)
            EXPECT_EQ(layer.block.Records[i], before.Records[c.keptFrom[i]]) << c.name << " slot " << i;
        for (std::size_t i = c.keptFrom.size(); i < SPLIT_REMAP_RECORD_COUNT; ++i)
            EXPECT_EQ(layer.block.Records[i], SplitRemapRecord{}) << c.name << " slot " << i;
    }
}

// Slot 3 is made a copy of slot 0, so both A records in the normal layer are removed, leaving S
// and A in the Fn layer in their old order.
TEST(SplitRecordStore, RemovesDuplicates) {
    Layer layer;
    layer.block.Records[3] = layer.block.Records[0];
    EXPECT_EQ(RemoveRecord(layer.block, layer.recordCount, entryOf(50, false, {})), RecordEdit::Removed);
    EXPECT_EQ(layer.recordCount, 2);
    EXPECT_EQ(layer.block.Records[0].SourceKeys, sourceOf(51, true));
    EXPECT_EQ(layer.block.Records[1].SourceKeys, sourceOf(50, true));
}

// With recordCount 0 no slot is searched, although the block holds four records, and nothing is
// cleared.
TEST(SplitRecordStore, NoRecordsInUseLeavesTheBlock) {
    Layer layer;
    layer.recordCount = 0;
    const SplitReprogramBlock before = layer.block;
    EXPECT_EQ(RemoveRecord(layer.block, layer.recordCount, entryOf(50, false, {})), RecordEdit::NothingFound);
    EXPECT_EQ(layer.block, before);
}

// A Count of 101 cannot fit 100 slots. AcceptedRecordCount's result makes the next append land in
// slot 0 with a count of 1, keeping slot 0's Reserved byte 0x77.
TEST(SplitRecordStore, BlockLoadedWithTooManyRecordsStartsAtSlotZero) {
    SplitReprogramBlock block;
    SetReprogramMagic(block);
    block.Count = 101;
    block.Records[0].Reserved = 0x77;
    WORD recordCount = AcceptedRecordCount(block);
    const SplitRemapEntry entry = entryOf(5, false, {K(6)});
    EXPECT_EQ(AddOrReplaceRecord(block, recordCount, entry), RecordEdit::Appended);
    EXPECT_EQ(recordCount, 1);
    EXPECT_EQ(block.Count, 1);
    EXPECT_EQ(block.Records[0].Entry(), entry);
    EXPECT_EQ(block.Records[0].Reserved, 0x77);
}

TEST(SplitRecordStore, HundredAndFirstRecordIsRefused) {
    SplitReprogramBlock block;
    WORD recordCount = 0;
    // 86 keys in the normal layer, 14 in the Fn layer.
    for (std::size_t n = 0; n < SPLIT_REMAP_RECORD_COUNT; ++n) {
        const std::size_t key = 5 + n % 86;
        ASSERT_EQ(AddOrReplaceRecord(block, recordCount, entryOf(key, n >= 86, {K(21)})),
                  RecordEdit::Appended);
    }
    ASSERT_EQ(recordCount, 100);
    const SplitReprogramBlock full = block;

    // A new source once 100 records are stored is refused, and the block and count stay as they
    // were.
    EXPECT_EQ(AddOrReplaceRecord(block, recordCount, entryOf(60, true, {K(21)})), RecordEdit::Full);
    EXPECT_EQ(block, full);
    EXPECT_EQ(recordCount, 100);
    // The Full message states the limit of 100.
    EXPECT_TRUE(RecordEditMessage(SPLIT_RECORD_LAYOUT, RecordEdit::Full).contains(QStringLiteral("100")));

    // A key that has its record may still change it.
    EXPECT_EQ(AddOrReplaceRecord(block, recordCount, entryOf(5, false, {K(22)})), RecordEdit::Replaced);
    EXPECT_EQ(block.Records[0].Target, bitmapOf({K(22)}));
}

} // namespace
