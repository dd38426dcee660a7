#pragma once

#include "keyboards/split_key_captions.h"
#include "keyboards/split_reprogram_block.h"
#include "platform/result.h"

#include <cstddef>
#include <vector>

#include <QString>

// A click on a key of the split keyboard page: the picker chose what the key sends in the
// layer (normal or Fn view) being edited, and the working block takes it. FN switches the
// view and M1 to M4 do nothing, so only keys 5 to 90 are edited.

inline constexpr std::size_t SPLIT_FIRST_REMAPPABLE_KEY = 5;
constexpr bool isRemappableSplitKey(std::size_t keyIndex) {
    return keyIndex >= SPLIT_FIRST_REMAPPABLE_KEY && keyIndex < SPLIT_KEY_COUNT;
}

// The fixed English text a key shows in the view when its edit leaves it without a caption
// (nothing selected, or only keys without names); empty for most keys in the Fn view and
// for keys that are not remapped by a click.
QString SplitClearedCaption(std::size_t keyIndex, bool fnView);
// The icon (PNG id) that the Fn view's cleared caption puts on the key's first icon: the
// seven media keys; 0 for the others.
UINT SplitClearedImage(std::size_t keyIndex);

// The entry a click starts from: the key's bit (the backslash key's by layout code) in the
// source keys, plus the Fn-layer bit in the Fn view; no target keys. All zero for a key that
// is not remapped by a click.
SplitRemapEntry SplitEditEntry(std::size_t keyIndex, int layoutCode, bool fnView);

enum class SplitKeyEditOutcome {
    Appended,  // a new record for the key in this view
    Replaced,  // the key's record in this view took the new target
    Removed,   // nothing selected: the key's record in this view went
    Unchanged, // nothing selected and the key had no record in this view
};

// The edit a click made.
struct SplitKeyEdit {
    SplitKeyEditOutcome outcome = SplitKeyEditOutcome::Unchanged;
    // The clicked key's new face in the view, applied before refreshed.
    SplitKeyFace face;
    // The faces of every record of the block afterwards.
    std::vector<SplitKeyFace> refreshed;
};

// Why a click changed nothing. LayerFull: a new record was needed and the layer holds 100;
// the message is the one the page shows. NotAKey: FN, M1 to M4 or an index outside the
// keyboard; no message, as there is nothing to tell.
enum class SplitKeyEditFault { LayerFull, NotAKey };
using SplitKeyEditResult = Result<SplitKeyEdit, SplitKeyEditFault>;

// Applies the picker's OK: targetKeys is its bitmap and selectedCount its count of selected
// keys other than FN (0 removes the key's record in the view and gives the key its cleared
// caption, whatever the bitmap holds, FN included). A
// cancelled picker changes nothing and needs no call.
SplitKeyEditResult ApplySplitKeyEdit(SplitReprogramBlock& block, WORD& recordCount, std::size_t keyIndex,
                                     int layoutCode, bool fnView, const SplitKeyBitmap& targetKeys,
                                     BYTE selectedCount, const SplitKeyLabels& labels);
