/*
 * Turns the split keyboard's key bitmaps into the captions, icons and tooltips shown on its key
 * buttons. GetTargetText walks kBitNames by byte and bit, and GetNumpadLayerText walks
 * kNumpadLayerNames. MediaFunctionOf picks an icon from SplitMediaFunctions. recordFace chooses
 * among these three for one record. RecordFaces and ResetFaces run over the first recordCount
 * records of a block, clamped to its slots, and return SplitKeyFace values for the page to apply
 * in order.
 */
#include "keyboards/split_key_captions.h"

#include "platform/html_tooltip.h"

#include <algorithm>

namespace {

// A bit's name in a caption: a label of the page's layout, or a fixed text (maybe empty).
struct BitName {
    // A value of 0 or more indexes SplitKeyLabels. -1 means fixed is used instead.
    int label = -1;
    std::string_view fixed;
};

constexpr BitName L(int label) {
    return {label, {}};
}
constexpr BitName T(std::string_view fixed) {
    return {-1, fixed};
}
// E has label -1 and an empty fixed text. Its bit therefore adds an empty name, which puts a lone
// "+" into a caption that already has text.
constexpr BitName E{};

// Row b, column i: byte b, mask 1 << i. Byte 5 mask 0x01 is FN, named first on its own.
constexpr std::array<std::array<BitName, 8>, SPLIT_KEY_BITMAP_SIZE> kBitNames{{
    {L(5), L(6), L(7), L(8), L(9), L(10), L(11), T("Scroll")},
    {T("M1"), L(20), L(21), L(22), L(23), L(24), L(25), L(26)},
    {T("M2"), T("Tab"), L(35), L(36), L(37), L(38), L(39), T("Pause")},
    {T("M3"), T("Caps"), L(50), L(51), L(52), L(53), L(54), T("Num-")},
    {T("M4"), L(63), L(64), L(65), L(66), L(67), L(68), L(69)},
    {L(0), L(77), L(78), L(79), T("Num+"), T("Num*"), T("Num/"), T("NumEnter")},
    {T("Num0"), T("Num1"), T("Num2"), T("Num3"), L(80), T("Num4"), T("Num5"), T("Num6")},
    {T("Num7"), T("Num8"), T("Num9"), T("Numlock"), E, E, E, E},
    {L(12), L(13), L(14), L(15), L(16), L(17), L(18), T("PS")},
    {L(27), L(28), L(29), L(30), L(31), L(32), L(33), L(48)},
    {L(40), L(41), L(42), L(43), L(44), L(45), L(46), L(61)},
    {L(55), L(56), L(57), L(58), L(59), L(60), L(47), L(62)},
    {L(70), L(71), L(72), L(73), L(74), L(75), L(76), L(47)},
    {L(81), L(82), L(83), L(84), L(85), L(86), L(87), E},
    {E, E, E, E, L(88), L(89), L(90), E},
    {E, E, E, E, E, E, E, E},
}};

struct NamedBit {
    SplitKeyBit bit;
    std::string_view name;
};

// In bit order.
constexpr std::array<NamedBit, 27> kNumpadLayerNames{{
    {{2, 0x04}, "Num"},     {{2, 0x08}, "Scroll"},     {{2, 0x10}, "Pause"},  {{3, 0x04}, "Vol-"},
    {{3, 0x08}, "Vol+"},    {{3, 0x10}, "Mute"},       {{4, 0x08}, "Back"},   {{4, 0x10}, "Next"},
    {{4, 0x20}, "Forward"}, {{4, 0x40}, "Calculator"}, {{9, 0x01}, "7"},      {{9, 0x02}, "8"},
    {{9, 0x04}, "9"},       {{9, 0x08}, "-"},          {{10, 0x02}, "4"},     {{10, 0x04}, "5"},
    {{10, 0x08}, "6"},      {{10, 0x10}, "+"},         {{10, 0x80}, "Enter"}, {{11, 0x02}, "1"},
    {{11, 0x04}, "2"},      {{11, 0x08}, "3"},         {{11, 0x10}, "*"},     {{12, 0x01}, "0"},
    {{12, 0x02}, "/"},
}};

// Passes the view's size, so the text needs no terminating null.
QString fromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The "+" goes only between names. Example: "A" then "B" gives "A+B". An empty first name leaves
// the text empty, so the next name starts it.
void appendName(QString& text, const QString& name) {
    if (text.isEmpty())
        text = name;
    else
        text += QLatin1Char('+') + name;
}

QString nameOf(const BitName& name, const SplitKeyLabels& labels) {
    return name.label >= 0 ? labels[static_cast<std::size_t>(name.label)] : fromUtf8(name.fixed);
}

// The layer comes from the record's source keys; the content comes from its target. With FN in the
// target and a media bit found, the face is an icon with no text, and the function's name is the
// tooltip. With FN but no media bit, the Fn-layer meanings are used. Without FN, the key-label
// caption is used.
SplitKeyFace recordFace(std::size_t key, const SplitRemapRecord& record, const SplitKeyLabels& labels) {
    const bool upper = record.IsFnLayer();
    const bool withFn = HasKeyBit(record.Target, SPLIT_FN_BIT);
    if (withFn) {
        if (const auto media = MediaFunctionOf(record.Target))
            return {key, upper, QString(), media->image, media->Name(), SplitToolTipForm::ReplacedKey};
    }
    const QString text = withFn ? GetNumpadLayerText(record.Target) : GetTargetText(record.Target, labels);
    return {key, upper, text, 0, text, SplitToolTipForm::ReplacedKey};
}

std::size_t recordsInUse(WORD recordCount) {
    return std::min<std::size_t>(recordCount, SPLIT_REMAP_RECORD_COUNT);
}

} // namespace

