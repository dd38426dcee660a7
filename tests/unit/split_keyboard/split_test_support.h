/*
 * Builders of bitmaps, source keys, records and US labels shared by the split keyboard tests, plus
 * a googletest printer for SplitKeyFace. Every key bit comes from SplitKeyBits, the ANSI table.
 */
#pragma once

#include "keyboards/split_key_captions.h"
#include "keyboards/split_key_table.h"
#include "keyboards/split_reprogram_block.h"
#include "keytables/key_label_array.h"

#include <initializer_list>
#include <ostream>

// Small builders shared by the split keyboard tests.

inline SplitKeyBitmap bitmapOf(std::initializer_list<SplitKeyBit> bits) {
    // Starts zeroed and ORs in each bit through SetKeyBit, so bits outside the bitmap are dropped
    // as SetKeyBit drops them.
    SplitKeyBitmap bitmap{};
    for (const SplitKeyBit bit : bits)
        SetKeyBit(bitmap, bit, true);
    return bitmap;
}

// Source keys of key k (ANSI) in the normal or the Fn layer.
inline SplitKeyBitmap sourceOf(std::size_t key, bool fnLayer = false) {
    SplitKeyBitmap bitmap = bitmapOf({SplitKeyBits[key]});
    // The Fn layer is told apart only by SPLIT_FN_BIT in the same bitmap.
    if (fnLayer)
        SetKeyBit(bitmap, SPLIT_FN_BIT, true);
    return bitmap;
}

// Reserved defaults to 0, as in a freshly built block.
inline SplitRemapRecord recordOf(std::size_t key, bool fnLayer, std::initializer_list<SplitKeyBit> targets,
                                 BYTE reserved = 0) {
    return {sourceOf(key, fnLayer), bitmapOf(targets), reserved};
}

// Builds a label set through FillKeyLabels from a static label table.
inline SplitKeyLabels labelsOf(const KeyLabelTable<SPLIT_KEY_COUNT>& table) {
    SplitKeyLabels labels;
    FillKeyLabels(labels, table);
    return labels;
}

inline const SplitKeyLabels& usLabels() {
    // Built once on first use and shared by every later call.
    static const SplitKeyLabels labels = labelsOf(SplitKeyLabelsUs);
    return labels;
}

// Key k's ANSI bit.
inline SplitKeyBit K(std::size_t key) {
    return SplitKeyBits[key];
}

// Readable failures.
inline void PrintTo(const SplitKeyFace& face, std::ostream* out) {
    *out << "{key " << face.keyIndex << (face.upper ? " upper " : " lower ") << '"' << face.text.toStdString()
         << "\" image " << face.image << " tooltip "
         << (face.toolTipForm == SplitToolTipForm::Key ? "key" : "replaced") << " \""
         << face.toolTipText.toStdString() << "\"}";
}
