#pragma once

#include "device/hid_protocol.h"
#include "keypads/keypad_key_table.h"
#include "keypads/keypad_model.h"
#include "keypads/keypad_target.h"
#include "keytables/record_table.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>

// A keypad's key map as the device keeps it in data flash and a ".QXN" file holds it:
//
//   offset  size  field
//   0       11    Magic   ASCII, no terminator; the keypad's own (keypadModel(kind).magic)
//   11      1     Layout  layout code (keypad_layout.h)
//   12      2     Count   u16, records in use, 0 to 22
//   14      924   Records 22 records of 42 bytes, 0 to Count - 1 in use
//
// A record: 22 bytes SourceKeys (one key's bit), then the target (17 bytes on the BLE
// NumPad, 19 on the NumPad), then reserved bytes up to 42, which edits leave as they are.
// A block has one record per key at most, found by comparing all 22 source-key bytes; its
// Count is the count, and one beyond the block refuses every edit.
//
// A data file is the first 938 bytes of the file (a longer file's tail is ignored), taken
// when its count is valid; either keypad opens the other's files, and the magic is put
// right when the map is written to a keypad. Saving writes the block as it stands.

inline constexpr RecordTableLayout KEYPAD_NUMPAD_RECORD_LAYOUT{
    .magic = KEYPAD_MAGIC_NUMPAD,
    .headSize = 1,
    .keySize = KEYPAD_SOURCE_KEYS_SIZE,
    .targetSize = KEYPAD_TARGET_SIZE,
    .recordCountMax = KEYPAD_KEY_COUNT,
    .editedTargetSize = KEYPAD_TARGET_SIZE_NUMPAD,
    .count = RecordCount::Block,
    .file = {.exactSize = false, .magicChecked = false, .magicStamped = false},
    .texts = {.fileKind = "a keypad data file",
              .records = "records",
              .holder = "a key map holds",
              .savedThing = "key map",
              .full =
                  "The key map has no free record for this key: all %1 records are in use by other entries. "
                  "The change was not stored. RESET starts an empty key map.",
              .damaged =
                  "The key map is damaged: it claims more records than it can hold. The change was not "
                  "stored. RESET starts an empty key map."},
};

// The BLE NumPad's: its own magic, and only 17 target bytes that an edit writes.
inline constexpr RecordTableLayout KEYPAD_BLE_NUMPAD_RECORD_LAYOUT = [] {
    RecordTableLayout layout = KEYPAD_NUMPAD_RECORD_LAYOUT;
    layout.magic = KEYPAD_MAGIC_BLE_NUMPAD;
    layout.editedTargetSize = KEYPAD_TARGET_SIZE_BLE_NUMPAD;
    return layout;
}();
static_assert(SameShape(KEYPAD_NUMPAD_RECORD_LAYOUT, KEYPAD_BLE_NUMPAD_RECORD_LAYOUT));

inline constexpr std::size_t KEYPAD_COUNT_OFFSET = KEYPAD_NUMPAD_RECORD_LAYOUT.countOffset();
inline constexpr std::size_t KEYPAD_RECORD_COUNT_MAX = KEYPAD_NUMPAD_RECORD_LAYOUT.recordCountMax;
inline constexpr std::size_t KEYPAD_BLOCK_SIZE = KEYPAD_REPROGRAM_BLOCK_SIZE;
static_assert(LaysOut(KEYPAD_NUMPAD_RECORD_LAYOUT, 12, 14, 42, KEYPAD_BLOCK_SIZE));
static_assert(KEYPAD_RECORD_COUNT_MAX == KEYPAD_KEY_COUNT, "room for one record per key");

// One block type serves both keypads: all 19 bytes that may be target are kept; on the BLE
// NumPad bytes 17 and 18 are reserved.
using KeypadRemapRecord = TableRecord<KEYPAD_NUMPAD_RECORD_LAYOUT>;
using KeypadReprogramBlock = RecordTable<KEYPAD_NUMPAD_RECORD_LAYOUT>;
using KeypadMagic = std::array<BYTE, KEYPAD_MAGIC_SIZE>;
using KeypadBlockImage = KeypadReprogramBlock::Image;
using KeypadRecordImage = KeypadRemapRecord::Image;
static_assert(std::is_same_v<decltype(KeypadRemapRecord::SourceKeys), KeypadSourceKeyBitmap>);
static_assert(std::is_same_v<decltype(KeypadRemapRecord::Target), KeypadTarget>);

