#pragma once

#include "device/device_macro.h"
#include "keypads/keypad_model.h"
#include "keypads/keypad_target.h"
#include "keytables/key_label_tables.h"
#include "platform/macro_name_codec.h"
#include "platform/win_types.h"

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include <QString>

// What a keypad key shows for its record: a caption in the lower part of the key (black for
// a key doing its own job, blue for a remapped one), an icon over the whole face for a
// multimedia function or the calculator, and an HTML tooltip.

// The caption font: Arial, 20 pixels, bold.
inline constexpr int KEYPAD_CAPTION_FONT_HEIGHT = 20;
inline constexpr int KEYPAD_CAPTION_FONT_WEIGHT = 700;

// The names of device macros as the menu and the captions show them, in list order.
std::vector<QString> deviceMacroNames(std::span<const DeviceMacro> macros,
                                      platform::MacroNameCodePage codePage);

// The caption text of a target, empty when it names nothing. Under the function flag: the
// function names joined with "+" ("Layer" first on the NumPad). Otherwise the picker keys'
// captions from labels (the 108-entry table of the interface language) in a fixed order
// (mouse buttons, then bit by bit from 0x01 to 0x80), then the macros by name (" " for a
// macro the list does not have), all joined with "+"; an empty part after others leaves a
// trailing "+". MACRO STOP makes the whole text "M-STOP".
QString GetTargetText(const KeypadTarget& target, KeypadKind kind, const KeyLabelTable<108>& labels,
                      std::span<const QString> macroNames);

struct KeypadKeyFace {
    UINT icon = 0; // overlay image id; 0 removes the icon
    QString caption;
    bool captionIsDefault = false; // black caption; blue when false
    // The tooltip shows the string table's text of this id, or toolTipText when it is 0; it
    // always takes the remapped-key template.
    UINT toolTipStringId = 0;
    QString toolTipText;

    friend bool operator==(const KeypadKeyFace&, const KeypadKeyFace&) = default;
};

// How a key with a record of this target looks; nullopt when the record leaves the key as it
// was (a target that names nothing, or the function flag without a function).
std::optional<KeypadKeyFace> keyFaceOf(const KeypadTarget& target, KeypadKind kind,
                                       const KeyLabelTable<108>& labels, std::span<const QString> macroNames);

struct KeypadCaption {
    QString text;
    bool isDefault = false;

    friend bool operator==(const KeypadCaption&, const KeypadCaption&) = default;
};

// The caption an edit gives a key: the target's text in the remapped style, or the key's
// fallback label in the default style when the text is empty.
KeypadCaption captionAfterEdit(const QString& targetText, std::size_t keyIndex);

// Centred on one line up to 9 characters, else left-aligned on one line.
UINT keyCaptionFormat(const QString& caption);
COLORREF keyCaptionColour(bool isDefault);

// The tooltip of a key: the default-key or remapped-key template around text, which is
// escaped. Empty for an empty text: the key then keeps the tooltip it had.
QString keyToolTipHtml(const QString& text, bool isDefault);
