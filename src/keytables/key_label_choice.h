#pragma once

#include "keytables/key_label_tables.h"
#include "platform/win_types.h"

// Which caption set a window shows. Every rule takes the language id it decides by, so
// that callers pass GetUiLangId() or the active keyboard layout's language.

// Primary language Swedish, whatever the sublanguage.
bool IsSwedishLanguage(LANGID language);

// The Zephyk and Marrowin pages, by the user-interface language.
const KeyLabelTable<111>& FullKeyboardLabels(LANGID uiLanguage);
// The single-key dialog, by the user-interface language.
const KeyLabelTable<105>& SingleKeyLabels(LANGID uiLanguage);
// The key-combination picker, by the language of the active keyboard layout.
const KeyLabelTable<108>& KeyPickerLabels(LANGID keyboardLayoutLanguage);
// The keypad pages' names of remap targets, by the user-interface language.
const KeyLabelTable<108>& KeypadTargetLabels(LANGID uiLanguage);
// The split keyboard's base layer: Swedish Nordic, French French, English (United Kingdom)
// UK, everything else US. German never arrives here: the user-interface language rule
// turns it into English (United States).
const KeyLabelTable<SPLIT_KEY_COUNT>& SplitBaseLabels(LANGID uiLanguage);