constexpr const RecordTableLayout& keypadRecordLayout(KeypadKind kind) {
    return kind == KeypadKind::BleNumPad ? KEYPAD_BLE_NUMPAD_RECORD_LAYOUT : KEYPAD_NUMPAD_RECORD_LAYOUT;
}

// The record's target as the keypad reads it: bytes past its target size are zero.
inline KeypadTarget targetOf(const KeypadRemapRecord& record, KeypadKind kind) {
    KeypadTarget target{};
    std::copy_n(record.Target.begin(), keypadRecordLayout(kind).editedTargetSize, target.begin());
    return target;
}

// A record for the key with the target; the target's bytes past the keypad's target size
// are left out.
inline KeypadRemapRecord makeKeypadRecord(std::size_t keyIndex, const KeypadTarget& target, KeypadKind kind) {
    KeypadRemapRecord record;
    record.SourceKeys = sourceKeysOf(keyIndex);
    std::copy_n(target.begin(), keypadRecordLayout(kind).editedTargetSize, record.Target.begin());
    return record;
}

inline bool hasKeypadMagic(const KeypadReprogramBlock& block, KeypadKind kind) {
    return HasReprogramMagic(block, keypadRecordLayout(kind));
}

// The keypad's block layout, for IsCutKeyMapBlock.
constexpr KeyMapBlockLayout keypadKeyMapLayout(KeypadKind kind) {
    return keypadRecordLayout(kind).blockLayout();
}

// What a complete read from the keypad must give before the page uses it: the keypad's own
// magic, a valid count and no record erased by a cut write. Anything else is a damaged or
// foreign key map.
inline bool isValidKeyMap(const KeypadReprogramBlock& block, KeypadKind kind) {
    return hasKeypadMagic(block, kind) && HasValidCount(block) &&
           !IsCutKeyMapBlock(block.encode(), keypadKeyMapLayout(kind));
}

// No records, layout 0, the keypad's magic: what a reset writes.
inline KeypadReprogramBlock emptyKeypadBlock(KeypadKind kind) {
    return EmptyRecordTable<KEYPAD_NUMPAD_RECORD_LAYOUT>(keypadRecordLayout(kind));
}

// The keypad's magic into the block; every block gets it before it is written to the
// keypad, also one loaded from the other keypad's file.
inline void stampKeypadMagic(KeypadReprogramBlock& block, KeypadKind kind) {
    SetReprogramMagic(block, keypadRecordLayout(kind));
}

// The block when it is a valid key map of the keypad, else an empty one with its magic.
inline KeypadReprogramBlock validOrEmptyKeyMap(const KeypadReprogramBlock& block, KeypadKind kind) {
    return isValidKeyMap(block, kind) ? block : emptyKeypadBlock(kind);
}

// The NumPad's CHANGE LAYER: entry into both layers' key maps, or into neither when one of
// them refuses it. Appended when one of them got a new record, else Replaced.
inline RecordEdit storeRecordInBothLayers(KeypadReprogramBlock& layer1, KeypadReprogramBlock& layer2,
                                          const KeypadRemapRecord& entry) {
    KeypadReprogramBlock first = layer1;
    KeypadReprogramBlock second = layer2;
    const RecordEdit firstEdit = AddOrReplaceRecord(first, first.Count, entry.Entry());
    if (IsRefusedEdit(firstEdit))
        return firstEdit;
    const RecordEdit secondEdit = AddOrReplaceRecord(second, second.Count, entry.Entry());
    if (IsRefusedEdit(secondEdit))
        return secondEdit;
    layer1 = first;
    layer2 = second;
    return firstEdit == RecordEdit::Appended || secondEdit == RecordEdit::Appended ? RecordEdit::Appended
                                                                                   : RecordEdit::Replaced;
}
