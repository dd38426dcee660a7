/*
 * Edits a page's working full-keyboard remap block in place. Every edit looks only at the first
 * recordsInUse(recordCount) slots. AddOrReplaceRecord and RemoveRecord find a key's record through
 * RecordMatches, so one key keeps one record across both layers. Both write the new count to
 * recordCount and to the block's Count together. FindRecordOfKey looks a record up by key index
 * instead.
 */
#include "keyboards/remap_records.h"

#include "keyboards/full_key_positions.h"

#include <algorithm>

namespace {

// The bitmap is taken by value, so clearing the Fn-layer bit changes only the copy being compared,
// never the caller's record or entry.
SourceKeyBitmap withoutFnLayer(SourceKeyBitmap sourceKeys) {
    sourceKeys[FN_LAYER_BYTE] = static_cast<BYTE>(sourceKeys[FN_LAYER_BYTE] & ~FN_LAYER_MASK);
    return sourceKeys;
}

// A count beyond the slots would reach past the block; the page never holds one.
std::size_t recordsInUse(WORD recordCount) {
    return std::min<std::size_t>(recordCount, FULL_REMAP_RECORD_COUNT);
}

} // namespace

bool RecordMatches(const FullRemapRecord& record, const FullRemapEntry& entry) {
    return withoutFnLayer(record.SourceKeys) == withoutFnLayer(entry.SourceKeys);
}

RecordStore AddOrReplaceRecord(FullReprogramBlock& block, WORD& recordCount, const FullRemapEntry& entry) {
    const std::size_t used = recordsInUse(recordCount);
    for (std::size_t i = 0; i < used; ++i) {
        FullRemapRecord& record = block.Records[i];
        // The first match wins. Its source keys are overwritten too, so a replace can move a key's
        // record from one layer to the other.
        if (RecordMatches(record, entry)) {
            record.SourceKeys = entry.SourceKeys;
            record.Target = entry.Target;
            return RecordStore::Replaced;
        }
    }
    // This check comes after the scan, so a full block still lets an existing key's record be
    // replaced.
    if (used >= FULL_REMAP_RECORD_COUNT)
        return RecordStore::Full;
    FullRemapRecord& appended = block.Records[used];
    appended.SourceKeys = entry.SourceKeys;
    appended.Target = entry.Target;
    // Example: recordCount 3 writes slot 3 and makes the count 4. used is below the slot count
    // here, so used + 1 always fits.
    recordCount = static_cast<WORD>(used + 1);
    block.Count = recordCount;
    return RecordStore::Appended;
}

int RemoveRecord(FullReprogramBlock& block, WORD& recordCount, const FullRemapEntry& entry) {
    const std::size_t used = recordsInUse(recordCount);
    if (used == 0)
        return 0;
    // Compacts in one pass, with kept trailing i. Example: records A, X, B where X matches become
    // A, B, and kept is 2.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < used; ++i) {
        if (RecordMatches(block.Records[i], entry))
            continue;
        if (kept != i)
            block.Records[kept] = block.Records[i];
        ++kept;
    }
    // Zeroes every slot from kept to the array's end, not only the slots that were vacated.
    std::fill(block.Records.begin() + static_cast<std::ptrdiff_t>(kept), block.Records.end(),
              FullRemapRecord{});
    recordCount = static_cast<WORD>(kept);
    block.Count = recordCount;
    return static_cast<int>(used - kept);
}

int FindRecordOfKey(const FullReprogramBlock& block, WORD recordCount, int keyIndex) {
    if (keyIndex < 0)
        return -1;
    const std::size_t used = recordsInUse(recordCount);
    for (std::size_t i = 0; i < used; ++i) {
        if (GetKeyIndex(block.Records[i].SourceKeys) == keyIndex)
            return static_cast<int>(i);
    }
    return -1;
}

QString BlockFullMessage() {
    return QStringLiteral("The key map is full: a keyboard keeps at most %1 remapped keys. "
                          "Give a remapped key its own function back before remapping another.")
        .arg(FULL_REMAP_RECORD_COUNT);
}
