/*
 * Edits a layer's record block in place: add-or-replace by an exact source-key match, and removal
 * of every matching record with compaction. Both first clamp the page's count to the slot count.
 * When they change the records, they write the new count to both the caller's recordCount and
 * block.Count, so the two agree.
 */
#include "keyboards/split_remap_records.h"

#include <algorithm>

namespace {

// The records in use; never more than the block has slots, whatever the caller's count.
std::size_t recordsInUse(WORD recordCount) {
    return std::min<std::size_t>(recordCount, SPLIT_REMAP_RECORD_COUNT);
}

} // namespace

SplitRecordStore AddOrReplaceRecord(SplitReprogramBlock& block, WORD& recordCount,
                                    const SplitRemapEntry& entry) {
    const std::size_t inUse = recordsInUse(recordCount);
    // Only the first match is updated; a later record with the same source keys stays as it was.
    for (std::size_t i = 0; i < inUse; ++i) {
        SplitRemapRecord& record = block.Records[i];
        if (record.SourceKeys == entry.SourceKeys) {
            record.TargetKeys = entry.TargetKeys;
            return SplitRecordStore::Replaced;
        }
    }
    if (inUse == SPLIT_REMAP_RECORD_COUNT)
        return SplitRecordStore::Full;
    // Only source and target are written, so the slot keeps its Reserved byte.
    SplitRemapRecord& slot = block.Records[inUse];
    slot.SourceKeys = entry.SourceKeys;
    slot.TargetKeys = entry.TargetKeys;
    recordCount = static_cast<WORD>(inUse + 1);
    block.Count = recordCount;
    return SplitRecordStore::Appended;
}

int RemoveRecord(SplitReprogramBlock& block, WORD& recordCount, const SplitRemapEntry& entry) {
    const std::size_t inUse = recordsInUse(recordCount);
    if (inUse == 0)
        return 0;
    // Built in a zeroed array, so every slot after the kept records ends up zero.
    std::array<SplitRemapRecord, SPLIT_REMAP_RECORD_COUNT> kept{};
    std::size_t keptCount = 0;
    for (std::size_t i = 0; i < inUse; ++i) {
        if (block.Records[i].SourceKeys != entry.SourceKeys)
            kept[keptCount++] = block.Records[i];
    }
    block.Records = kept;
    const int removed = static_cast<int>(inUse - keptCount);
    // With nothing removed the counts stay, though Records was still rewritten from kept.
    if (removed > 0) {
        recordCount = static_cast<WORD>(keptCount);
        block.Count = recordCount;
    }
    return removed;
}

QString SplitLayerFullMessage() {
    // %1 takes the slot count.
    return QStringLiteral("This layer already holds %1 key assignments, the most it can keep. Remove an "
                          "assignment before you add another; nothing was changed.")
        .arg(SPLIT_REMAP_RECORD_COUNT);
}
