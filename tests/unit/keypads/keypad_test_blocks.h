#pragma once

#include "keypads/keypad_reprogram_block.h"

#include <initializer_list>
#include <utility>

// Small key maps for the tests: records named by key index, each target told apart by its
// first byte.

inline KeypadTarget markedTarget(BYTE mark) {
    KeypadTarget target{};
    target[1] = mark;
    return target;
}

inline KeypadReprogramBlock blockWithKeys(KeypadKind kind, std::initializer_list<std::size_t> keys) {
    KeypadReprogramBlock block = emptyKeypadBlock(kind);
    for (std::size_t key : keys) {
        block.Records[block.Count] = makeKeypadRecord(key, markedTarget(static_cast<BYTE>(0x10 + key)), kind);
        ++block.Count;
    }
    return block;
}

// A block whose 22 records all name no key (a bit outside the key table), as a foreign
// file may hold.
inline KeypadReprogramBlock fullBlockOfStrangers(KeypadKind kind) {
    KeypadReprogramBlock block = emptyKeypadBlock(kind);
    for (std::size_t r = 0; r < KEYPAD_RECORD_COUNT_MAX; ++r) {
        block.Records[r].SourceKeys[0] = 0x01;
        block.Records[r].SourceKeys[21] = static_cast<BYTE>(r << 2); // keeps clear of the Del bit, 0x02
        block.Records[r].Target[0] = static_cast<BYTE>(r);
    }
    block.Count = KEYPAD_RECORD_COUNT_MAX;
    return block;
}

// Key indexes of the records in use; -1 for a record that names no key.
inline std::vector<int> keysInUse(const KeypadReprogramBlock& block) {
    std::vector<int> keys;
    for (const KeypadRemapRecord& record : RecordsInUse(block))
        keys.push_back(GetKeyIndex(record.SourceKeys));
    return keys;
}
