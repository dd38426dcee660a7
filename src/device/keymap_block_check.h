#pragma once

#include "platform/win_types.h"

#include <cstddef>
#include <span>
#include <string_view>

#include <QString>

// Where a key-map block keeps its magic, its record count (u16, little-endian) and its
// records: the keyboards', the keypads' and the split keyboard's blocks differ only in these.
struct KeyMapBlockLayout {
    std::string_view magic;
    std::size_t countOffset = 0;
    std::size_t recordsOffset = 0;
    std::size_t recordSize = 0;
    std::size_t recordCountMax = 0;
};

// Whether bytes read from flash are all erased (0xFF); an empty span is not.
bool IsErasedFlash(std::span<const BYTE> bytes);

// Whether a block read from a device is what a write that was cut short leaves behind:
// - its magic and count are there, but a record inside the count is erased flash (0xFF),
//   as a write that put its head first and stopped on the way leaves it; or
// - its head (the first piece, with the magic) is erased while later bytes are not, as a
//   write that puts its head last (PieceOrder::HeadLast) and stopped on the way leaves it.
// A block that is erased as a whole was never written and is not cut.
bool IsCutKeyMapBlock(std::span<const BYTE> block, const KeyMapBlockLayout& layout);

// What a page tells the user about a cut block of its device (for example "keyboard").
QString CutKeyMapText(const QString& deviceName);
