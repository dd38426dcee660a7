#pragma once

#include "device/hid_protocol.h"
#include "device/keymap_block_check.h"

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

// The split keyboard's key map of one layer: the same 3313-byte image in the keyboard's flash
// (region 4, one block per layer) and in a ".QXD" file. A magic text, the number of records
// in use and 100 record slots, each pairing one physical key (in its normal or its Fn layer)
// with the keys it sends. The block says nothing of its layer: where it lies decides.

inline constexpr std::string_view SPLIT_REPROGRAM_MAGIC = "REPROGRAM01";
inline constexpr std::size_t SPLIT_REPROGRAM_MAGIC_SIZE = 11;
inline constexpr std::size_t SPLIT_REPROGRAM_COUNT_OFFSET = 11;
inline constexpr std::size_t SPLIT_REPROGRAM_RECORDS_OFFSET = 13;
inline constexpr std::size_t SPLIT_REMAP_RECORD_COUNT = 100;

// One bit per key of the keyboard (see split_key_table.h), the same bit whether the bitmap
// names the key being remapped or a key being sent.
inline constexpr std::size_t SPLIT_KEY_BITMAP_SIZE = 16;

// A record: source keys, target keys, one byte the editing never writes.
inline constexpr std::size_t SPLIT_REMAP_ENTRY_SIZE = 2 * SPLIT_KEY_BITMAP_SIZE;
inline constexpr std::size_t SPLIT_REMAP_RECORD_SIZE = SPLIT_REMAP_ENTRY_SIZE + 1;

static_assert(SPLIT_REPROGRAM_MAGIC.size() == SPLIT_REPROGRAM_MAGIC_SIZE);
static_assert(SPLIT_REPROGRAM_COUNT_OFFSET == SPLIT_REPROGRAM_MAGIC_SIZE);
static_assert(SPLIT_REPROGRAM_RECORDS_OFFSET == SPLIT_REPROGRAM_COUNT_OFFSET + 2);
static_assert(SPLIT_REMAP_ENTRY_SIZE == 32 && SPLIT_REMAP_RECORD_SIZE == 33);
inline constexpr KeyMapBlockLayout SPLIT_KEYMAP_LAYOUT{SPLIT_REPROGRAM_MAGIC, SPLIT_REPROGRAM_COUNT_OFFSET,
                                                       SPLIT_REPROGRAM_RECORDS_OFFSET,
                                                       SPLIT_REMAP_RECORD_SIZE, SPLIT_REMAP_RECORD_COUNT};
static_assert(SPLIT_REPROGRAM_RECORDS_OFFSET + SPLIT_REMAP_RECORD_SIZE * SPLIT_REMAP_RECORD_COUNT ==
              SPLIT_REPROGRAM_BLOCK_SIZE);

// The three layers the page edits, LAYER 1 to LAYER 3, by layer index 0 to 2.
inline constexpr int SPLIT_LAYER_COUNT = 3;
constexpr bool isSplitLayer(int layerIndex) {
    return layerIndex >= 0 && layerIndex < SPLIT_LAYER_COUNT;
}
static_assert(splitLayerAddress(0) == 0x5000 && splitLayerAddress(1) == 0x6000 &&
              splitLayerAddress(2) == 0x7000);
// A layer's block ends before the next one starts.
static_assert(splitLayerAddress(0) + SPLIT_REPROGRAM_BLOCK_SIZE <= splitLayerAddress(1));

using SplitKeyBitmap = std::array<BYTE, SPLIT_KEY_BITMAP_SIZE>;
using SplitReprogramImage = std::array<BYTE, SPLIT_REPROGRAM_BLOCK_SIZE>;

// Bit 0x01 of byte 5 of the source keys puts a record on the key's Fn layer.
inline constexpr std::size_t SPLIT_FN_LAYER_BYTE = 5;
inline constexpr BYTE SPLIT_FN_LAYER_MASK = 0x01;

constexpr bool isFnLayer(const SplitKeyBitmap& sourceKeys) {
    return (sourceKeys[SPLIT_FN_LAYER_BYTE] & SPLIT_FN_LAYER_MASK) != 0;
}

// The record under edit (the page's current entry): the first 32 bytes of a record.
struct SplitRemapEntry {
    SplitKeyBitmap SourceKeys{};
    SplitKeyBitmap TargetKeys{};

    bool IsFnLayer() const { return isFnLayer(SourceKeys); }

    friend bool operator==(const SplitRemapEntry&, const SplitRemapEntry&) = default;
};

struct SplitRemapRecord {
    SplitKeyBitmap SourceKeys{};
    SplitKeyBitmap TargetKeys{};
    BYTE Reserved = 0;

    SplitRemapEntry Entry() const { return {SourceKeys, TargetKeys}; }
    bool IsFnLayer() const { return isFnLayer(SourceKeys); }

    std::array<BYTE, SPLIT_REMAP_RECORD_SIZE> encode() const;
    static SplitRemapRecord decode(std::span<const BYTE, SPLIT_REMAP_RECORD_SIZE> bytes);

    friend bool operator==(const SplitRemapRecord&, const SplitRemapRecord&) = default;
};

// Every byte of the image has its field, so decode followed by encode gives the same bytes,
// whatever they hold (a count over 100 included). A value-initialised block is all zero, the
// magic included: the page's blocks after a reset.
struct SplitReprogramBlock {
    std::array<BYTE, SPLIT_REPROGRAM_MAGIC_SIZE> Magic{};
    WORD Count = 0; // records in use as the block says; 0..100 in a valid block
    std::array<SplitRemapRecord, SPLIT_REMAP_RECORD_COUNT> Records{};

    SplitReprogramImage encode() const;
    static SplitReprogramBlock decode(std::span<const BYTE, SPLIT_REPROGRAM_BLOCK_SIZE> bytes);
    // nullopt unless bytes is exactly one block long.
    static std::optional<SplitReprogramBlock> tryDecode(std::span<const BYTE> bytes);

    friend bool operator==(const SplitReprogramBlock&, const SplitReprogramBlock&) = default;
};

bool HasReprogramMagic(const SplitReprogramBlock& block);
// APPLY stamps the magic just before the block goes to the keyboard.
void SetReprogramMagic(SplitReprogramBlock& block);

// The number of records the editing and the captions use after a load: Count when it is at
// most 100, else 0 (the block's bytes are kept, but none of its records counts).
WORD AcceptedRecordCount(const SplitReprogramBlock& block);

// What makes a block unfit to be taken whole, as a user would be told; nullopt for a valid
// block (the magic and a count of at most 100).
enum class SplitBlockProblem { NoMagic, TooManyRecords };
std::optional<SplitBlockProblem> CheckReprogramBlock(const SplitReprogramBlock& block);
