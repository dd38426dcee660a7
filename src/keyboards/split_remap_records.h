#pragma once

#include "keyboards/split_reprogram_block.h"

#include <QString>

// The edits of a layer's working block. recordCount is the page's record count: the records
// the editing looks at are the first recordCount records of the block, whatever its Count
// says (a block loaded with a count over 100 has none). After an edit that changed the
// records the block's Count equals recordCount. Records match on all 16 bytes of their
// source keys, so a key's normal-layer and Fn-layer records are separate.

enum class SplitRecordStore {
    Replaced, // the first matching record took the entry's 32 bytes; counts unchanged
    Appended, // the entry went into slot recordCount, which keeps its Reserved byte
    Full,     // 100 records and none matches: nothing changed
};

// Stores entry as its key's record in its layer. On Full the page shows
// SplitLayerFullMessage() and leaves the key as it was.
SplitRecordStore AddOrReplaceRecord(SplitReprogramBlock& block, WORD& recordCount,
                                    const SplitRemapEntry& entry);

// Removes every record whose source keys equal entry's; the others keep their order and
// Reserved bytes, and every slot after them is zero (also when none matched). Nothing
// happens when recordCount is 0. Returns how many records went.
int RemoveRecord(SplitReprogramBlock& block, WORD& recordCount, const SplitRemapEntry& entry);

// Why an edit that needs a 101st record was refused.
QString SplitLayerFullMessage();
