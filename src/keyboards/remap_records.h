#pragma once

#include "keyboards/full_reprogram_block.h"

#include <QString>

// The edits of a page's working block. recordCount is the page's RecordCount: the records
// the editing looks at are the first recordCount records of the block, whatever its Count
// says (a block with a count over 110 has none). After an edit that changed the records the
// block's Count equals recordCount.

// A record matches an entry when their source keys are equal with the Fn-layer bit left
// out: a key has at most one record, and its normal and Fn-layer remaps replace each other.
bool RecordMatches(const FullRemapRecord& record, const FullRemapEntry& entry);

enum class RecordStore {
    Replaced, // the first matching record took the entry's 37 bytes; counts unchanged
    Appended, // the entry went into slot recordCount, which keeps its Reserved byte
    Full,     // 110 records and none matches: nothing changed
};

// Stores entry as its key's record. On Full the page shows BlockFullMessage() and gives the
// edited key back the face its records give it (it has none, so its own face).
RecordStore AddOrReplaceRecord(FullReprogramBlock& block, WORD& recordCount, const FullRemapEntry& entry);

// Removes every record that matches entry; the others keep their order and every slot
// after them is zero. Nothing happens when recordCount is 0. Returns how many went.
int RemoveRecord(FullReprogramBlock& block, WORD& recordCount, const FullRemapEntry& entry);

// The index of the record in use whose source keys name keyIndex (in either layer); -1
// when the key has none.
int FindRecordOfKey(const FullReprogramBlock& block, WORD recordCount, int keyIndex);

// Why an edit was refused because the block is full.
QString BlockFullMessage();
