#pragma once

#include "device/hid_protocol.h"
#include "keyentry/remap_target.h"
#include "keytables/record_table.h"

// The key map of the Zephyk and Marrowin keyboards: the same 4193-byte image in the
// keyboard's data flash (region 3 at KEYMAP_BLOCK_ADDR) and in a ".QXK" file. A magic text,
// the number of records in use and 110 record slots, each pairing one physical key (in the
// normal or the Fn layer) with the target it produces.

inline constexpr std::string_view FULL_REPROGRAM_MAGIC = "REPROGRAM00";
inline constexpr std::size_t FULL_REMAP_RECORD_COUNT = 110;

// A bit per key button of the page; byte 19 mask 0x02 is the Fn key and marks the Fn layer.
inline constexpr std::size_t SOURCE_KEY_BITMAP_SIZE = 20;
inline constexpr std::size_t FN_LAYER_BYTE = 19;
inline constexpr BYTE FN_LAYER_MASK = 0x02;

// A key has at most one record: its normal and its Fn-layer remaps replace each other. The
// page keeps its own record count. A file is taken only whole and valid, and is written
// with the magic (a page that has not read its keyboard yet holds a block without one).
inline constexpr RecordTableLayout FULL_RECORD_LAYOUT{
    .magic = FULL_REPROGRAM_MAGIC,
    .keySize = SOURCE_KEY_BITMAP_SIZE,
    .targetSize = REMAP_TARGET_SIZE,
    .recordCountMax = FULL_REMAP_RECORD_COUNT,
    .editedTargetSize = REMAP_TARGET_SIZE,
    .match = RecordMatch::KeyWithoutFnLayer,
    .fnLayerByte = FN_LAYER_BYTE,
    .fnLayerMask = FN_LAYER_MASK,
    .texts = {.fileKind = "a key-map file",
              .records = "remapped keys",
              .holder = "a keyboard keeps",
              .savedThing = "key map",
              .full =
                  "The key map is full: a keyboard keeps at most %1 remapped keys. Give a remapped key its "
                  "own function back before remapping another."},
};

// A record: source keys, target, one byte the editing never writes.
static_assert(LaysOut(FULL_RECORD_LAYOUT, 11, 13, 38, FULL_REPROGRAM_BLOCK_SIZE));
inline constexpr KeyMapBlockLayout FULL_KEYMAP_LAYOUT = FULL_RECORD_LAYOUT.blockLayout();

using SourceKeyBitmap = KeyBitmapOf<SOURCE_KEY_BITMAP_SIZE>;
// The record under edit (the page's CurrentEntry): the first 37 bytes of a record.
using FullRemapEntry = TableEntry<FULL_RECORD_LAYOUT>;
using FullRemapRecord = TableRecord<FULL_RECORD_LAYOUT>;
using FullReprogramBlock = RecordTable<FULL_RECORD_LAYOUT>;
using FullReprogramImage = FullReprogramBlock::Image;
static_assert(std::is_same_v<decltype(FullRemapEntry::Target), RemapTarget>);

// The block a page starts with: the magic, no records.
inline FullReprogramBlock EmptyReprogramBlock() {
    return EmptyRecordTable<FULL_RECORD_LAYOUT>();
}
