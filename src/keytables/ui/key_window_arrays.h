#pragma once

#include "keytables/key_label_array.h"
#include "keytables/key_label_tables.h"
#include "keytables/ui/key_button_array.h"

#include <cstddef>

// The kinds of window that draw an on-screen keyboard; at most one window of a kind exists
// at a time, and it uses the arrays of its kind.
enum class KeyWindow { Zephyk, Ambrel, KeyPicker, KeyboardAdd, Quillet, NumPad, SplitPicker, Dorlanite };

// The key buttons and the working captions of one kind of window. The program-wide objects
// own one of each kind for the program's life; the windows reach it through Current(),
// which is null before it is built and after it has gone.
template <KeyWindow Kind, std::size_t ButtonCount, std::size_t LabelCount>
class KeyWindowArrays {
public:
    explicit KeyWindowArrays(const KeyLabelTable<ButtonCount>& controlIds) : buttons(controlIds) {
        s_current = this;
    }
    ~KeyWindowArrays() {
        if (s_current == this)
            s_current = nullptr;
    }
    KeyWindowArrays(const KeyWindowArrays&) = delete;
    KeyWindowArrays& operator=(const KeyWindowArrays&) = delete;

    static KeyWindowArrays* Current() { return s_current; }

    KeyButtonArray buttons;
    KeyLabelArray<LabelCount> labels;

private:
    // Constant-initialised: no start-up code runs for it.
    static inline KeyWindowArrays* s_current = nullptr;
};

// The Zephyk and Marrowin pages: 111 keys, their captions.
using ZephykKeyArrays = KeyWindowArrays<KeyWindow::Zephyk, 111, 111>;
using AmbrelKeyArrays = KeyWindowArrays<KeyWindow::Ambrel, 111, 111>;
// The key-combination picker and the single-key dialog.
using KeyboardKeyArrays = KeyWindowArrays<KeyWindow::KeyPicker, 108, 108>;
using KeyboardAddKeyArrays = KeyWindowArrays<KeyWindow::KeyboardAdd, 105, 105>;
// The keypad pages: 22 keys, and the key picker's 108 captions to name remap targets.
using QuilletKeyArrays = KeyWindowArrays<KeyWindow::Quillet, 22, 108>;
using NumPadKeyArrays = KeyWindowArrays<KeyWindow::NumPad, 22, 108>;
// The split keyboard's key picker (no captions of its own) and its page.
using SplitPickerKeyArrays = KeyWindowArrays<KeyWindow::SplitPicker, SPLIT_KEY_COUNT, 0>;
using DorlaniteKeyArrays = KeyWindowArrays<KeyWindow::Dorlanite, SPLIT_KEY_COUNT, SPLIT_KEY_COUNT>;

// The arrays by the names the windows know them by; nullptr outside the life of the
// program-wide objects.
template <class Arrays>
KeyButtonArray* KeyButtonsOf() {
    Arrays* arrays = Arrays::Current();
    return arrays != nullptr ? &arrays->buttons : nullptr;
}
template <class Arrays>
auto* KeyLabelsOf() {
    Arrays* arrays = Arrays::Current();
    return arrays != nullptr ? &arrays->labels : nullptr;
}

inline KeyButtonArray* ZephykKeyButtons() {
    return KeyButtonsOf<ZephykKeyArrays>();
}
inline KeyLabelArray<111>* ZephykKeyLabels() {
    return KeyLabelsOf<ZephykKeyArrays>();
}
inline KeyButtonArray* AmbrelKeyButtons() {
    return KeyButtonsOf<AmbrelKeyArrays>();
}
inline KeyLabelArray<111>* AmbrelKeyLabels() {
    return KeyLabelsOf<AmbrelKeyArrays>();
}
inline KeyButtonArray* KeyboardKeyButtons() {
    return KeyButtonsOf<KeyboardKeyArrays>();
}
inline KeyLabelArray<108>* KeyboardKeyLabels() {
    return KeyLabelsOf<KeyboardKeyArrays>();
}
inline KeyButtonArray* KeyboardAddKeyButtons() {
    return KeyButtonsOf<KeyboardAddKeyArrays>();
}
inline KeyLabelArray<105>* KeyboardAddKeyLabels() {
    return KeyLabelsOf<KeyboardAddKeyArrays>();
}
inline KeyButtonArray* QuilletKeyButtons() {
    return KeyButtonsOf<QuilletKeyArrays>();
}
inline KeyLabelArray<108>* QuilletKeyLabels() {
    return KeyLabelsOf<QuilletKeyArrays>();
}
inline KeyButtonArray* NumPadKeyButtons() {
    return KeyButtonsOf<NumPadKeyArrays>();
}
inline KeyLabelArray<108>* NumPadKeyLabels() {
    return KeyLabelsOf<NumPadKeyArrays>();
}
inline KeyButtonArray* SplitPickerKeyButtons() {
    return KeyButtonsOf<SplitPickerKeyArrays>();
}
inline KeyButtonArray* DorlaniteKeyButtons() {
    return KeyButtonsOf<DorlaniteKeyArrays>();
}
inline KeyLabelArray<SPLIT_KEY_COUNT>* DorlaniteKeyLabels() {
    return KeyLabelsOf<DorlaniteKeyArrays>();
}
