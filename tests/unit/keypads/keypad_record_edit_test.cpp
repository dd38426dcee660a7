/*
 * Exercises AddOrReplaceRecord and RemoveRecord on blocks built by the test helpers, checking the
 * outcome and the keys of the records in use afterwards. A refused edit must leave the block
 * unchanged and yield a message; any other edit yields no message. Separate tests check two
 * things. A replacing store must keep each kind's reserved tail bytes of the target.
 * storeRecordInBothLayers must apply a change-layer record to two layers together or to neither.
 */
#include "keypad_test_blocks.h"
#include "keypads/keypad_reprogram_block.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

enum class Op { Store, Remove };

// start builds the block before the edit from the kind. key is the key index that is stored or
// removed.
struct EditCase {
    const char* name;
    KeypadKind kind;
    std::function<KeypadReprogramBlock(KeypadKind)> start;
    Op op;
    std::size_t key;
    RecordEdit result;
    std::vector<int> keysAfter; // records in use afterwards, by key
};

class KeypadRecordEdits : public ::testing::TestWithParam<EditCase> {};

TEST_P(KeypadRecordEdits, RecordsAfterTheEdit) {
    const EditCase& c = GetParam();
    // Kept as a copy so that a refused edit can be compared with the untouched block.
    const KeypadReprogramBlock before = c.start(c.kind);
    KeypadReprogramBlock block = before;
    // A store writes c.key with a target marked 0x99, which differs from the helper's marks of
    // 0x10 + key, so a replaced record can be told from the old one. A removal matches on the
    // key's source bitmap alone.
    const RecordEdit result =
        c.op == Op::Store ? AddOrReplaceRecord(block, block.Count,
                                               makeKeypadRecord(c.key, markedTarget(0x99), c.kind).Entry(),
                                               keypadRecordLayout(c.kind))
                          : RemoveRecord(block, block.Count, sourceKeysOf(c.key));

    EXPECT_EQ(result, c.result);
    if (IsRefusedEdit(result)) {
        EXPECT_EQ(block, before) << "a refused edit changes nothing";
        EXPECT_FALSE(RecordEditMessage(keypadRecordLayout(c.kind), result).isEmpty());
        return;
    }
    EXPECT_TRUE(RecordEditMessage(keypadRecordLayout(c.kind), result).isEmpty());
    EXPECT_EQ(keysInUse(block), c.keysAfter);
    // Magic and Layout are header fields that no edit may touch.
    EXPECT_EQ(block.Magic, before.Magic);
    EXPECT_EQ(block.Layout, before.Layout);
    // The stored record is found by its source bitmap rather than by slot, because a replace keeps
    // the old slot and an append takes the next one.
    if (c.op == Op::Store) {
        const auto records = RecordsInUse(block);
        const auto stored =
            std::find_if(records.begin(), records.end(), [&c](const KeypadRemapRecord& record) {
                return record.SourceKeys == sourceKeysOf(c.key);
            });
        ASSERT_NE(stored, records.end());
        EXPECT_EQ(stored->Target, markedTarget(0x99));
    }
    // Slots behind the records in use hold nothing after a removal.
    if (result == RecordEdit::Removed) {
        // Counting starts from the new Count. After one of three records is removed, slot 2 onward
        // must equal an empty record.
        for (std::size_t r = block.Count; r < KEYPAD_RECORD_COUNT_MAX; ++r)
            EXPECT_EQ(block.Records[r], KeypadRemapRecord{}) << "slot " << r;
    }
}

// Keys 4, 10 and 21 (Tab, Enter, Del) in slots 0 to 2, each with target mark 0x10 + key.
KeypadReprogramBlock threeKeys(KeypadKind kind) {
    return blockWithKeys(kind, {4, 10, 21});
}
KeypadReprogramBlock noKeys(KeypadKind kind) {
    return emptyKeypadBlock(kind);
}
// Slot 13 of the full block of strangers gets key 5, so the block stays full but holds one record
// for a real key.
KeypadReprogramBlock fullWithKey5(KeypadKind kind) {
    KeypadReprogramBlock block = fullBlockOfStrangers(kind);
    block.Records[13] = makeKeypadRecord(5, markedTarget(1), kind);
    return block;
}
// A Count of 23 is one the editor reports as Damaged, for both a store and a removal.
KeypadReprogramBlock damaged(KeypadKind kind) {
    KeypadReprogramBlock block = threeKeys(kind);
    block.Count = 23;
    return block;
}

// Expected keys for a full block of strangers in which only the given slot names a real key.
std::vector<int> strangersWith(std::size_t slot, int key) {
    std::vector<int> keys(KEYPAD_RECORD_COUNT_MAX, -1);
    keys[slot] = key;
    return keys;
}

