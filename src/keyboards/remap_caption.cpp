/*
 * Turns a remap target into text and a record into what its key tile shows. GetTargetText walks
 * the target in turn through function bits, the fixed caption-bit table, then device-macro bits,
 * and macro stop overrides all of them. RemapFaceOf picks one of three looks from the same target
 * and uses GetTargetText only when the target is neither a function nor the calculator.
 * KeyToolTipHtml and RemapFaceToolTipHtml wrap a face's text into tooltip HTML.
 */
#include "keyboards/remap_caption.h"

#include "keyboards/full_remap_targets.h"
#include "platform/html_tooltip.h"

namespace {

// One bit of the caption rule: its text is label[label], or text when label is -1.
struct CaptionBit {
    BYTE byte;
    BYTE mask;
    int label;
    const char* text = nullptr;
};

// Marks an entry whose text is its literal string rather than a label index.
constexpr int kLiteral = -1;

// The keys and mouse buttons in the order their texts join the caption.
constexpr CaptionBit kCaptionBits[] = {
    // mouse buttons
    {0, 0x04, kLiteral, "M-L"},
    {0, 0x08, kLiteral, "M-M"},
    {0, 0x10, kLiteral, "M-R"},
    // Esc, F1 to F12, Print Screen, Scroll Lock
    {1, 0x01, 0},
    {2, 0x01, 1},
    {3, 0x01, 2},
    {4, 0x01, 3},
    {5, 0x01, 4},
    {6, 0x01, 5},
    {7, 0x01, 6},
    {8, 0x01, 7},
    {9, 0x01, 8},
    {10, 0x01, 9},
    {11, 0x01, 10},
    {12, 0x01, 11},
    {13, 0x01, 12},
    {14, 0x01, kLiteral, "Printscreen"},
    {15, 0x01, 14},
    // the digit row
    {2, 0x02, 21},
    {3, 0x02, 22},
    {4, 0x02, 23},
    {5, 0x02, 24},
    {6, 0x02, 25},
    {7, 0x02, 26},
    {8, 0x02, 27},
    {9, 0x02, 28},
    {10, 0x02, 29},
    {11, 0x02, 30},
    {12, 0x02, 31},
    {13, 0x02, 32},
    {14, 0x02, 33},
    // the top letter row
    {2, 0x04, 42},
    {3, 0x04, 43},
    {4, 0x04, 44},
    {5, 0x04, 45},
    {6, 0x04, 46},
    {7, 0x04, 47},
    {8, 0x04, 48},
    {9, 0x04, 49},
    {10, 0x04, 50},
    {11, 0x04, 51},
    {12, 0x04, 52},
    {13, 0x04, 53},
    {14, 0x04, 54},
    {15, 0x04, 55},
    // the middle letter row
    {2, 0x08, 63},
    {3, 0x08, 64},
    {4, 0x08, 65},
    {5, 0x08, 66},
    {6, 0x08, 67},
    {7, 0x08, 68},
    {8, 0x08, 69},
    {9, 0x08, 70},
    {10, 0x08, 71},
    {11, 0x08, 72},
    {12, 0x08, 73},
    {13, 0x08, 74},
    {15, 0x08, 75},
    // the bottom letter row
    {2, 0x10, 79},
    {3, 0x10, 80},
    {4, 0x10, 81},
    {5, 0x10, 82},
    {6, 0x10, 83},
    {7, 0x10, 84},
    {8, 0x10, 85},
    {9, 0x10, 86},
    {10, 0x10, 87},
    {11, 0x10, 88},
    {12, 0x10, 89},
    {13, 0x10, 90},
    {15, 0x10, 91},
    // Ctrl, Alt, arrows and keypad keys
    {2, 0x20, 97},
    {3, 0x20, 100},
    {5, 0x20, 92},
    {6, 0x20, 93},
    {7, 0x20, 76},
    {8, 0x20, 77},
    {9, 0x20, 78},
    {11, 0x20, 102},
    {12, 0x20, 104},
    {13, 0x20, 106},
    {14, 0x20, 108},
    {15, 0x20, 110},
    {2, 0x40, 99},
    {4, 0x40, 101},
    {5, 0x40, 13},
    {6, 0x40, 57},
    {7, 0x40, 58},
    {8, 0x40, 59},
    {9, 0x40, 60},
    {0, 0x02, 103},
    {12, 0x40, 105},
    {13, 0x40, 107},
    {14, 0x40, 109},
    {15, 0x40, 96},
    // the editing block and the rest of the keypad
    {3, 0x80, 34},
    {4, 0x80, 35},
    {5, 0x80, 36},
    {6, 0x80, 37},
    {7, 0x80, 38},
    {8, 0x80, 39},
    {9, 0x80, 40},
    {10, 0x80, 41},
    {11, 0x80, 61},
    {12, 0x80, 62},
    {13, 0x80, 95},
    {14, 0x80, 94},
    {15, 0x80, 15},
};

// Checked at compile time: each byte lies inside a target, each label index lies inside labels,
// and an entry has text exactly when it is literal.
constexpr bool captionBitsAreSound() {
    for (const CaptionBit& bit : kCaptionBits) {
        if (bit.byte >= REMAP_TARGET_SIZE || bit.label >= static_cast<int>(FULL_KEY_COUNT))
            return false;
        if ((bit.label == kLiteral) != (bit.text != nullptr))
            return false;
    }
    return true;
}
static_assert(captionBitsAreSound());

// Joins with a bare "+": "M-L" then "C" gives "M-L+C".
void append(QString& result, const QString& text) {
    if (result.isEmpty())
        result = text;
    else
        result += QLatin1Char('+') + text;
}

QString fromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

// Keeps macro order, so names[k] is macro k's name, as GetTargetText expects.
QStringList DeviceMacroNames(std::span<const DeviceMacro> macros, platform::MacroNameCodePage codePage) {
    QStringList names;
    names.reserve(static_cast<qsizetype>(macros.size()));
    for (const DeviceMacro& macro : macros)
        names.append(platform::decodeMacroName(macro.name, codePage));
    return names;
}

QString GetTargetText(const RemapTarget& target, const FullKeyLabels& labels, const QStringList& macroNames) {
    QString result;
    // A function target returns here, so any caption or macro bits it also holds are not shown.
    if (IsFunctionTarget(target)) {
        for (const RemapFunction& function : RemapFunctions) {
            if (HasTargetBit(target, function.targetByte, FUNCTION_BIT))
                append(result, fromUtf8(function.caption));
        }
        return result;
    }
    // Table order, not bit order, decides the caption: a target with byte 0 mask 0x04 and byte 3
    // mask 0x02 gives "M-L+" followed by labels[22].
    for (const CaptionBit& bit : kCaptionBits) {
        if (!HasTargetBit(target, bit.byte, bit.mask))
            continue;
        append(result, bit.label == kLiteral ? QString::fromLatin1(bit.text)
                                             : labels[static_cast<std::size_t>(bit.label)]);
    }
    // Macros are tried in index order from 0, after all caption bits.
    for (std::size_t k = 0; k < TARGET_MACRO_COUNT; ++k) {
        if (!HasTargetBit(target, MACRO_TARGET_BYTE, static_cast<BYTE>(1u << k)))
            continue;
        const auto index = static_cast<qsizetype>(k);
        // A macro whose name is missing still takes a place, as a blank.
        append(result, index < macroNames.size() ? macroNames[index] : QStringLiteral(" "));
    }
    // Replaces rather than appends: whatever the loops built is dropped.
    if (HasTargetBit(target, MACRO_TARGET_BYTE, MACRO_STOP_MASK))
        result = QStringLiteral("M-STOP");
    return result;
}

QString KeyToolTipHtml(const QString& text, bool isDefault) {
    if (text.isEmpty())
        return {};
    // Own keys show the text in an h3 heading, replaced keys in an h2 one.
    static constexpr QStringView kOwnKey =
        u"<center><h2>Key</h2><br><hr color=blue></center><br><center><h3><font "
        u"color=white>%s</h3></center>";
    static constexpr QStringView kReplacedKey =
        u"<center><h2>Replaced Key</h2><br><hr color=blue></center><br><center><h2><font "
        u"color=white>%s</h2></center>";
    return platform::formatHtmlToolTip(isDefault ? kOwnKey : kReplacedKey, text);
}

RemapFace RemapFaceOf(const FullRemapRecord& record, const FullKeyLabels& labels,
                      const QStringList& macroNames) {
    RemapFace face;
    face.keyIndex = GetKeyIndex(record.SourceKeys);
    // A negative index returns the default face, with changes false.
    if (face.keyIndex < 0)
        return face;
    face.fnLayer = record.IsFnLayer();
    const RemapTarget& target = record.Target;

    if (IsFunctionTarget(target)) {
        // Every set function overwrites the image and tooltip, so the last one in RemapFunctions
        // wins; a function target with no function bit set leaves changes false.
        for (const RemapFunction& function : RemapFunctions) {
            if (!HasTargetBit(target, function.targetByte, FUNCTION_BIT))
                continue;
            face.changes = true;
            face.overlayImage = function.overlayPng;
            face.toolTipString = function.toolTipString;
        }
        if (face.changes) {
            face.caption = QStringLiteral(" ");
            face.captionIsDefault = true;
        }
        return face;
    }
    // The calculator bit wins over every other non-function bit, so no caption text is built.
    if (HasTargetBit(target, MACRO_TARGET_BYTE, CALCULATOR_MASK)) {
        face.changes = true;
        face.overlayImage = CALCULATOR_OVERLAY_PNG;
        face.caption = QStringLiteral(" ");
        face.captionIsDefault = true;
        face.toolTipString = CALCULATOR_TOOLTIP_STRING;
        return face;
    }
    face.caption = GetTargetText(target, labels, macroNames);
    // An empty caption, from bits the caption rule does not know, leaves the face unchanged.
    if (face.caption.isEmpty())
        return face;
    face.changes = true;
    face.captionIsDefault = false;
    // The last matching mouse button in RemapMouseButtons wins; with none, toolTipString stays 0
    // and the tooltip shows the caption.
    for (const RemapMouseButton& button : RemapMouseButtons) {
        if (HasTargetBit(target, MOUSE_TARGET_BYTE, button.mask))
            face.toolTipString = button.toolTipString;
    }
    return face;
}

QString RemapFaceToolTipHtml(const RemapFace& face, const QString& stringText) {
    return KeyToolTipHtml(face.toolTipString != 0 ? stringText : face.caption, false);
}
