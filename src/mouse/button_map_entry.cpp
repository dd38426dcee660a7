/*
 * Converts a button's record to and from its eight stored bytes: flags, then function code, then
 * the six parameter bytes, so decoding an encoded entry gives it back.
 */
#include "mouse/button_map_entry.h"

#include <algorithm>

std::array<BYTE, BUTTON_MAP_ENTRY_SIZE> ButtonMapEntry::encode() const {
    std::array<BYTE, BUTTON_MAP_ENTRY_SIZE> bytes{};
    bytes[0] = flags;
    bytes[1] = function;
    std::copy(parameter.begin(), parameter.end(), bytes.begin() + 2);
    return bytes;
}

ButtonMapEntry ButtonMapEntry::decode(std::span<const BYTE, BUTTON_MAP_ENTRY_SIZE> bytes) {
    ButtonMapEntry entry;
    entry.flags = bytes[0];
    entry.function = bytes[1];
    std::copy(bytes.begin() + 2, bytes.end(), entry.parameter.begin());
    return entry;
}
