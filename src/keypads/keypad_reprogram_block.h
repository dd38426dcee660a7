#pragma once

#include "device/hid_protocol.h"
#include "device/keymap_block_check.h"
#include "keypads/keypad_key_table.h"
#include "keypads/keypad_model.h"
#include "keypads/keypad_target.h"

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

inline constexpr std::size_t KEYPAD_LAYOUT_OFFSET = KEYPAD_MAGIC_SIZE;
inline constexpr std::size_t KEYPAD_COUNT_OFFSET = KEYPAD_LAYOUT_OFFSET + 1;
inline constexpr std::size_t KEYPAD_RECORDS_OFFSET = KEYPAD_COUNT_OFFSET + 2;
inline constexpr std::size_t KEYPAD_RECORD_SIZE = 42;
inline constexpr std::size_t KEYPAD_RECORD_COUNT_MAX = 22;
inline constexpr std::size_t KEYPAD_RECORD_TARGET_OFFSET = KEYPAD_SOURCE_KEYS_SIZE;
inline constexpr std::size_t KEYPAD_RECORD_RESERVED_OFFSET = KEYPAD_RECORD_TARGET_OFFSET + KEYPAD_TARGET_SIZE;
inline constexpr std::size_t KEYPAD_BLOCK_SIZE = KEYPAD_REPROGRAM_BLOCK_SIZE;

static_assert(KEYPAD_RECORDS_OFFSET == 14);
static_assert(KEYPAD_RECORD_RESERVED_OFFSET + 1 == KEYPAD_RECORD_SIZE);
static_assert(KEYPAD_RECORDS_OFFSET + KEYPAD_RECORD_COUNT_MAX * KEYPAD_RECORD_SIZE == KEYPAD_BLOCK_SIZE);
static_assert(KEYPAD_RECORD_COUNT_MAX == KEYPAD_KEY_COUNT, "room for one record per key");

using KeypadMagic = std::array<char, KEYPAD_MAGIC_SIZE>;
using KeypadBlockImage = std::array<BYTE, KEYPAD_BLOCK_SIZE>;
using KeypadRecordImage = std::array<BYTE, KEYPAD_RECORD_SIZE>;

struct KeypadRemapRecord {
    KeypadSourceKeyBitmap SourceKeys{};
    // All 19 bytes that may be target; on the BLE NumPad bytes 17 and 18 are reserved.
    KeypadTarget Target{};
    BYTE Reserved = 0;

    KeypadRecordImage encode() const;
    static KeypadRemapRecord decode(std::span<const BYTE, KEYPAD_RECORD_SIZE> bytes);

    friend bool operator==(const KeypadRemapRecord&, const KeypadRemapRecord&) = default;
};

// The record's target as the keypad reads it: bytes past its target size are zero.
KeypadTarget targetOf(const KeypadRemapRecord& record, KeypadKind kind);

// A record for the key with the target; the target's bytes past the keypad's target size
// are left out.
KeypadRemapRecord makeKeypadRecord(std::size_t keyIndex, const KeypadTarget& target, KeypadKind kind);

struct KeypadReprogramBlock {
    KeypadMagic Magic{};
    BYTE Layout = 0;
    WORD Count = 0;
    std::array<KeypadRemapRecord, KEYPAD_RECORD_COUNT_MAX> Records{};

    KeypadBlockImage encode() const;
    static KeypadReprogramBlock decode(std::span<const BYTE, KEYPAD_BLOCK_SIZE> bytes);

    friend bool operator==(const KeypadReprogramBlock&, const KeypadReprogramBlock&) = default;
};

bool hasKeypadMagic(const KeypadReprogramBlock& block, KeypadKind kind);
// Count names no more records than the block has room for.
bool hasValidCount(const KeypadReprogramBlock& block);
// What a complete read from the keypad must give before the page uses it: the keypad's own
// magic, a valid count and no record erased by a cut write. Anything else is a damaged or
// foreign key map.
bool isValidKeyMap(const KeypadReprogramBlock& block, KeypadKind kind);
// The keypad's block layout, for IsCutKeyMapBlock.
KeyMapBlockLayout keypadKeyMapLayout(KeypadKind kind);

// No records, layout 0, the keypad's magic: what a reset writes.
KeypadReprogramBlock emptyKeypadBlock(KeypadKind kind);
// The keypad's magic into the block; every block gets it before it is written to the
// keypad, also one loaded from the other keypad's file.
void stampKeypadMagic(KeypadReprogramBlock& block, KeypadKind kind);
// The block when it is a valid key map of the keypad, else an empty one with its magic.
KeypadReprogramBlock validOrEmptyKeyMap(const KeypadReprogramBlock& block, KeypadKind kind);

// The records in use; none when Count is not valid.
std::span<const KeypadRemapRecord> recordsInUse(const KeypadReprogramBlock& block);
