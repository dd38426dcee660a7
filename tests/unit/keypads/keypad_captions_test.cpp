/*
 * Checks how a keypad target bitmap becomes the text, icon and tool tip shown on a key. bits()
 * builds a target from byte/mask pairs, table() picks the US or Nordic 108-key label table, and
 * macroList() supplies numbered macro names. GetTargetText joins the parts with '+', while
 * keyFaceOf chooses between an icon face and a text face. Smaller tests cover the caption after an
 * edit, caption format and colour, tool tip HTML and device macro names.
 */
#include "controls/draw_text.h"
#include "keypads/keypad_captions.h"
#include "keypads/keypad_key_table.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <QStringList>
#include <gtest/gtest.h>

namespace {

struct Bit {
    std::size_t byte;
    BYTE mask;
};

// ORs each mask into its byte, so several bits in one byte combine; {2, 0x20} and {2, 0x10} give
// 0x30 at byte 2.
KeypadTarget bits(std::initializer_list<Bit> set) {
    KeypadTarget target{};
    for (const Bit& bit : set)
        target[bit.byte] = static_cast<BYTE>(target[bit.byte] | bit.mask);
    return target;
}

enum class Labels { Us, Nordic };

const KeyLabelTable<108>& table(Labels labels) {
    return labels == Labels::Us ? KeyLabelsUs108 : KeyLabelsNordic108;
}

std::vector<QString> macroList(int count) {
    std::vector<QString> names;
    for (int i = 0; i < count; ++i)
        names.push_back(QStringLiteral("Macro %1").arg(i));
    return names;
}

constexpr auto Ble = KeypadKind::BleNumPad;
constexpr auto Num = KeypadKind::NumPad;
// With this bit set, a target reads as functions: key bits and the stop bit are ignored, as the
// FlagIgnoresKeysAndStop case shows.
constexpr Bit kFunctionFlag{11, 0x40};
constexpr Bit kLeftCtrl{2, 0x20};
constexpr Bit kLeftAlt{3, 0x20};
constexpr Bit kDelete{5, 0x40};
constexpr Bit kLetterA{3, 0x08};
constexpr Bit kLeftShift{2, 0x10};
constexpr Bit kMouseLeft{0, 0x04};
constexpr Bit kMouseRight{0, 0x10};
constexpr Bit kFn{0, 0x02};
constexpr Bit kRightCtrl{12, 0x40};

struct TextCase {
    const char* name;
    KeypadKind kind;
    Labels labels;
    KeypadTarget target;
    std::vector<QString> macros;
    const char* text;
};

class KeypadTargetText : public ::testing::TestWithParam<TextCase> {};

TEST_P(KeypadTargetText, JoinedParts) {
    const TextCase& c = GetParam();
    EXPECT_EQ(GetTargetText(c.target, c.kind, table(c.labels), c.macros), QString::fromUtf8(c.text));
}

// Parts follow bit order, not modifiers first, so Shift with A prints "A+Shift". Macro bits count
// from byte 16: bit b of byte 16 + k names macro 8k + b, so {17, 0x01} is macro 8 and {18, 0x40}
// macro 22. An index past the list gives a blank, and the stop bit replaces everything with
// M-STOP.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeypadTargetText,
    ::testing::Values(
        TextCase{"CtrlAltDel", Ble, Labels::Us, bits({kDelete, kLeftAlt, kLeftCtrl}), {}, "Ctrl+Alt+Del"},
        TextCase{"BitGroupsNotModifiersFirst", Ble, Labels::Us, bits({kLeftShift, kLetterA}), {}, "A+Shift"},
        TextCase{
            "FnAmongTheSixtyFours", Num, Labels::Us, bits({kRightCtrl, kFn, kDelete}), {}, "Del+Win+Ctrl"},
        TextCase{"Nothing", Ble, Labels::Us, {}, {}, ""},
        TextCase{"BitOfNoKey", Ble, Labels::Us, bits({{0, 0x01}}), {}, ""},
        TextCase{"WebAndMute", Ble, Labels::Us, bits({kFunctionFlag, {2, 0x01}, {8, 0x01}}), {}, "Web+Mute"},
        TextCase{"FlagIgnoresKeysAndStop",
                 Ble,
                 Labels::Us,
                 bits({kFunctionFlag, {9, 0x01}, kLeftCtrl, {16, 0x80}}),
                 {},
                 "Vol+"},
        TextCase{"FlagAlone", Num, Labels::Us, bits({kFunctionFlag}), {}, ""},
        TextCase{
            "LayerLeads", Num, Labels::Us, bits({kFunctionFlag, {10, 0x01}, {2, 0x01}}), {}, "Layer+Web"},
        TextCase{"NoLayerOnBle", Ble, Labels::Us, bits({kFunctionFlag, {10, 0x01}}), {}, ""},
        TextCase{"LayerBitWithoutFlagIsF9", Num, Labels::Us, bits({{10, 0x01}}), {}, "F9"},
        TextCase{"DeskOnTheNumPadToo", Num, Labels::Us, bits({kFunctionFlag, {5, 0x01}}), {}, "Desk"},
        TextCase{"MacroBeyondTheList", Ble, Labels::Us, bits({{16, 0x04}}), macroList(2), " "},
        TextCase{"MacroByName", Ble, Labels::Us, bits({{16, 0x04}}), macroList(3), "Macro 2"},
        TextCase{"KeysThenMacros", Num, Labels::Us, bits({{17, 0x01}, kLeftCtrl}), macroList(9),
                 "Ctrl+Macro 8"},
        TextCase{"LastNumPadMacro", Num, Labels::Us, bits({{18, 0x40}}), macroList(23), "Macro 22"},
        TextCase{"BleSeventhBitReadsAsMacro", Ble, Labels::Us, bits({{16, 0x40}}), macroList(7), "Macro 6"},
        TextCase{"NumPadCalculatorHasNoText", Num, Labels::Us, bits({{1, 0x02}}), {}, ""},
        TextCase{"EmptyPartAfterTextLeavesPlus",
                 Ble,
                 Labels::Us,
                 bits({kLeftCtrl, {16, 0x01}}),
                 {QString()},
                 "Ctrl+"},
        TextCase{"StopOverridesEverything", Ble, Labels::Us, bits({kLeftCtrl, {16, 0x81}}), macroList(1),
                 "M-STOP"},
        TextCase{"NumPadStop", Num, Labels::Us, bits({{18, 0x80}, kLetterA}), {}, "M-STOP"},
        TextCase{"MouseLeftUs", Ble, Labels::Us, bits({kMouseLeft}), {}, ""},
        TextCase{"MouseLeftNordic", Ble, Labels::Nordic, bits({kMouseLeft}), {}, "M-L"},
        TextCase{"EmptyMouseCaptionDropped", Ble, Labels::Us, bits({kMouseLeft, kLeftCtrl}), {}, "Ctrl"}),
    [](const auto& row) { return std::string(row.param.name); });