// A full block refuses only a key it does not already hold. Removing key 5 from the full block
// leaves KEYPAD_RECORD_COUNT_MAX - 1 records, all strangers.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeypadRecordEdits,
    ::testing::Values(
        EditCase{"AppendToEmpty", KeypadKind::BleNumPad, noKeys, Op::Store, 7, RecordEdit::Appended, {7}},
        EditCase{"AppendBehind",
                 KeypadKind::NumPad,
                 threeKeys,
                 Op::Store,
                 0,
                 RecordEdit::Appended,
                 {4, 10, 21, 0}},
        EditCase{"ReplaceInPlace",
                 KeypadKind::NumPad,
                 threeKeys,
                 Op::Store,
                 10,
                 RecordEdit::Replaced,
                 {4, 10, 21}},
        EditCase{"RemoveFirstOfThree",
                 KeypadKind::BleNumPad,
                 threeKeys,
                 Op::Remove,
                 4,
                 RecordEdit::Removed,
                 {10, 21}},
        EditCase{"RemoveLast", KeypadKind::NumPad, threeKeys, Op::Remove, 21, RecordEdit::Removed, {4, 10}},
        EditCase{"RemoveAbsentKey",
                 KeypadKind::NumPad,
                 threeKeys,
                 Op::Remove,
                 5,
                 RecordEdit::NothingFound,
                 {4, 10, 21}},
        EditCase{
            "RemoveFromEmpty", KeypadKind::BleNumPad, noKeys, Op::Remove, 5, RecordEdit::NothingFound, {}},
        EditCase{"FullBlockRefusesANewKey",
                 KeypadKind::BleNumPad,
                 fullBlockOfStrangers,
                 Op::Store,
                 5,
                 RecordEdit::Full,
                 {}},
        EditCase{"FullBlockReplacesTheKeysRecord", KeypadKind::NumPad, fullWithKey5, Op::Store, 5,
                 RecordEdit::Replaced, strangersWith(13, 5)},
        EditCase{"FullBlockRemovesTheKeysRecord", KeypadKind::NumPad, fullWithKey5, Op::Remove, 5,
                 RecordEdit::Removed, std::vector<int>(KEYPAD_RECORD_COUNT_MAX - 1, -1)},
        EditCase{
            "DamagedCountRefusesAStore", KeypadKind::NumPad, damaged, Op::Store, 4, RecordEdit::Damaged, {}},
        EditCase{"DamagedCountRefusesARemoval",
                 KeypadKind::BleNumPad,
                 damaged,
                 Op::Remove,
                 4,
                 RecordEdit::Damaged,
                 {}}),
    [](const auto& row) { return std::string(row.param.name); });

// The replacing target is all 0x33. For the NumPad, i 0 to 18 read 0x33 and i 19 keeps the
// reserved 0xA9. For the BLE NumPad, i 17 and 18 also keep 0xA7 and 0xA8.
TEST(KeypadRecordEdit, ReplacingLeavesTheReservedBytes) {
    // The BLE NumPad's target ends at byte 17 of the 20 after the source keys; the NumPad's at 19.
    for (const auto& [kind, keptFrom] : {std::pair{KeypadKind::BleNumPad, std::size_t{17}},
                                         std::pair{KeypadKind::NumPad, std::size_t{19}}}) {
        KeypadReprogramBlock block = blockWithKeys(kind, {6});
        block.Records[0].Target[17] = 0xA7;
        block.Records[0].Target[18] = 0xA8;
        block.Records[0].Reserved = 0xA9;
        KeypadTarget wide{};
        wide.fill(0x33);
        KeypadRemapRecord entry;
        entry.SourceKeys = sourceKeysOf(6);
        entry.Target = wide;

        ASSERT_EQ(AddOrReplaceRecord(block, block.Count, entry.Entry(), keypadRecordLayout(kind)),
                  RecordEdit::Replaced);
        // In the encoded record the 20 bytes after the source keys start at offset 22: first the
        // target bytes, then the Reserved byte at offset 41.
        const KeypadRecordImage bytes = block.Records[0].encode();
        const BYTE reserved[] = {0xA7, 0xA8, 0xA9};
        for (std::size_t i = 0; i < 20; ++i) {
            // reserved[i - 17] is read only when i >= keptFrom, and keptFrom is at least 17, so
            // the index stays in 0 to 2.
            const BYTE expected = i < keptFrom ? 0x33 : reserved[i - 17];
            EXPECT_EQ(bytes[22 + i], expected) << "target byte " << i;
        }
    }
}

TEST(KeypadRecordEdit, ChangeLayerGoesIntoBothLayers) {
    KeypadReprogramBlock layer1 = blockWithKeys(KeypadKind::NumPad, {3, 8});
    KeypadReprogramBlock layer2 = blockWithKeys(KeypadKind::NumPad, {8});
    const KeypadRemapRecord entry =
        makeKeypadRecord(3, functionTarget(KeypadFunction::ChangeLayer), KeypadKind::NumPad);

    // Layer 1 already holds key 3 and replaces it in slot 0, while layer 2 appends it behind key
    // 8. The combined result reports Appended.
    EXPECT_EQ(storeRecordInBothLayers(layer1, layer2, entry), RecordEdit::Appended);
    EXPECT_EQ(keysInUse(layer1), (std::vector<int>{3, 8}));
    EXPECT_EQ(keysInUse(layer2), (std::vector<int>{8, 3}));
    EXPECT_EQ(layer1.Records[0].Target, entry.Target);
    EXPECT_EQ(layer2.Records[1].Target, entry.Target);

    // A second store finds key 3 in both layers, so both replace and both counts stay 2.
    EXPECT_EQ(storeRecordInBothLayers(layer1, layer2, entry), RecordEdit::Replaced);
    EXPECT_EQ(layer1.Count, 2);
    EXPECT_EQ(layer2.Count, 2);
}

// Layer 2 is full of strangers and refuses key 3. Layer 1, which could have taken it, must be left
// unchanged as well.
TEST(KeypadRecordEdit, ChangeLayerRefusedByOneLayerChangesNeither) {
    KeypadReprogramBlock layer1 = blockWithKeys(KeypadKind::NumPad, {8});
    KeypadReprogramBlock layer2 = fullBlockOfStrangers(KeypadKind::NumPad);
    const KeypadReprogramBlock before1 = layer1;
    const KeypadReprogramBlock before2 = layer2;
    const KeypadRemapRecord entry =
        makeKeypadRecord(3, functionTarget(KeypadFunction::ChangeLayer), KeypadKind::NumPad);

    EXPECT_EQ(storeRecordInBothLayers(layer1, layer2, entry), RecordEdit::Full);
    EXPECT_EQ(layer1, before1);
    EXPECT_EQ(layer2, before2);
}

} // namespace