const std::array<SplitMediaFunction, 7> SplitMediaFunctions{{
    {{3, 0x04}, "Volume-", 166},
    {{3, 0x08}, "Volume+", 167},
    {{3, 0x10}, "Mute", 164},
    {{4, 0x08}, "Back", 161},
    {{4, 0x10}, "Next", 165},
    {{4, 0x20}, "Forward", 163},
    {{4, 0x40}, "Calculator", 162},
}};

// Seventeen text legends come first, then seven icon legends with empty text. Their image values
// are the seven ids in SplitMediaFunctions. SplitClearedImage reads the image from this table.
const std::array<SplitFnLegend, 24> SplitFnLegends{{
    {27, "7", 0},     {28, "8", 0},  {29, "9", 0},  {30, "-", 0},  {35, "Num", 0},   {36, "Scroll", 0},
    {37, "Pause", 0}, {41, "4", 0},  {42, "5", 0},  {43, "6", 0},  {56, "1", 0},     {57, "2", 0},
    {58, "3", 0},     {59, "*", 0},  {70, "0", 0},  {71, "/", 0},  {61, "Enter", 0}, {50, "", 166},
    {51, "", 167},    {52, "", 164}, {68, "", 162}, {65, "", 161}, {66, "", 165},    {67, "", 163},
}};

// FN's label is set before the loop, and the loop skips the FN bit, so FN is named once and always
// first. Example: FN plus byte 0, mask 0x01 gives labels[SPLIT_FN_KEY] + "+" + labels[5].
QString GetTargetText(const SplitKeyBitmap& targetKeys, const SplitKeyLabels& labels) {
    QString text;
    if (HasKeyBit(targetKeys, SPLIT_FN_BIT))
        text = labels[SPLIT_FN_KEY];
    for (std::size_t byte = 0; byte < SPLIT_KEY_BITMAP_SIZE; ++byte) {
        for (std::size_t i = 0; i < 8; ++i) {
            const SplitKeyBit bit{static_cast<BYTE>(byte), static_cast<BYTE>(1u << i)};
            if (bit == SPLIT_FN_BIT || !HasKeyBit(targetKeys, bit))
                continue;
            appendName(text, nameOf(kBitNames[byte][i], labels));
        }
    }
    return text;
}

// Walks the table rather than the bitmap. Bits without an entry, FN among them, add nothing.
QString GetNumpadLayerText(const SplitKeyBitmap& targetKeys) {
    QString text;
    for (const NamedBit& named : kNumpadLayerNames) {
        if (HasKeyBit(targetKeys, named.bit))
            appendName(text, fromUtf8(named.name));
    }
    return text;
}

// Without FN, no target counts as a media function. With FN, the table order decides: a target
// holding both the Volume- and Mute bits gives Volume-.
std::optional<SplitMediaFunction> MediaFunctionOf(const SplitKeyBitmap& targetKeys) {
    if (!HasKeyBit(targetKeys, SPLIT_FN_BIT))
        return std::nullopt;
    for (const SplitMediaFunction& media : SplitMediaFunctions) {
        if (HasKeyBit(targetKeys, media.bit))
            return media;
    }
    return std::nullopt;
}

QString SplitKeyToolTip(const QString& text, SplitToolTipForm form) {
    // An empty result tells the caller to leave the button's tooltip unchanged.
    if (text.isEmpty())
        return QString();
    const std::string_view format =
        form == SplitToolTipForm::Key ? SPLIT_KEY_TOOLTIP_FORMAT : SPLIT_REPLACED_KEY_TOOLTIP_FORMAT;
    return platform::formatHtmlToolTip(fromUtf8(format), text);
}

std::vector<SplitKeyFace> RecordFaces(const SplitReprogramBlock& block, WORD recordCount,
                                      const SplitKeyLabels& labels) {
    std::vector<SplitKeyFace> faces;
    const std::size_t inUse = recordsInUse(recordCount);
    for (std::size_t i = 0; i < inUse; ++i) {
        const SplitRemapRecord& record = block.Records[i];
        const std::size_t key = GetKeyIndex(record.SourceKeys);
        // This is a break, not a continue: records after the first one that yields key index 0 get
        // no face, even when they name keys. ResetFaces passes over such a record instead.
        if (key == 0)
            break;
        faces.push_back(recordFace(key, record, labels));
    }
    return faces;
}

// With allKeys, every index from 0 to SPLIT_KEY_COUNT - 1 gets its label, FN and M1 to M4
// included. Otherwise the faces follow the working block's records in order.
std::vector<SplitKeyFace> ResetFaces(const SplitReprogramBlock& working, WORD recordCount,
                                     const SplitKeyLabels& labels, bool allKeys) {
    std::vector<SplitKeyFace> faces;
    if (allKeys) {
        for (std::size_t key = 0; key < SPLIT_KEY_COUNT; ++key)
            faces.push_back({key, false, labels[key], 0, labels[key], SplitToolTipForm::Key});
        return faces;
    }
    const std::size_t inUse = recordsInUse(recordCount);
    for (std::size_t i = 0; i < inUse; ++i) {
        const SplitRemapRecord& record = working.Records[i];
        const std::size_t key = GetKeyIndex(record.SourceKeys);
        if (key == 0)
            continue;
        // An Fn-layer record's upper text comes from SplitKeyLabelsKeypadOverlay. Its empty
        // tooltip text leaves the tooltip as it is.
        if (record.IsFnLayer())
            faces.push_back(
                {key, true, SplitKeyLabelsKeypadOverlay[key].Text(), 0, QString(), SplitToolTipForm::Key});
        else
            faces.push_back({key, false, labels[key], 0, labels[key], SplitToolTipForm::Key});
    }
    return faces;
}
