/*
 * Chooses caption tables by a LANGID's primary language, so every Swedish sublanguage shares the
 * Nordic tables and other languages fall back to US.
 */
#include "keytables/key_label_choice.h"

#include "platform/language.h"

bool IsSwedishLanguage(LANGID language) {
    return PRIMARYLANGID(language) == platform::LANG_SWEDISH;
}

const KeyLabelTable<111>& FullKeyboardLabels(LANGID uiLanguage) {
    return IsSwedishLanguage(uiLanguage) ? KeyLabelsNordic111 : KeyLabelsUs111;
}

const KeyLabelTable<105>& SingleKeyLabels(LANGID uiLanguage) {
    return IsSwedishLanguage(uiLanguage) ? KeyLabelsNordic105 : KeyLabelsUs105;
}

// This rule alone decides by the keyboard layout's language, so the picker's captions follow the
// layout in use, not the interface.
const KeyLabelTable<108>& KeyPickerLabels(LANGID keyboardLayoutLanguage) {
    return IsSwedishLanguage(keyboardLayoutLanguage) ? KeyLabelsNordic108 : KeyLabelsUs108;
}

const KeyLabelTable<108>& KeypadTargetLabels(LANGID uiLanguage) {
    return IsSwedishLanguage(uiLanguage) ? KeyLabelsNordic108 : KeyLabelsUs108;
}

const KeyLabelTable<SPLIT_KEY_COUNT>& SplitBaseLabels(LANGID uiLanguage) {
    switch (PRIMARYLANGID(uiLanguage)) {
    case platform::LANG_SWEDISH:
        return SplitKeyLabelsNordic;
    case platform::LANG_FRENCH:
        return SplitKeyLabelsFrench;
    case platform::LANG_ENGLISH:
        // Only English looks at the sublanguage: sublanguage 2 (United Kingdom) picks the UK
        // table, and any other English sublanguage picks the US table.
        return SUBLANGID(uiLanguage) == 2 ? SplitKeyLabelsUk : SplitKeyLabelsUs;
    default:
        return SplitKeyLabelsUs;
    }
}
