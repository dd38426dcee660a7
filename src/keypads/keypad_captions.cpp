/*
 * Turns a key's remap target into what its button shows: caption text, an overlay icon id, the
 * caption's colour style and its tooltip. GetTargetText builds the text in one of two ways: from
 * function names, or from picker-key labels in kCaptionOrder followed by macro names. keyFaceOf
 * then picks one of three faces: a function face, the calculator face, or a plain text face built
 * on that text. captionAfterEdit, keyCaptionFormat, keyCaptionColour and keyToolTipHtml turn a
 * caption into drawing flags, a colour and tooltip HTML. Macro names from deviceMacroNames are
 * looked up by macro bit number.
 */
#include "keypads/keypad_captions.h"

#include "controls/draw_text.h"
#include "keypads/keypad_key_table.h"
#include "platform/html_tooltip.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

// Picker keys in the order their captions are joined: the mouse buttons, then by mask from
// 0x01 to 0x80 and by byte within a mask; the Fn key (byte 0, 0x02) is read among the 0x40
// keys, between bytes 9 and 12.
constexpr std::array<std::size_t, KEY_PICKER_KEY_COUNT> kCaptionOrder{
    105, 106, 107,                                                    // mouse buttons
    0,   1,   2,   3,  4,  5,  6,  7,  8,  9,   10,  11,  12, 13, 14, // 0x01
    16,  17,  18,  19, 20, 21, 22, 23, 24, 25,  26,  27,  28,         // 0x02
    37,  38,  39,  40, 41, 42, 43, 44, 45, 46,  47,  48,  49, 50,     // 0x04
    58,  59,  60,  61, 62, 63, 64, 65, 66, 67,  68,  69,  70,         // 0x08
    74,  75,  76,  77, 78, 79, 80, 81, 82, 83,  84,  85,  86,         // 0x10
    92,  94,  87,  88, 71, 72, 73, 96, 98, 100, 102, 104,             // 0x20
    93,  95,  51,  52, 53, 54, 55, 97, 99, 101, 103, 91,              // 0x40
    29,  30,  31,  32, 33, 34, 35, 36, 56, 57,  90,  89,  15,         // 0x80
};

// Checked at compile time: every entry is below KEY_PICKER_KEY_COUNT and none repeats. Since the
// array has exactly that many entries, each picker key is captioned exactly once.
constexpr bool captionOrderCoversEveryKey() {
    std::array<bool, KEY_PICKER_KEY_COUNT> seen{};
    for (std::size_t key : kCaptionOrder) {
        if (key >= KEY_PICKER_KEY_COUNT || seen[key])
            return false;
        seen[key] = true;
    }
    return true;
}
static_assert(captionOrderCoversEveryKey());

// icon is an overlay image id (kIconNone for none); toolTip is a string-table id; text is the name
// GetTargetText joins.
struct FunctionLook {
    KeypadFunction function;
    const char* text;
    UINT icon;
    UINT toolTip;
};

constexpr UINT kIconNone = 0;
constexpr UINT kCalculatorIcon = 272;
constexpr UINT kCalculatorToolTip = 237;
constexpr UINT kNumPadPauseIcon = 370;
constexpr UINT kNumPadPauseToolTip = 129;
constexpr UINT kMouseLeftToolTip = 223;
constexpr UINT kMouseMiddleToolTip = 224;
constexpr UINT kMouseRightToolTip = 225;

constexpr std::array<FunctionLook, 9> kFunctionLooks{{
    {KeypadFunction::Web, "Web", 258, 226},
    {KeypadFunction::Search, "Search", 255, 227},
    {KeypadFunction::EMail, "E-Mail", 252, 228},
    {KeypadFunction::Desk, "Desk", 251, 229},
    {KeypadFunction::Media, "Media", 253, 230},
    {KeypadFunction::VolumeDown, "Vol-", 256, 231},
    {KeypadFunction::Mute, "Mute", 254, 232},
    {KeypadFunction::VolumeUp, "Vol+", 257, 233},
    {KeypadFunction::ChangeLayer, "Layer", kIconNone, 266},
}};

// Linear search of kFunctionLooks; a function missing from the table falls back to the first
// entry, Web.
const FunctionLook& lookOf(KeypadFunction function) {
    for (const FunctionLook& look : kFunctionLooks) {
        if (look.function == function)
            return look;
    }
    return kFunctionLooks.front();
}

// Parts are joined with "+" and no spaces. An empty first part leaves text empty, so the next part
// gets no leading "+". An empty later part still adds the "+", leaving for example "A+".
void join(QString& text, const QString& part) {
    if (text.isEmpty()) {
        text = part;
        return;
    }
    text += QLatin1Char('+');
    text += part;
}

// A one-space caption, used under an icon that covers the face and for macros with no name in the
// list.
const QString kBlankCaption = QStringLiteral(" ");

const QString kDefaultKeyTemplate = QStringLiteral(
    "<center><h2>Key</h2><br><hr color=blue></center><br><center><h3><font color=white>%s</h3></center>");
const QString kRemappedKeyTemplate =
    QStringLiteral("<center><h2>Replaced Key</h2><br><hr color=blue></center><br><center><h2><font "
                   "color=white>%s</h2></center>");

