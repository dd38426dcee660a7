#pragma once

#include "device/device_macro.h"
#include "keyboards/full_key_positions.h"
#include "keyboards/full_reprogram_block.h"
#include "keytables/key_label_array.h"
#include "platform/macro_name_codec.h"

#include <span>

#include <QString>
#include <QStringList>

// The faces of remapped key tiles on the Zephyk and Marrowin pages: the caption a target
// gives, what a record draws on its key, and the key tooltips.

using FullKeyLabels = KeyLabelArray<FULL_KEY_COUNT>;

// The names of the device macros as the captions and the MACRO submenu show them: each
// 20-byte name up to its first zero byte, read in codePage (the interface language's).
QStringList DeviceMacroNames(std::span<const DeviceMacro> macros, platform::MacroNameCodePage codePage);

// The caption of a target, as "M-L+C+Ctrl": the texts of its set bits in the fixed order of
// the caption rule, joined by "+". Key texts are entries of labels (the page's captions, US
// or Nordic); a function target gives only its functions ("Vol-+Vol+"); device macro k
// gives macroNames[k], or a blank when the list is shorter; macro stop makes the whole
// caption "M-STOP". Bits the rule does not know add nothing, so the text may be empty.
QString GetTargetText(const RemapTarget& target, const FullKeyLabels& labels, const QStringList& macroNames);

// The key tooltip's HTML: "Key" over the text for a key showing its own caption
// (isDefault), "Replaced Key" for a remapped one. The text is escaped, since it may hold a
// device macro's name. An empty text gives an empty result: the key keeps its tooltip.
QString KeyToolTipHtml(const QString& text, bool isDefault);

// What one record draws on its key tile.
struct RemapFace {
    int keyIndex = -1;             // the key the record names; -1: nothing to draw
    bool changes = false;          // false: the key's face stays as it is
    bool fnLayer = false;          // the upper caption (Fn layer), else the lower one
    UINT overlayImage = 0;         // PNG drawn over the tile, 0 removes it
    QString caption;               // for the caption of fnLayer
    bool captionIsDefault = false; // the key's own look (white) rather than the remapped look
    // The tooltip, always a "Replaced Key" one: the text of this string table id, or the
    // caption when it is 0.
    UINT toolTipString = 0;
};

// A function target shows the last of its functions' pictures with a blank caption in the
// own look; the calculator its picture; any other target with a caption shows the caption
// in the remapped look, its tooltip naming the last mouse button it holds.
RemapFace RemapFaceOf(const FullRemapRecord& record, const FullKeyLabels& labels,
                      const QStringList& macroNames);

// The HTML of a face's tooltip, with stringText the text of face.toolTipString when it is
// not 0.
QString RemapFaceToolTipHtml(const RemapFace& face, const QString& stringText);