struct FaceCase {
    const char* name;
    KeypadKind kind;
    Labels labels;
    KeypadTarget target;
    // nullopt means the target should leave the key's face as it was.
    std::optional<KeypadKeyFace> face;
};

class KeypadKeyFaces : public ::testing::TestWithParam<FaceCase> {};

TEST_P(KeypadKeyFaces, IconCaptionAndToolTip) {
    const FaceCase& c = GetParam();
    // The macro list is empty because no face case reads macro names.
    EXPECT_EQ(keyFaceOf(c.target, c.kind, table(c.labels), {}), c.face);
}

// Icon faces carry a blank caption and no tool-tip text of their own, only an image and a tool-tip
// id.
KeypadKeyFace icon(UINT image, UINT toolTip) {
    return {image, QStringLiteral(" "), true, toolTip, {}};
}
// Text faces have no image and repeat the caption as tool-tip text. Only the mouse cases pass a
// non-zero tool-tip id.
KeypadKeyFace text(const char* caption, UINT toolTip = 0) {
    return {0, QString::fromLatin1(caption), false, toolTip, QString::fromLatin1(caption)};
}

// When several function bits are set, the last one decides the icon. The same function bit gives a
// different icon on each kind. An empty US mouse label, like an empty target, yields no face.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeypadKeyFaces,
    ::testing::Values(
        FaceCase{"LastFunctionWins", Ble, Labels::Us, bits({kFunctionFlag, {2, 0x01}, {8, 0x01}}),
                 icon(254, 232)},
        FaceCase{"Web", Num, Labels::Us, bits({kFunctionFlag, {2, 0x01}}), icon(258, 226)},
        FaceCase{"VolumeUp", Ble, Labels::Us, bits({kFunctionFlag, {9, 0x01}}), icon(257, 233)},
        FaceCase{"DeskOnBle", Ble, Labels::Us, bits({kFunctionFlag, {5, 0x01}}), icon(251, 229)},
        FaceCase{"PauseOnNumPad", Num, Labels::Us, bits({kFunctionFlag, {5, 0x01}}), icon(370, 129)},
        FaceCase{"Layer", Num, Labels::Us, bits({kFunctionFlag, {10, 0x01}, {2, 0x01}}),
                 KeypadKeyFace{0, QStringLiteral("Layer"), true, 266, {}}},
        FaceCase{"FlagAloneChangesNothing", Num, Labels::Us, bits({kFunctionFlag}), std::nullopt},
        FaceCase{"CalculatorBle", Ble, Labels::Us, bits({{16, 0x40}}), icon(272, 237)},
        FaceCase{"CalculatorNumPad", Num, Labels::Us, bits({{1, 0x02}, kLeftCtrl}), icon(272, 237)},
        FaceCase{"Keys", Ble, Labels::Us, bits({kLeftCtrl, kLeftAlt, kDelete}), text("Ctrl+Alt+Del")},
        FaceCase{"MouseLeftNordic", Ble, Labels::Nordic, bits({kMouseLeft}), text("M-L", 223)},
        FaceCase{"LastMouseButtonNamesTheToolTip", Num, Labels::Nordic, bits({kMouseLeft, kMouseRight}),
                 text("M-L+M-R", 225)},
        FaceCase{"MouseLeftUsChangesNothing", Ble, Labels::Us, bits({kMouseLeft}), std::nullopt},
        FaceCase{"NothingChangesNothing", Num, Labels::Us, {}, std::nullopt}),
    [](const auto& row) { return std::string(row.param.name); });

