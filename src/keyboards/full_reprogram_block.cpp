/*
 * Turns key-map blocks and their records into fixed-size byte images and back, then checks decoded
 * blocks. Each direction handles the magic, the 16-bit count at its offset, and every record slot
 * in turn. Count never decides how many slots are read or written. CheckReprogramBlock and
 * AcceptedRecordCount are the checks a caller applies after decoding.
 */
#include "keyboards/full_reprogram_block.h"

#include "platform/byte_order.h"

#include <algorithm>

// Lays out the source-key bitmap, then the target, then the reserved byte, back to back from
// offset 0.
std::array<BYTE, FULL_REMAP_RECORD_SIZE> FullRemapRecord::encode() const {
    std::array<BYTE, FULL_REMAP_RECORD_SIZE> bytes{};
    auto out = std::copy(SourceKeys.begin(), SourceKeys.end(), bytes.begin());
    out = std::copy(Target.begin(), Target.end(), out);
    *out = Reserved;
    return bytes;
}

FullRemapRecord FullRemapRecord::decode(std::span<const BYTE, FULL_REMAP_RECORD_SIZE> bytes) {
    FullRemapRecord record;
    const auto target = bytes.begin() + SOURCE_KEY_BITMAP_SIZE;
    std::copy(bytes.begin(), target, record.SourceKeys.begin());
    std::copy(target, target + REMAP_TARGET_SIZE, record.Target.begin());
    // The reserved byte sits at FULL_REMAP_ENTRY_SIZE, just past the entry's bitmap and target.
    record.Reserved = bytes[FULL_REMAP_ENTRY_SIZE];
    return record;
}

FullReprogramImage FullReprogramBlock::encode() const {
    FullReprogramImage bytes{};
    std::copy(Magic.begin(), Magic.end(), bytes.begin());
    // Count is written as stored, even when it is above FULL_REMAP_RECORD_COUNT.
    platform::putU16(bytes, FULL_REPROGRAM_COUNT_OFFSET, Count);
    // Slot i starts at FULL_REPROGRAM_RECORDS_OFFSET + i * FULL_REMAP_RECORD_SIZE, so slot 2
    // starts two record sizes past slot 0.
    for (std::size_t i = 0; i < Records.size(); ++i) {
        const auto record = Records[i].encode();
        std::copy(record.begin(), record.end(),
                  bytes.begin() + static_cast<std::ptrdiff_t>(FULL_REPROGRAM_RECORDS_OFFSET +
                                                              i * FULL_REMAP_RECORD_SIZE));
    }
    return bytes;
}

FullReprogramBlock FullReprogramBlock::decode(std::span<const BYTE, FULL_REPROGRAM_BLOCK_SIZE> bytes) {
    FullReprogramBlock block;
    std::copy(bytes.begin(), bytes.begin() + FULL_REPROGRAM_MAGIC_SIZE, block.Magic.begin());
    block.Count = platform::getU16(bytes, FULL_REPROGRAM_COUNT_OFFSET);
    for (std::size_t i = 0; i < block.Records.size(); ++i) {
        block.Records[i] =
            FullRemapRecord::decode(bytes.subspan(FULL_REPROGRAM_RECORDS_OFFSET + i * FULL_REMAP_RECORD_SIZE)
                                        .first<FULL_REMAP_RECORD_SIZE>());
    }
    return block;
}

std::optional<FullReprogramBlock> FullReprogramBlock::decode(std::span<const BYTE> bytes) {
    // Any other length, even one byte short or long, is refused rather than cut or padded.
    if (bytes.size() != FULL_REPROGRAM_BLOCK_SIZE)
        return std::nullopt;
    return decode(bytes.first<FULL_REPROGRAM_BLOCK_SIZE>());
}

FullReprogramBlock EmptyReprogramBlock() {
    FullReprogramBlock block;
    SetReprogramMagic(block);
    return block;
}

bool HasReprogramMagic(const FullReprogramBlock& block) {
    return std::equal(block.Magic.begin(), block.Magic.end(), FULL_REPROGRAM_MAGIC.begin());
}

void SetReprogramMagic(FullReprogramBlock& block) {
    std::copy(FULL_REPROGRAM_MAGIC.begin(), FULL_REPROGRAM_MAGIC.end(), block.Magic.begin());
}

WORD AcceptedRecordCount(const FullReprogramBlock& block) {
    // An out-of-range count yields 0, not the maximum: 111 gives 0, 110 gives 110.
    return block.Count <= FULL_REMAP_RECORD_COUNT ? block.Count : WORD{0};
}

std::optional<ReprogramBlockProblem> CheckReprogramBlock(const FullReprogramBlock& block) {
    // Magic is tested first, so a block with neither the magic nor a valid count reports NoMagic.
    if (!HasReprogramMagic(block))
        return ReprogramBlockProblem::NoMagic;
    if (block.Count > FULL_REMAP_RECORD_COUNT)
        return ReprogramBlockProblem::TooManyRecords;
    return std::nullopt;
}
