/*
 * Converts a layer's record block to and from its fixed-size byte image: the magic text, a 16-bit
 * count at SPLIT_REPROGRAM_COUNT_OFFSET, then every record slot. Each slot holds source keys,
 * target keys and one Reserved byte. decode copies every slot and the raw count without checking
 * them. HasReprogramMagic, AcceptedRecordCount and CheckReprogramBlock are where a decoded block
 * is judged.
 */
#include "keyboards/split_reprogram_block.h"

#include "platform/byte_order.h"

#include <algorithm>

std::array<BYTE, SPLIT_REMAP_RECORD_SIZE> SplitRemapRecord::encode() const {
    std::array<BYTE, SPLIT_REMAP_RECORD_SIZE> bytes{};
    // std::copy returns the end of what it wrote, which chains source keys, target keys and the
    // Reserved byte in that order.
    auto out = std::copy(SourceKeys.begin(), SourceKeys.end(), bytes.begin());
    out = std::copy(TargetKeys.begin(), TargetKeys.end(), out);
    *out = Reserved;
    return bytes;
}

SplitRemapRecord SplitRemapRecord::decode(std::span<const BYTE, SPLIT_REMAP_RECORD_SIZE> bytes) {
    SplitRemapRecord record;
    const auto source = bytes.first<SPLIT_KEY_BITMAP_SIZE>();
    const auto target = bytes.subspan<SPLIT_KEY_BITMAP_SIZE, SPLIT_KEY_BITMAP_SIZE>();
    std::copy(source.begin(), source.end(), record.SourceKeys.begin());
    std::copy(target.begin(), target.end(), record.TargetKeys.begin());
    // Reserved sits right after the source and target keys, at offset SPLIT_REMAP_ENTRY_SIZE.
    record.Reserved = bytes[SPLIT_REMAP_ENTRY_SIZE];
    return record;
}

SplitReprogramImage SplitReprogramBlock::encode() const {
    SplitReprogramImage bytes{};
    std::copy(Magic.begin(), Magic.end(), bytes.begin());
    // The count goes in as it stands, even over the slot number.
    platform::putU16(bytes, SPLIT_REPROGRAM_COUNT_OFFSET, Count);
    // Every slot is written, not just the first Count, so unused slots keep their bytes through a
    // round trip.
    for (std::size_t i = 0; i < Records.size(); ++i) {
        const auto record = Records[i].encode();
        std::copy(record.begin(), record.end(),
                  bytes.begin() + static_cast<std::ptrdiff_t>(SPLIT_REPROGRAM_RECORDS_OFFSET +
                                                              i * SPLIT_REMAP_RECORD_SIZE));
    }
    return bytes;
}

SplitReprogramBlock SplitReprogramBlock::decode(std::span<const BYTE, SPLIT_REPROGRAM_BLOCK_SIZE> bytes) {
    SplitReprogramBlock block;
    const auto magic = bytes.first<SPLIT_REPROGRAM_MAGIC_SIZE>();
    std::copy(magic.begin(), magic.end(), block.Magic.begin());
    block.Count = platform::getU16(bytes, SPLIT_REPROGRAM_COUNT_OFFSET);
    for (std::size_t i = 0; i < block.Records.size(); ++i) {
        block.Records[i] = SplitRemapRecord::decode(
            bytes.subspan(SPLIT_REPROGRAM_RECORDS_OFFSET + i * SPLIT_REMAP_RECORD_SIZE)
                .first<SPLIT_REMAP_RECORD_SIZE>());
    }
    return block;
}

std::optional<SplitReprogramBlock> SplitReprogramBlock::tryDecode(std::span<const BYTE> bytes) {
    // Only an input of exactly the block size decodes; any other length gives nullopt, never a
    // partial block.
    if (bytes.size() != SPLIT_REPROGRAM_BLOCK_SIZE)
        return std::nullopt;
    return decode(bytes.first<SPLIT_REPROGRAM_BLOCK_SIZE>());
}

bool HasReprogramMagic(const SplitReprogramBlock& block) {
    return std::equal(block.Magic.begin(), block.Magic.end(), SPLIT_REPROGRAM_MAGIC.begin());
}

void SetReprogramMagic(SplitReprogramBlock& block) {
    std::copy(SPLIT_REPROGRAM_MAGIC.begin(), SPLIT_REPROGRAM_MAGIC.end(), block.Magic.begin());
}

WORD AcceptedRecordCount(const SplitReprogramBlock& block) {
    // A count over the slot number is taken as 0 rather than clamped: 150 gives 0, 100 gives 100.
    return block.Count <= SPLIT_REMAP_RECORD_COUNT ? block.Count : WORD{0};
}

std::optional<SplitBlockProblem> CheckReprogramBlock(const SplitReprogramBlock& block) {
    // A missing magic is reported before a bad count, so a block with both faults reports NoMagic.
    if (!HasReprogramMagic(block))
        return SplitBlockProblem::NoMagic;
    if (block.Count > SPLIT_REMAP_RECORD_COUNT)
        return SplitBlockProblem::TooManyRecords;
    return std::nullopt;
}
