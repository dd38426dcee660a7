#pragma once

#include "platform/win_types.h"

#include <array>
#include <cstddef>
#include <string_view>

#include <QString>

// A key position of an on-screen keyboard: the dialog control id that identifies the key in
// every window that shows it, and its caption (UTF-8; may be empty).
struct KeyLabel {
    UINT controlId = 0;
    std::string_view caption;

    QString Text() const { return QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())); }
};

// A fixed caption table: entry i is key position i of every window that uses it. The
// tables are constant data, so they exist before any code runs and never change.
template <std::size_t N>
using KeyLabelTable = std::array<KeyLabel, N>;

inline constexpr std::size_t SPLIT_KEY_COUNT = 91;

// Full keyboards, US and Nordic (Swedish/Finnish) captions. The 105-key tables are the
// first 105 rows of the 108-key ones, whose last three rows are the mouse buttons.
extern const KeyLabelTable<105> KeyLabelsUs105;
extern const KeyLabelTable<105> KeyLabelsNordic105;
extern const KeyLabelTable<108> KeyLabelsUs108;
extern const KeyLabelTable<108> KeyLabelsNordic108;
extern const KeyLabelTable<111> KeyLabelsUs111;
extern const KeyLabelTable<111> KeyLabelsNordic111;

// The 22 keys of the two keypad pages; one caption set for every language.
extern const KeyLabelTable<22> KeyLabelsKeypad22;

// The split keyboard's base-layer sets and the keypad that its Fn layer lays over the
// main block (empty but for the 17 keypad keys).
extern const KeyLabelTable<SPLIT_KEY_COUNT> SplitKeyLabelsUs;
extern const KeyLabelTable<SPLIT_KEY_COUNT> SplitKeyLabelsUk;
extern const KeyLabelTable<SPLIT_KEY_COUNT> SplitKeyLabelsNordic;
extern const KeyLabelTable<SPLIT_KEY_COUNT> SplitKeyLabelsFrench;
extern const KeyLabelTable<SPLIT_KEY_COUNT> SplitKeyLabelsGerman;
extern const KeyLabelTable<SPLIT_KEY_COUNT> SplitKeyLabelsKeypadOverlay;
