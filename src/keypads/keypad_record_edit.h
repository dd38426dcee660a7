#pragma once

#include "keypads/keypad_reprogram_block.h"

#include <QString>

// The edits of a key map. A block has one record per key at most, found by comparing all
// 22 source-key bytes. An edit that cannot be stored changes nothing and says why; nothing
// is ever written past the block's last record.

enum class KeypadRecordEdit {
    Replaced,     // the key's record got the new target in place
    Appended,     // the record went behind the others and Count grew by one
    Removed,      // the key's records are gone, the others moved up
    NothingFound, // no record to remove
    BlockFull,    // refused: every record is in use and none is the key's
    BlockDamaged, // refused: Count is beyond the block
};

constexpr bool isRefusedEdit(KeypadRecordEdit edit) {
    return edit == KeypadRecordEdit::BlockFull || edit == KeypadRecordEdit::BlockDamaged;
}

// A sentence for the user about a refused edit; empty for the others.
QString keypadRecordEditMessage(KeypadRecordEdit edit);

// Stores entry's source keys and target (the keypad's target size) in the record with the
// same source keys, else in the first free record. The record's reserved bytes stay as
// they were.
KeypadRecordEdit AddOrReplaceRecord(KeypadReprogramBlock& block, const KeypadRemapRecord& entry,
                                    KeypadKind kind);

// Drops every record in use with these source keys; the records kept keep their order and
// every slot behind them is cleared. A block without records is left alone.
KeypadRecordEdit RemoveRecord(KeypadReprogramBlock& block, const KeypadSourceKeyBitmap& sourceKeys);

// The NumPad's CHANGE LAYER: entry into both layers' key maps, or into neither when one of
// them refuses it. Appended when one of them got a new record, else Replaced.
KeypadRecordEdit storeRecordInBothLayers(KeypadReprogramBlock& layer1, KeypadReprogramBlock& layer2,
                                         const KeypadRemapRecord& entry);
