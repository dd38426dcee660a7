/*
 * Converts keypad key map blocks and their records between structs and flat byte images, and
 * checks whether a block read back is usable. encode and decode walk the same offsets in opposite
 * directions. isValidKeyMap combines three checks: the magic, the count, and a cut-write check on
 * the encoded bytes. validOrEmptyKeyMap falls back to an empty block stamped with the keypad's
 * magic.
 */
#include "keypads/keypad_reprogram_block.h"

#include "platform/byte_order.h"

#include <algorithm>

// Each field goes to a fixed offset: the source keys at 0, all target bytes at
// KEYPAD_RECORD_TARGET_OFFSET, and Reserved into its one byte. Bytes that are not written stay
// zero.
KeypadRecordImage KeypadRemapRecord::encode() const {
    KeypadRecordImage bytes{};
    std::copy(SourceKeys.begin(), SourceKeys.end(), bytes.begin());
    std::copy(Target.begin(), Target.end(), bytes.begin() + KEYPAD_RECORD_TARGET_OFFSET);
    bytes[KEYPAD_RECORD_RESERVED_OFFSET] = Reserved;
    return bytes;
}

KeypadRemapRecord KeypadRemapRecord::decode(std::span<const BYTE, KEYPAD_RECORD_SIZE> bytes) {
    KeypadRemapRecord record;
    // The fixed-extent subspans make the field sizes part of the types, so a wrong size fails at
    // compile time instead of reading past the record.
    const auto sourceKeys = bytes.first<KEYPAD_SOURCE_KEYS_SIZE>();
    std::copy(sourceKeys.begin(), sourceKeys.end(), record.SourceKeys.begin());
    const auto target = bytes.subspan<KEYPAD_RECORD_TARGET_OFFSET, KEYPAD_TARGET_SIZE>();
    std::copy(target.begin(), target.end(), record.Target.begin());
    record.Reserved = bytes[KEYPAD_RECORD_RESERVED_OFFSET];
    return record;
}

// The target starts zero-filled, so bytes past the keypad's target size read as zero, whatever the
// record holds there.
KeypadTarget targetOf(const KeypadRemapRecord& record, KeypadKind kind) {
    KeypadTarget target{};
    std::copy_n(record.Target.begin(), keypadModel(kind).targetSize, target.begin());
    return target;
}

KeypadRemapRecord makeKeypadRecord(std::size_t keyIndex, const KeypadTarget& target, KeypadKind kind) {
    KeypadRemapRecord record;
    record.SourceKeys = sourceKeysOf(keyIndex);
    std::copy_n(target.begin(), keypadModel(kind).targetSize, record.Target.begin());
    return record;
}

KeypadBlockImage KeypadReprogramBlock::encode() const {
    KeypadBlockImage bytes{};
    std::copy(Magic.begin(), Magic.end(), bytes.begin());
    bytes[KEYPAD_LAYOUT_OFFSET] = Layout;
    platform::putU16(bytes, KEYPAD_COUNT_OFFSET, Count);
    // All record slots are encoded, including those past Count, so the image carries whatever
    // those slots hold.
    for (std::size_t r = 0; r < KEYPAD_RECORD_COUNT_MAX; ++r) {
        const KeypadRecordImage record = Records[r].encode();
        std::copy(record.begin(), record.end(),
                  bytes.begin() + KEYPAD_RECORDS_OFFSET + r * KEYPAD_RECORD_SIZE);
    }
    return bytes;
}

KeypadReprogramBlock KeypadReprogramBlock::decode(std::span<const BYTE, KEYPAD_BLOCK_SIZE> bytes) {
    KeypadReprogramBlock block;
    for (std::size_t i = 0; i < KEYPAD_MAGIC_SIZE; ++i)
        block.Magic[i] = static_cast<char>(bytes[i]);
    block.Layout = bytes[KEYPAD_LAYOUT_OFFSET];
    // Count is taken as read from the bytes. Whether it is in range is decided later by
    // hasValidCount.
    block.Count = platform::getU16(bytes, KEYPAD_COUNT_OFFSET);
    for (std::size_t r = 0; r < KEYPAD_RECORD_COUNT_MAX; ++r) {
        block.Records[r] = KeypadRemapRecord::decode(
            bytes.subspan(KEYPAD_RECORDS_OFFSET + r * KEYPAD_RECORD_SIZE).first<KEYPAD_RECORD_SIZE>());
    }
    return block;
}

bool hasKeypadMagic(const KeypadReprogramBlock& block, KeypadKind kind) {
    const std::string_view magic = keypadModel(kind).magic;
    return std::equal(block.Magic.begin(), block.Magic.end(), magic.begin(), magic.end());
}

// A valid Count is 0 to KEYPAD_RECORD_COUNT_MAX inclusive. It is a u16 taken from a device or a
// file, so any larger value marks a damaged block.
bool hasValidCount(const KeypadReprogramBlock& block) {
    return block.Count <= KEYPAD_RECORD_COUNT_MAX;
}

// The block is encoded so the cut-write check runs on the bytes the device holds. The cheaper
// magic and count checks come first and can skip it.
bool isValidKeyMap(const KeypadReprogramBlock& block, KeypadKind kind) {
    return hasKeypadMagic(block, kind) && hasValidCount(block) &&
           !IsCutKeyMapBlock(block.encode(), keypadKeyMapLayout(kind));
}

// Only the magic is set here; every other field keeps its default value.
KeypadReprogramBlock emptyKeypadBlock(KeypadKind kind) {
    KeypadReprogramBlock block;
    stampKeypadMagic(block, kind);
    return block;
}

// Overwrites the block's magic with this keypad's, whichever keypad the block came from.
void stampKeypadMagic(KeypadReprogramBlock& block, KeypadKind kind) {
    const std::string_view magic = keypadModel(kind).magic;
    std::copy(magic.begin(), magic.end(), block.Magic.begin());
}

KeypadReprogramBlock validOrEmptyKeyMap(const KeypadReprogramBlock& block, KeypadKind kind) {
    if (isValidKeyMap(block, kind))
        return block;
    return emptyKeypadBlock(kind);
}

// Returns the first Count records, or an empty span when the count is damaged, so callers looping
// over records in use never read past Records.
std::span<const KeypadRemapRecord> recordsInUse(const KeypadReprogramBlock& block) {
    if (!hasValidCount(block))
        return {};
    return std::span<const KeypadRemapRecord>(block.Records).first(block.Count);
}

KeyMapBlockLayout keypadKeyMapLayout(KeypadKind kind) {
    return {keypadModel(kind).magic, KEYPAD_COUNT_OFFSET, KEYPAD_RECORDS_OFFSET, KEYPAD_RECORD_SIZE,
            KEYPAD_RECORD_COUNT_MAX};
}
