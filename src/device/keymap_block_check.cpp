/*
 * Recognises key map blocks left by a cut flash write, where erased flash reads as 0xFF. A block
 * that is not wholly erased counts as cut when its first piece is erased, or when a record within
 * its stored count is erased. CutKeyMapText gives the user's words for such a block.
 */
#include "device/keymap_block_check.h"

#include "device/hid_protocol.h"
#include "platform/byte_order.h"

#include <algorithm>

namespace {

bool hasMagic(std::span<const BYTE> block, std::string_view magic) {
    // The magic's characters are compared as bytes; a block shorter than the magic never matches.
    return block.size() >= magic.size() &&
           std::equal(magic.begin(), magic.end(), block.begin(),
                      [](char expected, BYTE byte) { return static_cast<BYTE>(expected) == byte; });
}

} // namespace

bool IsErasedFlash(std::span<const BYTE> bytes) {
    constexpr BYTE kErased = 0xFF;
    // An empty span is not erased flash, so an empty block or record never counts as cut.
    return !bytes.empty() &&
           std::all_of(bytes.begin(), bytes.end(), [](BYTE byte) { return byte == kErased; });
}

bool IsCutKeyMapBlock(std::span<const BYTE> block, const KeyMapBlockLayout& layout) {
    // A wholly erased block is treated as empty flash, not as a cut block.
    if (block.empty() || IsErasedFlash(block))
        return false;
    // The head is the first FLASH_PIECE_MAX bytes, or the whole block when it is shorter; an
    // erased head, with later bytes not erased, is taken as cut.
    const std::span<const BYTE> head = block.first(std::min(block.size(), FLASH_PIECE_MAX));
    if (IsErasedFlash(head))
        return true;
    // Without the magic, with a zero record size, or too short to hold the u16 count, the records
    // cannot be walked, and the block is not judged cut.
    if (!hasMagic(block, layout.magic) || layout.recordSize == 0 || block.size() < layout.countOffset + 2)
        return false;
    // The stored count is capped at recordCountMax; for example, a count of 0xFFFF with a cap of
    // 128 walks only 128 records.
    const std::size_t count =
        std::min<std::size_t>(platform::getU16(block, layout.countOffset), layout.recordCountMax);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t offset = layout.recordsOffset + i * layout.recordSize;
        // A record that would run past the block's end stops the walk; every record before it has
        // already been checked.
        if (offset + layout.recordSize > block.size())
            break;
        if (IsErasedFlash(block.subspan(offset, layout.recordSize)))
            return true;
    }
    return false;
}

QString CutKeyMapText(const QString& deviceName) {
    return QStringLiteral(
               "The key map stored in the %1 is damaged; a write to it may have been cut short. It "
               "was not taken.")
        .arg(deviceName);
}
