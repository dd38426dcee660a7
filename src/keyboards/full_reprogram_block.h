#pragma once

#include "device/hid_protocol.h"
#include "device/keymap_block_check.h"
#include "keyentry/remap_target.h"

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

// The key map of the Zephyk and Marrowin keyboards: the same 4193-byte image in the
// keyboard's data flash (region 3 at KEYMAP_BLOCK_ADDR) and in a ".QXK" file. A magic text,
// the number of records in use and 110 record slots, each pairing one physical key (in the
// normal or the Fn layer) with the target it produces.

inline constexpr std::string_view FULL_REPROGRAM_MAGIC = "REPROGRAM00";
inline constexpr std::size_t FULL_REPROGRAM_MAGIC_SIZE = 11;
inline constexpr std::size_t FULL_REPROGRAM_COUNT_OFFSET = 11;
inline constexpr std::size_t FULL_REPROGRAM_RECORDS_OFFSET = 13;
inline constexpr std::size_t FULL_REMAP_RECORD_COUNT = 110;

// A bit per key button of the page; byte 19 mask 0x02 is the Fn key and marks the Fn layer.
inline constexpr std::size_t SOURCE_KEY_BITMAP_SIZE = 20;
inline constexpr std::size_t FN_LAYER_BYTE = 19;
inline constexpr BYTE FN_LAYER_MASK = 0x02;

// A record: source keys, target, one byte the editing never writes.
inline constexpr std::size_t FULL_REMAP_ENTRY_SIZE = SOURCE_KEY_BITMAP_SIZE + REMAP_TARGET_SIZE;
inline constexpr std::size_t FULL_REMAP_RECORD_SIZE = FULL_REMAP_ENTRY_SIZE + 1;
inline constexpr KeyMapBlockLayout FULL_KEYMAP_LAYOUT{FULL_REPROGRAM_MAGIC, FULL_REPROGRAM_COUNT_OFFSET,
                                                      FULL_REPROGRAM_RECORDS_OFFSET, FULL_REMAP_RECORD_SIZE,
                                                      FULL_REMAP_RECORD_COUNT};

static_assert(FULL_REPROGRAM_MAGIC.size() == FULL_REPROGRAM_MAGIC_SIZE);
static_assert(FULL_REPROGRAM_COUNT_OFFSET == FULL_REPROGRAM_MAGIC_SIZE);
static_assert(FULL_REPROGRAM_RECORDS_OFFSET == FULL_REPROGRAM_COUNT_OFFSET + 2);
static_assert(FULL_REMAP_ENTRY_SIZE == 37 && FULL_REMAP_RECORD_SIZE == 38);
static_assert(FULL_REPROGRAM_RECORDS_OFFSET + FULL_REMAP_RECORD_SIZE * FULL_REMAP_RECORD_COUNT ==
              FULL_REPROGRAM_BLOCK_SIZE);

using SourceKeyBitmap = std::array<BYTE, SOURCE_KEY_BITMAP_SIZE>;
using FullReprogramImage = std::array<BYTE, FULL_REPROGRAM_BLOCK_SIZE>;

// The record under edit (the page's CurrentEntry): the first 37 bytes of a record.
struct FullRemapEntry {
    SourceKeyBitmap SourceKeys{};
    RemapTarget Target{};

    bool IsFnLayer() const { return (SourceKeys[FN_LAYER_BYTE] & FN_LAYER_MASK) != 0; }

    friend bool operator==(const FullRemapEntry&, const FullRemapEntry&) = default;
};

struct FullRemapRecord {
    SourceKeyBitmap SourceKeys{};
    RemapTarget Target{};
    BYTE Reserved = 0;

    FullRemapEntry Entry() const { return {SourceKeys, Target}; }
    bool IsFnLayer() const { return (SourceKeys[FN_LAYER_BYTE] & FN_LAYER_MASK) != 0; }

    std::array<BYTE, FULL_REMAP_RECORD_SIZE> encode() const;
    static FullRemapRecord decode(std::span<const BYTE, FULL_REMAP_RECORD_SIZE> bytes);

    friend bool operator==(const FullRemapRecord&, const FullRemapRecord&) = default;
};

// Every byte of the image has its field, so decode followed by encode gives the same bytes,
// whatever they hold. A value-initialised block is all zero (no magic).
struct FullReprogramBlock {
    std::array<BYTE, FULL_REPROGRAM_MAGIC_SIZE> Magic{};
    WORD Count = 0; // records in use as the block says; 0..110 in a valid block
    std::array<FullRemapRecord, FULL_REMAP_RECORD_COUNT> Records{};

    FullReprogramImage encode() const;
    static FullReprogramBlock decode(std::span<const BYTE, FULL_REPROGRAM_BLOCK_SIZE> bytes);
    // nullopt unless bytes is exactly one block long.
    static std::optional<FullReprogramBlock> decode(std::span<const BYTE> bytes);

    friend bool operator==(const FullReprogramBlock&, const FullReprogramBlock&) = default;
};

// The block a page starts with: the magic, no records.
FullReprogramBlock EmptyReprogramBlock();

bool HasReprogramMagic(const FullReprogramBlock& block);
void SetReprogramMagic(FullReprogramBlock& block);

// The number of records the editing may use: Count when it is at most 110, else 0 (the
// block's bytes are kept, but none of its records counts).
WORD AcceptedRecordCount(const FullReprogramBlock& block);

// What makes a block unfit to be taken whole, as a user would be told; nullopt for a
// valid block (the magic and a count of at most 110).
enum class ReprogramBlockProblem { NoMagic, TooManyRecords };
std::optional<ReprogramBlockProblem> CheckReprogramBlock(const FullReprogramBlock& block);
