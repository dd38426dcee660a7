#pragma once

#include "keyboards/split_key_table.h"
#include "keyboards/split_reprogram_block.h"
#include "keytables/key_label_array.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include <QString>

// What the split keyboard's key buttons show for a layer's records: the normal-layer
// assignment as a key's lower text, the Fn-layer assignment as its upper text, media
// functions as an icon, and an HTML tooltip naming the key or its replacement. The page
// turns the faces computed here into button texts, images and tooltips.

// The page's captions of its national layout (DorlaniteKeyLabels), by key index.
using SplitKeyLabels = KeyLabelArray<SPLIT_KEY_COUNT>;

// The caption of a target-key bitmap: FN's label first when FN is set, then the name of
// every other set bit in bit order, joined with "+". Bits of keys take the key's label, the
// macro keys, Tab, Caps, PS and the embedded keypad fixed names; a few bits name nothing
// and add only the "+". Empty when no bit is set.
QString GetTargetText(const SplitKeyBitmap& targetKeys, const SplitKeyLabels& labels);

// The Fn-layer meanings of the target keys ("7" for the 7 key, "Vol-" for A, ...), joined
// with "+" in bit order; FN itself and keys without such a meaning add nothing.
QString GetNumpadLayerText(const SplitKeyBitmap& targetKeys);

// A media function: FN together with one of seven keys, shown as an icon.
struct SplitMediaFunction {
    SplitKeyBit bit;
    std::string_view name;
    UINT image = 0; // PNG resource id

    QString Name() const { return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())); }
};
extern const std::array<SplitMediaFunction, 7> SplitMediaFunctions;

// The media function of a target when it has FN and a media key; the first in the table's
// order wins. nullopt otherwise.
std::optional<SplitMediaFunction> MediaFunctionOf(const SplitKeyBitmap& targetKeys);

// The two tooltip forms. The text is device or file data, so it is HTML-escaped.
enum class SplitToolTipForm { Key, ReplacedKey };
inline constexpr std::string_view SPLIT_KEY_TOOLTIP_FORMAT =
    "<center><h2>Key</h2><br><hr color=blue></center><br><center><h3><font color=white>%s</h3></center>";
inline constexpr std::string_view SPLIT_REPLACED_KEY_TOOLTIP_FORMAT =
    "<center><h2>Replaced Key</h2><br><hr color=blue></center><br><center><h2><font "
    "color=white>%s</h2></center>";
// The tooltip's HTML; empty for an empty text, which leaves a key's tooltip as it is.
QString SplitKeyToolTip(const QString& text, SplitToolTipForm form);

// One write on one key button, in this order: the text (upper or lower; writing the upper
// text drops the first icon, writing the lower text the second), then the image when it is
// not 0 (the first icon for upper, the second for lower), then the tooltip when its text is
// not empty.
struct SplitKeyFace {
    std::size_t keyIndex = 0;
    bool upper = false; // the Fn-layer text; else the normal-layer text
    QString text;
    UINT image = 0;
    QString toolTipText; // empty: the tooltip stays
    SplitToolTipForm toolTipForm = SplitToolTipForm::ReplacedKey;

    // The tooltip's HTML, empty when the tooltip stays.
    QString ToolTipHtml() const { return SplitKeyToolTip(toolTipText, toolTipForm); }

    friend bool operator==(const SplitKeyFace&, const SplitKeyFace&) = default;
};

// The faces of the first recordCount records of a block, in record order (a key with
// records in both layers gets two faces, and the later tooltip wins). The pass ends at the
// first record that names no key.
std::vector<SplitKeyFace> RecordFaces(const SplitReprogramBlock& block, WORD recordCount,
                                      const SplitKeyLabels& labels);

// The faces that give keys back their own captions before a layer is emptied. allKeys:
// every key its label as lower text and the key tooltip. Otherwise only the keys with
// records among the first recordCount of the working block: a normal-layer record gives the
// key its label and key tooltip, an Fn-layer record its keypad legend as upper text (the
// tooltip stays); records that name no key are passed over.
std::vector<SplitKeyFace> ResetFaces(const SplitReprogramBlock& working, WORD recordCount,
                                     const SplitKeyLabels& labels, bool allKeys);

// The Fn-layer legends a reset puts on the keys (and the picker on its keys): an upper text,
// empty for the seven media keys, which show their function's icon as first icon instead.
struct SplitFnLegend {
    std::size_t keyIndex = 0;
    std::string_view text;
    UINT image = 0;

    QString Text() const { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }
};
extern const std::array<SplitFnLegend, 24> SplitFnLegends;