// Every picker key at once reads mask by mask and byte by byte, mouse buttons first and the
// Fn key among the 0x40 keys after byte 9.
TEST(KeypadCaptions, AllPickerKeysReadInBitOrder) {
    std::vector<std::size_t> keys(KEY_PICKER_KEY_COUNT);
    std::iota(keys.begin(), keys.end(), std::size_t{0});
    // Ranks byte-0 bits first by mask, then the other keys by mask and then by byte, doubling the
    // byte so a slot stays free between neighbours. The bit at byte 0 mask 0x02 takes 19, between
    // byte 9 (18) and byte 10 (20).
    const auto rank = [](std::size_t key) {
        const RemapTargetKey& bit = RemapTargetKeys[key];
        if (bit.byte == 0 && bit.mask == 0x02)
            return std::tuple{1, 0x40, 19};
        if (bit.byte == 0)
            return std::tuple{0, static_cast<int>(bit.mask), 0};
        return std::tuple{1, static_cast<int>(bit.mask), 2 * bit.byte};
    };
    std::sort(keys.begin(), keys.end(), [&rank](std::size_t a, std::size_t b) { return rank(a) < rank(b); });
    QStringList parts;
    for (std::size_t key : keys)
        parts << KeyLabelsNordic108[key].Text();

    // Setting every picker bit at once must give exactly that ordered label list joined with '+'.
    const KeypadTarget all = keypadTargetOf(KeyBitsMask());
    EXPECT_EQ(GetTargetText(all, Ble, KeyLabelsNordic108, {}), parts.join(QLatin1Char('+')));
}

TEST(KeypadCaptions, CaptionAfterAnEdit) {
    // An empty edit result falls back to a caption picked by key index and is flagged true. A
    // non-empty result is kept and flagged false.
    EXPECT_EQ(captionAfterEdit(QString(), 10), (KeypadCaption{QStringLiteral("Enter"), true}));
    EXPECT_EQ(captionAfterEdit(QString(), 0), (KeypadCaption{QStringLiteral(" "), true}));
    EXPECT_EQ(captionAfterEdit(QString(), 3), (KeypadCaption{QString(QChar(0x2190)), true}));
    EXPECT_EQ(captionAfterEdit(QStringLiteral("Ctrl"), 10), (KeypadCaption{QStringLiteral("Ctrl"), false}));
}

TEST(KeypadCaptions, FormatAndColour) {
    // The returned format differs between nine and ten characters.
    EXPECT_EQ(keyCaptionFormat(QStringLiteral("123456789")), 37u);
    EXPECT_EQ(keyCaptionFormat(QStringLiteral("1234567890")), 36u);
    EXPECT_EQ(keyCaptionColour(true), RGB(0, 0, 0));
    EXPECT_EQ(keyCaptionColour(false), RGB(0, 0, 255));
}

TEST(KeypadCaptions, ToolTipTemplatesEscapeTheText) {
    // The caption is HTML-escaped before it goes into the template. The flag picks between the Key
    // and Replaced Key headings, and an empty caption gives no tool tip at all.
    EXPECT_EQ(keyToolTipHtml(QStringLiteral("TAB"), true),
              QStringLiteral("<center><h2>Key</h2><br><hr color=blue></center><br><center><h3><font "
                             "color=white>TAB</h3></center>"));
    EXPECT_EQ(keyToolTipHtml(QStringLiteral("<img src=x>&"), false),
              QStringLiteral("<center><h2>Replaced Key</h2><br><hr color=blue></center><br><center><h2><font "
                             "color=white>&lt;img src=x&gt;&amp;</h2></center>"));
    EXPECT_TRUE(keyToolTipHtml(QString(), false).isEmpty());
}

TEST(KeypadCaptions, DeviceMacroNamesEndAtZeroOrField) {
    std::vector<DeviceMacro> macros(2);
    std::memcpy(macros[0].name.data(), "Short", 5);
    // A name that fills all twenty copied bytes is read whole, while a shorter one stops at the
    // zero after it.
    std::memcpy(macros[1].name.data(), "TwentyCharactersLong", 20);
    const std::vector<QString> names = deviceMacroNames(macros, platform::MacroNameCodePage::Western);
    EXPECT_EQ(names, (std::vector<QString>{QStringLiteral("Short"), QStringLiteral("TwentyCharactersLong")}));
}

} // namespace