// Returns nullopt when functionsOf yields nothing. Only ChangeLayer gets a written caption,
// because its look has no icon. Desk on the NumPad is shown with the pause icon and tooltip
// instead of its own.
std::optional<KeypadKeyFace> functionFace(const KeypadTarget& target, KeypadKind kind) {
    std::optional<KeypadKeyFace> face;
    // With several functions set, the last one's look stays.
    for (KeypadFunction function : functionsOf(target, kind)) {
        const FunctionLook& look = lookOf(function);
        face = KeypadKeyFace{look.icon, kBlankCaption, true, look.toolTip, {}};
        if (function == KeypadFunction::ChangeLayer)
            face->caption = QString::fromLatin1(look.text);
        if (function == KeypadFunction::Desk && kind == KeypadKind::NumPad) {
            face->icon = kNumPadPauseIcon;
            face->toolTipStringId = kNumPadPauseToolTip;
        }
    }
    return face;
}

} // namespace

// One decoded name per macro, at the same index, so macro bit i finds its name at names[i].
std::vector<QString> deviceMacroNames(std::span<const DeviceMacro> macros,
                                      platform::MacroNameCodePage codePage) {
    std::vector<QString> names;
    names.reserve(macros.size());
    for (const DeviceMacro& macro : macros)
        names.push_back(platform::decodeMacroName(macro.name, codePage));
    return names;
}

// stable_partition moves ChangeLayer to the front and keeps the other functions in order, so
// VolumeUp then ChangeLayer gives "Layer+Vol+". In the macro loop, a bit past the end of
// macroNames joins " ". For example, bits 0 and 2 set with names {"A","B"} give "A+ ".
QString GetTargetText(const KeypadTarget& target, KeypadKind kind, const KeyLabelTable<108>& labels,
                      std::span<const QString> macroNames) {
    QString text;
    if (hasFunctionFlag(target)) {
        std::vector<KeypadFunction> functions = functionsOf(target, kind);
        // The NumPad's "Layer" leads the names.
        std::stable_partition(functions.begin(), functions.end(), [](KeypadFunction function) {
            return function == KeypadFunction::ChangeLayer;
        });
        for (KeypadFunction function : functions)
            join(text, QString::fromLatin1(lookOf(function).text));
        return text;
    }

    const RemapTarget keys = pickerKeysOf(target);
    for (std::size_t key : kCaptionOrder) {
        if (IsKeySelected(keys, key))
            join(text, labels[key].Text());
    }
    // readableMacroBits is 23 on the NumPad and 7 on the BLE NumPad, so higher bits are never
    // read.
    for (std::size_t macro = 0; macro < keypadModel(kind).readableMacroBits; ++macro) {
        if (!hasMacro(target, kind, macro))
            continue;
        join(text, macro < macroNames.size() ? macroNames[macro] : kBlankCaption);
    }
    // MACRO STOP replaces whatever keys and macros were joined before it.
    if (hasMacroStop(target, kind))
        text = QStringLiteral("M-STOP");
    return text;
}

// The function flag is tested first, then the calculator, so a calculator target gets its icon and
// tooltip instead of joined text.
std::optional<KeypadKeyFace> keyFaceOf(const KeypadTarget& target, KeypadKind kind,
                                       const KeyLabelTable<108>& labels,
                                       std::span<const QString> macroNames) {
    if (hasFunctionFlag(target))
        return functionFace(target, kind);
    if (hasCalculator(target, kind))
        return KeypadKeyFace{kCalculatorIcon, kBlankCaption, true, kCalculatorToolTip, {}};

    const QString text = GetTargetText(target, kind, labels, macroNames);
    if (text.isEmpty())
        return std::nullopt;
    // A text face has no icon and uses the remapped style. Its tooltip text is the caption itself
    // unless a mouse bit below sets a string id.
    KeypadKeyFace face{kIconNone, text, false, 0, text};
    // The mouse buttons name themselves in the tooltip; with several, the last one stays.
    const std::array<std::pair<BYTE, UINT>, 3> mouseToolTips{{{KEYPAD_MOUSE_LEFT, kMouseLeftToolTip},
                                                              {KEYPAD_MOUSE_MIDDLE, kMouseMiddleToolTip},
                                                              {KEYPAD_MOUSE_RIGHT, kMouseRightToolTip}}};
    for (const auto& [mask, toolTip] : mouseToolTips) {
        // Byte 0 of the target carries the mouse bits. Later pairs overwrite earlier ones, so left
        // and right together give the right button's tooltip.
        if ((target[0] & mask) != 0)
            face.toolTipStringId = toolTip;
    }
    return face;
}

// Non-empty text is shown remapped. Otherwise the key's fallback label is shown in the default
// style; for example, index 10 gives "Enter". An index outside the table gives an empty default
// caption.
KeypadCaption captionAfterEdit(const QString& targetText, std::size_t keyIndex) {
    if (!targetText.isEmpty())
        return {targetText, false};
    if (keyIndex >= KEYPAD_KEY_COUNT)
        return {{}, true};
    return {KeypadKeys[keyIndex].FallbackLabel(), true};
}

// Counts UTF-16 units: "Vol+" (4) is centred, while "Layer+Vol+" (10) is drawn left-aligned.
UINT keyCaptionFormat(const QString& caption) {
    constexpr qsizetype kCentredMax = 9;
    if (caption.size() <= kCentredMax)
        return DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    return DT_VCENTER | DT_SINGLELINE;
}

// Black for a key doing its own job, blue for a remapped one.
COLORREF keyCaptionColour(bool isDefault) {
    return isDefault ? RGB(0, 0, 0) : RGB(0, 0, 255);
}

// An empty text gives an empty string, so no template is filled; otherwise isDefault picks which
// template wraps the text.
QString keyToolTipHtml(const QString& text, bool isDefault) {
    if (text.isEmpty())
        return {};
    return platform::formatHtmlToolTip(isDefault ? kDefaultKeyTemplate : kRemappedKeyTemplate, text);
}
