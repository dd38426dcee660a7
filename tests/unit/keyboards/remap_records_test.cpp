/*
 * Tests the editing of the working key-map block. AddOrReplaceRecord, RemoveRecord and
 * FindRecordOfKey take the block together with a separate recordCount, which is the number of
 * leading records the editing treats as in use; an edit writes the new count back to block.Count.
 * A key owns at most one record across both layers. Adding the same key again replaces that record
 * in place and keeps its Reserved byte. Removal closes the gap while keeping the order. The block
 * holds at most 110 records.
 */
#include "keyboards/full_key_positions.h"

#include <vector>

#include <gtest/gtest.h>

namespace {

// Distinct key indices. kA is 64, the index GetKeyIndex reports for byte 12 bit 0x80, and kEsc is
// index 0.
constexpr int kA = 64;
constexpr int kB = 85;
constexpr int kC = 83;
constexpr int kEsc = 0;

// One record in short form. Only byte 1 of the target varies, and reserved defaults to 0.
struct Rec {
    int key;
    bool fn;
    BYTE target; // byte 1 of the target, enough to tell targets apart
    BYTE reserved = 0;
};

// The entry gets the key bits of EntryForKey for its layer, with target byte 1 set to tell targets
// apart.
FullRemapEntry entry(int key, bool fn, BYTE target) {
    FullRemapEntry e = EntryForKey(key, fn);
    e.Target[1] = target;
    return e;
}

// Records fill slots 0 onward in order and Count is set to match. The slots after them stay as
// EmptyReprogramBlock leaves them, so an expected block has zeros past its records.
FullReprogramBlock blockOf(const std::vector<Rec>& records) {
    FullReprogramBlock block = EmptyReprogramBlock();
    for (std::size_t i = 0; i < records.size(); ++i) {
        const FullRemapEntry e = entry(records[i].key, records[i].fn, records[i].target);
        block.Records[i] = {e.SourceKeys, e.Target, records[i].reserved};
    }
    block.Count = static_cast<WORD>(records.size());
    return block;
}

enum class Op { Add, Remove };

// When a case names no outcome, it expects Replaced.
struct Case {
    const char* what;
    std::vector<Rec> before;
    Op op;
    Rec edit;
    std::vector<Rec> after;
    RecordEdit outcome = RecordEdit::Replaced;
};

// Layers do not matter when matching a key. An Fn-layer edit replaces a normal-layer record of the
// same key in the same slot, and a removal in either layer removes the key's record from the
// other.
TEST(RemapRecords, EditsOfTheWorkingBlock) {
    const Case cases[] = {
        {"append to an empty block", {}, Op::Add, {kA, false, 5}, {{kA, false, 5}}, RecordEdit::Appended},
        {"append after the others",
         {{kB, false, 1}},
         Op::Add,
         {kA, false, 5},
         {{kB, false, 1}, {kA, false, 5}},
         RecordEdit::Appended},
        {"the same key again replaces its target",
         {{kB, false, 1}, {kA, false, 5}},
         Op::Add,
         {kA, false, 6},
         {{kB, false, 1}, {kA, false, 6}},
         RecordEdit::Replaced},
        {"the Fn layer replaces the normal layer",
         {{kA, false, 5}, {kB, false, 1}},
         Op::Add,
         {kA, true, 7},
         {{kA, true, 7}, {kB, false, 1}},
         RecordEdit::Replaced},
        {"the normal layer replaces the Fn layer",
         {{kA, true, 7}},
         Op::Add,
         {kA, false, 8},
         {{kA, false, 8}},
         RecordEdit::Replaced},
        {"replacing keeps the reserved byte",
         {{kA, false, 5, 0x5A}},
         Op::Add,
         {kA, false, 6},
         {{kA, false, 6, 0x5A}},
         RecordEdit::Replaced},
        {"removing keeps the others in order",
         {{kB, false, 1}, {kA, false, 5}, {kC, false, 3, 0x33}},
         Op::Remove,
         {kA, false, 0},
         {{kB, false, 1}, {kC, false, 3, 0x33}},
         RecordEdit::Removed},
        {"removing in the Fn layer removes the normal layer's record",
         {{kA, false, 5}, {kB, true, 1}},
         Op::Remove,
         {kA, true, 0},
         {{kB, true, 1}},
         RecordEdit::Removed},
        {"removing a key without a record",
         {{kB, false, 1}},
         Op::Remove,
         {kA, false, 0},
         {{kB, false, 1}},
         RecordEdit::NothingFound},
        {"removing from an empty block", {}, Op::Remove, {kA, false, 0}, {}, RecordEdit::NothingFound},
    };
    for (const Case& c : cases) {
        FullReprogramBlock block = blockOf(c.before);
        // The count is passed separately from block.Count because the two can differ, as the
        // refused-count test below shows.
        WORD recordCount = block.Count;
        const FullRemapEntry edit = entry(c.edit.key, c.edit.fn, c.edit.target);
        if (c.op == Op::Add)
            EXPECT_EQ(AddOrReplaceRecord(block, recordCount, edit), c.outcome) << c.what;
        else
            EXPECT_EQ(RemoveRecord(block, recordCount, edit), c.outcome) << c.what;
        // Every slot after the records in use is zero, as in the expected block.
        EXPECT_EQ(block, blockOf(c.after)) << c.what;
        // Comparing whole blocks also checks that block.Count was updated along with recordCount.
        EXPECT_EQ(recordCount, c.after.size()) << c.what;
    }
}

// An append writes the key bits and the target into the next slot but leaves that slot's Reserved
// byte as it found it. Count goes from 0 to 1.
TEST(RemapRecords, AppendedRecordKeepsItsSlotsReservedByte) {
    FullReprogramBlock block = EmptyReprogramBlock();
    block.Records[0].Reserved = 0x77;
    WORD recordCount = 0;
    ASSERT_EQ(AddOrReplaceRecord(block, recordCount, entry(kA, false, 5)), RecordEdit::Appended);
    EXPECT_EQ(block.Records[0].Reserved, 0x77);
    EXPECT_EQ(block.Count, 1);
}

// Keys 0 to 109 fill all 110 slots in index order. The 111th key, index 110, is refused with Full,
// and neither the block nor the count changes.
TEST(RemapRecords, TheBlockIsFullAtOneHundredAndTenKeys) {
    FullReprogramBlock block = EmptyReprogramBlock();
    WORD recordCount = 0;
    for (int key = 0; key < 110; ++key)
        ASSERT_EQ(AddOrReplaceRecord(block, recordCount, entry(key, false, 1)), RecordEdit::Appended) << key;
    EXPECT_EQ(recordCount, 110);
    EXPECT_EQ(block.Count, 110);

    const FullReprogramBlock full = block;
    EXPECT_EQ(AddOrReplaceRecord(block, recordCount, entry(110, false, 1)), RecordEdit::Full);
    EXPECT_EQ(block, full);
    EXPECT_EQ(recordCount, 110);
    // The refused key has no record, so it keeps its unchanged face.
    EXPECT_EQ(FindRecordOfKey(block, recordCount, 110), -1); // the refused key shows its own face
    EXPECT_FALSE(RecordEditMessage(FULL_RECORD_LAYOUT, RecordEdit::Full).isEmpty());

    // A key that has its record can still be changed, in either layer.
    EXPECT_EQ(AddOrReplaceRecord(block, recordCount, entry(kA, true, 9)), RecordEdit::Replaced);
    // Keys were appended in index order, so kA, index 64, sits in slot 64. The replacement moves
    // it to the Fn layer while Count stays at 110.
    EXPECT_EQ(block.Records[kA].Target[1], 9);
    EXPECT_TRUE(block.Records[kA].IsFnLayer());
    EXPECT_EQ(block.Count, 110);
}

// A block whose count the page refused (over 110) holds records that the editing never sees.
TEST(RemapRecords, ARefusedCountLeavesNoRecordsToEdit) {
    // A stored count of 111 gives an accepted count of 0. The remove therefore finds nothing and
    // leaves block.Count at 111. The add then appends into slot 0, overwriting kA's old record,
    // and sets Count to 1.
    FullReprogramBlock block = blockOf({{kA, false, 5}, {kB, false, 1}});
    block.Count = 111;
    WORD recordCount = AcceptedRecordCount(block);
    ASSERT_EQ(recordCount, 0);

    EXPECT_EQ(RemoveRecord(block, recordCount, entry(kA, false, 0)), RecordEdit::NothingFound);
    EXPECT_EQ(block.Count, 111);
    EXPECT_EQ(AddOrReplaceRecord(block, recordCount, entry(kB, false, 4)), RecordEdit::Appended);
    EXPECT_EQ(recordCount, 1);
    EXPECT_EQ(block.Count, 1);
    EXPECT_EQ(GetKeyIndex(block.Records[0].SourceKeys), kB);
    EXPECT_EQ(block.Records[0].Target[1], 4);
}

// Only the first count slots are searched. With a count of 2, kA in slot 2 is not found. The
// Fn-layer kEsc record is found by its key index, and index -1 matches nothing.
TEST(RemapRecords, FindRecordOfKeyLooksOnlyAtTheRecordsInUse) {
    const FullReprogramBlock block = blockOf({{kB, false, 1}, {kEsc, true, 2}, {kA, false, 3}});
    EXPECT_EQ(FindRecordOfKey(block, 3, kEsc), 1);
    EXPECT_EQ(FindRecordOfKey(block, 3, kA), 2);
    EXPECT_EQ(FindRecordOfKey(block, 2, kA), -1);
    EXPECT_EQ(FindRecordOfKey(block, 3, kC), -1);
    EXPECT_EQ(FindRecordOfKey(block, 3, -1), -1);
}

} // namespace
