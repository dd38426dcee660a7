#pragma once

#include "device/hid_protocol.h"
#include "keytables/record_table.h"

// The split keyboard's key map of one layer: the same 3313-byte image in the keyboard's flash
// (region 4, one block per layer) and in a ".QXD" file. A magic text, the number of records
// in use and 100 record slots, each pairing one physical key (in its normal or its Fn layer)
// with the keys it sends. The block says nothing of its layer: where it lies decides.

// One bit per key of the keyboard (see split_key_table.h), the same bit whether the bitmap
// names the key being remapped or a key being sent.
inline constexpr std::size_t SPLIT_KEY_BITMAP_SIZE = 16;

// Bit 0x01 of byte 5 of the source keys puts a record on the key's Fn layer.
inline constexpr std::size_t SPLIT_FN_LAYER_BYTE = 5;
inline constexpr BYTE SPLIT_FN_LAYER_MASK = 0x01;

// Records match on all 16 bytes of their source keys, so a key's normal-layer and Fn-layer
// records are separate. The page keeps its own record count. A file is taken only whole and
// valid; it is written with the magic and with a count of 0 when the block's is over 100, as
// the page then shows no records, so every file written opens again as the layer it showed.
inline constexpr RecordTableLayout SPLIT_RECORD_LAYOUT{
    .magic = "REPROGRAM01",
    .keySize = SPLIT_KEY_BITMAP_SIZE,
    .targetSize = SPLIT_KEY_BITMAP_SIZE,
    .recordCountMax = 100,
    .editedTargetSize = SPLIT_KEY_BITMAP_SIZE,
    .fnLayerByte = SPLIT_FN_LAYER_BYTE,
    .fnLayerMask = SPLIT_FN_LAYER_MASK,
    .file = {.countAccepted = true},
    .texts = {.fileKind = "a split keyboard data file",
              .records = "key assignments",
              .holder = "a layer keeps",
              .savedThing = "layer",
              .full =
                  "This layer already holds %1 key assignments, the most it can keep. Remove an assignment "
                  "before you add another; nothing was changed."},
};

inline constexpr std::string_view SPLIT_REPROGRAM_MAGIC = SPLIT_RECORD_LAYOUT.magic;
inline constexpr std::size_t SPLIT_REMAP_RECORD_COUNT = SPLIT_RECORD_LAYOUT.recordCountMax;
// A record: source keys, target keys, one byte the editing never writes.
static_assert(LaysOut(SPLIT_RECORD_LAYOUT, 11, 13, 33, SPLIT_REPROGRAM_BLOCK_SIZE));
inline constexpr KeyMapBlockLayout SPLIT_KEYMAP_LAYOUT = SPLIT_RECORD_LAYOUT.blockLayout();

// The three layers the page edits, LAYER 1 to LAYER 3, by layer index 0 to 2.
inline constexpr int SPLIT_LAYER_COUNT = 3;
constexpr bool isSplitLayer(int layerIndex) {
    return layerIndex >= 0 && layerIndex < SPLIT_LAYER_COUNT;
}
static_assert(splitLayerAddress(0) == 0x5000 && splitLayerAddress(1) == 0x6000 &&
              splitLayerAddress(2) == 0x7000);
// A layer's block ends before the next one starts.
static_assert(splitLayerAddress(0) + SPLIT_REPROGRAM_BLOCK_SIZE <= splitLayerAddress(1));

using SplitKeyBitmap = KeyBitmapOf<SPLIT_KEY_BITMAP_SIZE>;
// The record under edit (the page's current entry): the first 32 bytes of a record; its
// Target is the keys the source key sends.
using SplitRemapEntry = TableEntry<SPLIT_RECORD_LAYOUT>;
using SplitRemapRecord = TableRecord<SPLIT_RECORD_LAYOUT>;
using SplitReprogramBlock = RecordTable<SPLIT_RECORD_LAYOUT>;
using SplitReprogramImage = SplitReprogramBlock::Image;

constexpr bool isFnLayer(const SplitKeyBitmap& sourceKeys) {
    return (sourceKeys[SPLIT_FN_LAYER_BYTE] & SPLIT_FN_LAYER_MASK) != 0;
}
