/*
 * Tests how a remap target's bits become text and key faces. GetTargetText joins the captions of
 * the set positions with "+" in a fixed order of its own, using a label table and the device's
 * macro names. The function mark, byte 11 bit 0x40, makes a target read only as its functions, and
 * macro stop, byte 16 bit 0x80, overrides everything else. Also tested: DeviceMacroNames turning
 * raw name bytes into strings, KeyToolTipHtml and RemapFaceToolTipHtml building escaped tooltip
 * HTML, and RemapFaceOf deciding what a record draws on its key.
 */
#include "keyboards/full_key_positions.h"
#include "keyboards/remap_caption.h"
#include "keytables/key_label_tables.h"

#include <gtest/gtest.h>

namespace {

// Masks are OR-ed into their byte, so pairs that share a byte combine.
RemapTarget target(std::initializer_list<std::pair<int, BYTE>> bits) {
    RemapTarget t{};
    for (const auto& [byte, mask] : bits)
        t[static_cast<std::size_t>(byte)] |= mask;
    return t;
}

// Fills a FullKeyLabels from a table, so the same target can be read under different layouts.
FullKeyLabels labels(const KeyLabelTable<FULL_KEY_COUNT>& table) {
    FullKeyLabels result;
    FillKeyLabels(result, table);
    return result;
}

struct Case {
    const char* what;
    RemapTarget target;
    const char* text; // UTF-8
};

// Each expected text is UTF-8, so arrows and Nordic letters compare correctly.
void expectTexts(const std::vector<Case>& cases, const FullKeyLabels& keyLabels, const QStringList& macros) {
    for (const Case& c : cases)
        EXPECT_EQ(GetTargetText(c.target, keyLabels, macros), QString::fromUtf8(c.text)) << c.what;
}

// The join order is the function's own, not the order bits were set: Ctrl+C reads "C+Ctrl", and a
// mouse button comes first. Bits that belong to no key add nothing and leave no stray "+".
TEST(GetTargetText, CombinationsJoinInTheFixedOrder) {
    const std::vector<Case> cases = {
        {"nothing", {}, ""},
        {"A", target({{3, 0x08}}), "A"},
        {"Ctrl+C reads C+Ctrl", target({{2, 0x20}, {6, 0x10}}), "C+Ctrl"},
        {"with mouse left first", target({{0, 0x04}, {2, 0x20}, {6, 0x10}}), "M-L+C+Ctrl"},
        {"mouse left and right", target({{0, 0x04}, {0, 0x10}}), "M-L+M-R"},
        {"ESC, F1, F12", target({{1, 0x01}, {2, 0x01}, {13, 0x01}}), "ESC+F1+F12"},
        {"Print Screen and Scroll Lock", target({{14, 0x01}, {15, 0x01}}), "Printscreen+ScrLck"},
        {"grave, 1 and equals", target({{2, 0x02}, {3, 0x02}, {14, 0x02}}), "`+1+="},
        {"Tab and backslash", target({{2, 0x04}, {15, 0x04}}), "Tab+\\"},
        {"CapsLock, apostrophe and Enter", target({{2, 0x08}, {13, 0x08}, {15, 0x08}}), "CapsLock+'+Enter"},
        {"both Shifts and the ISO key", target({{2, 0x10}, {3, 0x10}, {15, 0x10}}), "Shift+<+Shift"},
        {"arrows", target({{5, 0x20}, {13, 0x20}, {13, 0x40}, {14, 0x20}}), "▲+◀+▶+▼"},
        {"Win before the right Win", target({{2, 0x40}, {0, 0x02}}), "Win+Win"},
        {"editing-block Del reads as the top-row Delete", target({{5, 0x40}}), "Delete"},
        {"right Ctrl, keypad 0 and keypad Enter", target({{12, 0x40}, {14, 0x40}, {15, 0x40}}),
         "Ctrl+0+Enter"},
        {"Back, NUM and Pause", target({{3, 0x80}, {7, 0x80}, {15, 0x80}}), "Back+NUM+Pause"},
        {"keypad 3 before keypad 2", target({{13, 0x80}, {14, 0x80}}), "3+2"},
        {"bits of no key add nothing", target({{0, 0x01}, {1, 0x02}, {14, 0x08}}), ""},
    };
    expectTexts(cases, labels(KeyLabelsUs111), {});
}

// When the function mark is set, key and mouse bits are ignored, and the mark alone gives an empty
// text. Macro stop hides keys, mouse buttons and macro bits. Byte 16 bit 0x40 gives no caption.
TEST(GetTargetText, FunctionsAndMacroStop) {
    const std::vector<Case> cases = {
        {"Web", target({{11, 0x40}, {2, 0x01}}), "Web"},
        {"volume down and up", target({{11, 0x40}, {7, 0x01}, {9, 0x01}}), "Vol-+Vol+"},
        {"function mark alone", target({{11, 0x40}}), ""},
        {"a function target ignores keys", target({{11, 0x40}, {4, 0x01}, {3, 0x08}, {0, 0x04}}), "E-Mail"},
        {"macro stop alone", target({{16, 0x80}}), "M-STOP"},
        {"macro stop with keys", target({{16, 0x80}, {3, 0x08}, {0, 0x04}, {16, 0x01}}), "M-STOP"},
        {"the calculator has no caption", target({{16, 0x40}}), ""},
    };
    expectTexts(cases, labels(KeyLabelsUs111), {QStringLiteral("Macro1")});
}

// In byte 16, bit n selects macro name n: 0x01 the first, 0x02 the second, 0x20 the sixth. A bit
// past the end of the list reads as a single space. Names are used as they are, without HTML
// escaping.
TEST(GetTargetText, DeviceMacroNamesAndMissingOnes) {
    const QStringList three = {QStringLiteral("Fire"), QStringLiteral("Reload"), QStringLiteral("<b>x</b>")};
    struct MacroCase {
        const char* what;
        RemapTarget target;
        QStringList macros;
        const char* text;
    };
    const MacroCase cases[] = {
        {"first macro", target({{16, 0x01}}), three, "Fire"},
        {"second macro", target({{16, 0x02}}), three, "Reload"},
        {"names stay as they are", target({{16, 0x04}}), three, "<b>x</b>"},
        {"sixth macro of a list of three", target({{16, 0x20}}), three, " "},
        {"a macro of an empty list", target({{16, 0x01}}), {}, " "},
        {"A with a missing macro", target({{3, 0x08}, {16, 0x01}}), {}, "A+ "},
        {"two macros", target({{16, 0x01}, {16, 0x08}}), three, "Fire+ "},
    };
    const FullKeyLabels us = labels(KeyLabelsUs111);
    for (const MacroCase& c : cases)
        EXPECT_EQ(GetTargetText(c.target, us, c.macros), QString::fromUtf8(c.text)) << c.what;
}

// The Nordic table changes key captions, but the mouse-button captions stay the same.
TEST(GetTargetText, NordicCaptions) {
    const std::vector<Case> cases = {
        {"left bracket key", target({{13, 0x04}}), "Å"},
        {"semicolon and apostrophe keys", target({{12, 0x08}, {13, 0x08}}), "Ö+Ä"},
        {"grave key", target({{2, 0x02}}), "§"},
        {"Scroll Lock and Caps Lock", target({{15, 0x01}, {2, 0x08}}), "ScrLk+Caps"},
        {"keypad Del", target({{15, 0x20}}), "Del"},
        {"mouse buttons keep their texts", target({{0, 0x08}, {12, 0x04}}), "M-M+P"},
    };
    expectTexts(cases, labels(KeyLabelsNordic111), {});
}

// Each name holds 20 bytes. A name with no zero byte uses all 20, and otherwise it stops at the
// first zero, so "Ignored" is dropped.
TEST(DeviceMacroNames, StopAtTheFirstZeroByteAndUseAllTwentyBytesOtherwise) {
    std::vector<DeviceMacro> macros(2);
    const char full[] = "ABCDEFGHIJKLMNOPQRST";
    std::copy(full, full + 20, macros[0].name.begin());
    const char shortName[] = "Jump\0Ignored";
    std::copy(shortName, shortName + sizeof shortName - 1, macros[1].name.begin());
    const QStringList names = DeviceMacroNames(macros, platform::MacroNameCodePage::Western);
    EXPECT_EQ(names, QStringList({QStringLiteral("ABCDEFGHIJKLMNOPQRST"), QStringLiteral("Jump")}));
}

// The flag picks the heading and the size: true gives "Key" with h3, and false gives "Replaced
// Key" with h2. The text is HTML-escaped, and an empty text gives an empty tooltip.
TEST(KeyToolTipHtml, EscapesTheTextAndKeepsAnEmptyOneOut) {
    EXPECT_EQ(KeyToolTipHtml(QStringLiteral("A"), true),
              QStringLiteral("<center><h2>Key</h2><br><hr color=blue></center><br><center><h3><font "
                             "color=white>A</h3></center>"));
    EXPECT_EQ(KeyToolTipHtml(QStringLiteral("<img src=x>&"), false),
              QStringLiteral("<center><h2>Replaced Key</h2><br><hr color=blue></center><br><center><h2><font "
                             "color=white>&lt;img src=x&gt;&amp;</h2></center>"));
    EXPECT_TRUE(KeyToolTipHtml(QString(), false).isEmpty());
}

// The key and the layer come from the source bits. A function or calculator target draws an
// overlay picture, takes the default caption " " and gets a tooltip string id. When several
// functions or mouse buttons are set, the last one decides. The expected ids are compared as they
// stand.
TEST(RemapFaceOf, WhatARecordDrawsOnItsKey) {
    struct FaceCase {
        const char* what;
        int key;
        bool fn;
        RemapTarget target;
        bool changes;
        UINT overlay;
        const char* caption;
        bool captionIsDefault;
        UINT toolTipString;
    };
    const FaceCase cases[] = {
        {"Ctrl+C", 64, false, target({{2, 0x20}, {6, 0x10}}), true, 0, "C+Ctrl", false, 0},
        {"Fn layer of X1 set to Web", 17, true, target({{11, 0x40}, {2, 0x01}}), true, 258, " ", true, 226},
        {"several functions: the last one's picture", 18, false, target({{11, 0x40}, {7, 0x01}, {9, 0x01}}),
         true, 257, " ", true, 233},
        {"function mark alone changes nothing", 18, false, target({{11, 0x40}}), false, 0, "", false, 0},
        {"calculator", 19, false, target({{16, 0x40}}), true, 272, " ", true, 237},
        {"mouse left and right: the last button's tooltip", 20, false, target({{0, 0x04}, {0, 0x10}}), true,
         0, "M-L+M-R", false, 225},
        {"unknown bits change nothing", 64, false, target({{14, 0x08}}), false, 0, "", false, 0},
    };
    const FullKeyLabels us = labels(KeyLabelsUs111);
    for (const FaceCase& c : cases) {
        // The record is built from the key's bits in the chosen layer, with Reserved set to 0.
        const FullRemapEntry e{SourceKeysOf(c.key, c.fn), c.target};
        const RemapFace face = RemapFaceOf({e.SourceKeys, e.Target, 0}, us, {});
        EXPECT_EQ(face.keyIndex, c.key) << c.what;
        EXPECT_EQ(face.fnLayer, c.fn) << c.what;
        EXPECT_EQ(face.changes, c.changes) << c.what;
        // A face that changes nothing leaves its other fields unchecked.
        if (!c.changes)
            continue;
        EXPECT_EQ(face.overlayImage, c.overlay) << c.what;
        EXPECT_EQ(face.caption, QString::fromUtf8(c.caption)) << c.what;
        EXPECT_EQ(face.captionIsDefault, c.captionIsDefault) << c.what;
        EXPECT_EQ(face.toolTipString, c.toolTipString) << c.what;
    }
}

// A record with no source bits maps to no key and draws nothing, even though its target would read
// "A".
TEST(RemapFaceOf, ARecordNamingNoKeyDrawsNothing) {
    const RemapFace face =
        RemapFaceOf({SourceKeyBitmap{}, target({{3, 0x08}}), 0}, labels(KeyLabelsUs111), {});
    EXPECT_EQ(face.keyIndex, -1);
    EXPECT_FALSE(face.changes);
}

// With no tooltip string id, the HTML carries the escaped caption. Once an id is set, the string
// passed in appears under the "Replaced Key" heading.
TEST(RemapFaceToolTipHtml, NamesTheStringOrTheEscapedCaption) {
    RemapFace face;
    face.changes = true;
    face.caption = QStringLiteral("<Mine>");
    EXPECT_TRUE(RemapFaceToolTipHtml(face, QString()).contains(QStringLiteral("&lt;Mine&gt;")));
    face.toolTipString = 223;
    EXPECT_TRUE(
        RemapFaceToolTipHtml(face, QStringLiteral("Mouse Left")).contains(QStringLiteral("Mouse Left")));
    EXPECT_TRUE(
        RemapFaceToolTipHtml(face, QStringLiteral("Mouse Left")).contains(QStringLiteral("Replaced Key")));
}

} // namespace
