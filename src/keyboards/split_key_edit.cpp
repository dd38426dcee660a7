/*
 * Applies one picker result to a key of the split keyboard page. SplitEditEntry builds the key's
 * source bitmap for the current view. ApplySplitKeyEdit stores or removes that record, then builds
 * the clicked key's new face. When the caption comes out empty, it falls back to
 * SplitClearedCaption and SplitClearedImage. Last, it recomputes faces for all records with
 * RecordFaces, and the caller applies face before refreshed.
 */
#include "keyboards/split_key_edit.h"

#include <array>
#include <string_view>

namespace {

// The normal view's cleared captions, by key index (none for FN and M1 to M4).
constexpr std::array<std::string_view, SPLIT_KEY_COUNT> kClearedNormal{
    "",       "",        "",      "",          "",       "ESC",     "F1",     "F2",     "F3",     "F4",
    "F5",     "F6",      "F7",    "F8",        "F9",     "F10",     "F11",    "F12",    "INS",    "PS",
    "`",      "1",       "2",     "3",         "4",      "5",       "6",      "7",      "8",      "9",
    "0",      "-",       "=",     "BackSpace", "Tab",    "Q",       "W",      "E",      "R",      "T",
    "Y",      "U",       "I",     "O",         "P",      "[",       "]",      "\\",     "DEL",    "Caps",
    "A",      "S",       "D",     "F",         "G",      "H",       "J",      "K",      "L",      ";",
    "'",      "Enter",   "PGUP",  "Shift-L",   "<",      "Z",       "X",      "C",      "V",      "B",
    "N",      "M",       ",",     ".",         "/",      "Shift-R", "PGDN",   "Ctrl-L", "Win-L",  "Alt-L",
    "Space",  "Space-R", "Alt-R", "App",       "Ctrl-R", "Home",    "\u25B2", "End",    "\u25C0", "\u25BC",
    "\u25B6",
};

// Pairs a key index with its Fn-view cleared caption. kClearedFn is searched by key index.
struct FnViewCleared {
    std::size_t keyIndex = 0;
    std::string_view caption;
};

// The Fn view's cleared captions that are not empty: the embedded keypad's legends.
constexpr std::array<FnViewCleared, 18> kClearedFn{{
    {27, "7"},
    {28, "8"},
    {29, "9"},
    {30, "-"},
    {35, "Num"},
    {36, "Scroll"},
    {37, "Pause"},
    {41, "4"},
    {42, "5"},
    {43, "6"},
    {44, "+"},
    {56, "1"},
    {57, "2"},
    {58, "3"},
    {59, "*"},
    {61, "Enter"},
    {70, "0"},
    {71, "/"},
}};

QString fromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

// Keys that are not remappable return early. This keeps every index into kClearedNormal below
// SPLIT_KEY_COUNT. In the Fn view, keys missing from kClearedFn get an empty caption.
QString SplitClearedCaption(std::size_t keyIndex, bool fnView) {
    if (!isRemappableSplitKey(keyIndex))
        return QString();
    if (!fnView)
        return fromUtf8(kClearedNormal[keyIndex]);
    for (const FnViewCleared& cleared : kClearedFn) {
        if (cleared.keyIndex == keyIndex)
            return fromUtf8(cleared.caption);
    }
    return QString();
}

// A linear search with no range check. Any index not in SplitFnLegends gives 0, and so do the text
// legends, whose image is 0.
UINT SplitClearedImage(std::size_t keyIndex) {
    for (const SplitFnLegend& legend : SplitFnLegends) {
        if (legend.keyIndex == keyIndex)
            return legend.image;
    }
    return 0;
}

// The default entry is all zero, so a key that is not remappable gets no bits at all. layoutCode
// goes to SplitKeyBitOf because the backslash key's bit depends on the layout.
SplitRemapEntry SplitEditEntry(std::size_t keyIndex, int layoutCode, bool fnView) {
    SplitRemapEntry entry;
    if (!isRemappableSplitKey(keyIndex))
        return entry;
    SetKeyBit(entry.SourceKeys, SplitKeyBitOf(keyIndex, layoutCode), true);
    if (fnView)
        SetKeyBit(entry.SourceKeys, SPLIT_FN_BIT, true);
    return entry;
}

SplitKeyEditResult ApplySplitKeyEdit(SplitReprogramBlock& block, WORD& recordCount, std::size_t keyIndex,
                                     int layoutCode, bool fnView, const SplitKeyBitmap& targetKeys,
                                     BYTE selectedCount, const SplitKeyLabels& labels) {
    // Checked before anything else, so block and recordCount stay untouched for FN, M1 to M4 and
    // out-of-range indices.
    if (!isRemappableSplitKey(keyIndex))
        return SplitKeyEditResult::failed({}, {}, SplitKeyEditFault::NotAKey);

    SplitRemapEntry entry = SplitEditEntry(keyIndex, layoutCode, fnView);
    entry.Target = targetKeys;

    SplitKeyEdit edit;
    // selectedCount decides between storing and removing, not the bitmap. A bitmap holding only
    // FN, with count 0, removes the record.
    if (selectedCount != 0) {
        const RecordEdit store = AddOrReplaceRecord(block, recordCount, entry);
        // Returns before any face is built, so a full layer leaves both the block and the buttons
        // unchanged.
        if (store == RecordEdit::Full)
            return SplitKeyEditResult::failed(RecordEditMessage(SPLIT_RECORD_LAYOUT, RecordEdit::Full), {},
                                              SplitKeyEditFault::LayerFull);
        edit.outcome =
            store == RecordEdit::Appended ? SplitKeyEditOutcome::Appended : SplitKeyEditOutcome::Replaced;
    } else {
        // Any result of RemoveRecord other than Removed counts as Unchanged.
        edit.outcome = RemoveRecord(block, recordCount, entry) == RecordEdit::Removed
                           ? SplitKeyEditOutcome::Removed
                           : SplitKeyEditOutcome::Unchanged;
    }

    SplitKeyFace& face = edit.face;
    face.keyIndex = keyIndex;
    face.upper = fnView;
    face.toolTipForm = SplitToolTipForm::Key;
    // With no key selected (FN alone is not a selection) the key shows what it does by itself,
    // not a caption of the assignment that was just removed.
    face.text = selectedCount != 0 ? GetTargetText(targetKeys, labels) : QString();
    // An empty text can also come from a selection whose set bits all have empty names. Example:
    // count 1 with only an E bit set yields "", so the key gets its cleared caption.
    const bool cleared = face.text.isEmpty();
    if (cleared)
        face.text = SplitClearedCaption(keyIndex, fnView);
    // In the Fn view, toolTipText stays empty, which leaves the tooltip as it is. An icon is set
    // only together with a cleared caption.
    if (fnView) {
        if (cleared)
            face.image = SplitClearedImage(keyIndex);
    } else {
        // A normal-layer caption also names the key in its tooltip.
        face.toolTipText = face.text;
    }
    // Computed after the store or remove, so the faces reflect the edited block and the updated
    // recordCount.
    edit.refreshed = RecordFaces(block, recordCount, labels);
    return edit;
}
