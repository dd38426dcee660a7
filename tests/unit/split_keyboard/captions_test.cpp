/*
 * Checks how a remap target's key bits become caption text, tooltips and key faces. GetTargetText
 * names each bit from the given labels, except a few fixed keys, and joins the names with "+" in
 * bit order; GetNumpadLayerText and MediaFunctionOf give the text or media picture a target has on
 * the FN layer. RecordFaces and ResetFaces walk a block's records through these functions and give
 * one face per key and layer, holding the key index, the layer flag, the caption, the image
 * number, the tooltip text and the tooltip form. The expected names assume the US labels from
 * usLabels().
 */
#include "keyboards/split_key_captions.h"
#include "split_test_support.h"

#include <gtest/gtest.h>

namespace {

QString html(const char* form, const char* text) {
    // Puts the text in place of the "%s" in a tooltip form, so the expected tooltip HTML is built
    // the same way for every case.
    return QString::fromUtf8(form).replace(QStringLiteral("%s"), QString::fromUtf8(text));
}

const char* const kReplacedForm =
    "<center><h2>Replaced Key</h2><br><hr color=blue></center><br><center><h2><font "
    "color=white>%s</h2></center>";
const char* const kKeyForm =
    "<center><h2>Key</h2><br><hr color=blue></center><br><center><h3><font color=white>%s</h3></center>";

TEST(SplitTargetText, NamesInBitOrder) {
    struct Case {
        const char* name;
        SplitKeyBitmap target;
        const char* text;
    };
    // A "+" is added only after text already present: a nameless bit after "A" leaves "A+", while
    // a nameless first bit adds nothing before "F7". Names follow the bitmap's bit order, not the
    // order the keys are listed in bitmapOf.
    const Case cases[] = {
        {"nothing", {}, ""},
        {"FN first", bitmapOf({K(50), SPLIT_FN_BIT}), "FN+A"},
        {"FN alone", bitmapOf({SPLIT_FN_BIT}), "FN"},
        {"bit order, not selection order", bitmapOf({K(63), K(21)}), "1+Shift-L"},
        {"Ctrl-L with C", bitmapOf({K(77), K(67)}), "C+Ctrl-L"},
        {"a nameless bit after a name", bitmapOf({K(50), {7, 0x10}}), "A+"},
        {"a nameless bit alone", bitmapOf({{15, 0x01}}), ""},
        {"a nameless bit first", bitmapOf({{7, 0x10}, K(12)}), "F7"},
        {"fixed names", bitmapOf({K(1), K(34), K(49), K(19)}), "M1+Tab+Caps+PS"},
        {"keypad bits", bitmapOf({{0, 0x80}, {3, 0x80}, {5, 0x80}, {6, 0x01}, {7, 0x08}}),
         "Scroll+Num-+NumEnter+Num0+Numlock"},
        {"Space among keypad bits", bitmapOf({{6, 0x08}, K(80), {6, 0x20}}), "Num3+Space+Num4"},
        {"both backslash bits", bitmapOf({{11, 0x40}, {12, 0x80}}), "\\+\\"},
        {"arrows", bitmapOf({K(86), K(88)}), "\u25B2+\u25C0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetTargetText(c.target, usLabels()), QString::fromUtf8(c.text)) << c.name;
}

TEST(SplitTargetText, KeyBitsTakeTheirKeysLabels) {
    // Labels that name their index show which label each bit takes.
    SplitKeyLabels labels;
    // Each label names its own index, so "L21" in a result shows that label 21 was used.
    for (std::size_t k = 0; k < SPLIT_KEY_COUNT; ++k)
        labels[k] = QStringLiteral("L%1").arg(k);
    // Keys with a fixed name keep it whatever labels are given.
    const std::map<std::size_t, const char*> fixed = {{1, "M1"},   {2, "M2"},    {3, "M3"}, {4, "M4"},
                                                      {34, "Tab"}, {49, "Caps"}, {19, "PS"}};
    // Key 0 is left out here; its label is checked below through the FN bit, which takes label 0.
    for (std::size_t k = 1; k < SPLIT_KEY_COUNT; ++k) {
        const QString expected = fixed.contains(k) ? QString::fromUtf8(fixed.at(k)) : labels[k];
        EXPECT_EQ(GetTargetText(bitmapOf({K(k)}), labels), expected) << k;
    }
    // The ISO backslash bit takes key 47's label.
    EXPECT_EQ(GetTargetText(bitmapOf({SPLIT_BACKSLASH_ISO_BIT}), labels), QStringLiteral("L47"));
    EXPECT_EQ(GetTargetText(bitmapOf({SPLIT_FN_BIT}), labels), QStringLiteral("L0"));
}

TEST(SplitTargetText, NationalLabels) {
    const SplitKeyLabels french = labelsOf(SplitKeyLabelsFrench);
    // The same bits give other text with the French labels: key 50 reads "Q" instead of "A".
    EXPECT_EQ(GetTargetText(bitmapOf({K(50)}), french), QStringLiteral("Q"));
    EXPECT_EQ(GetTargetText(bitmapOf({K(35), K(21)}), french), QStringLiteral("&+A"));
}

TEST(SplitTargetText, FnLayerNames) {
    struct Case {
        const char* name;
        SplitKeyBitmap target;
        const char* text;
    };
    // GetNumpadLayerText takes no labels. A key with no FN-layer meaning adds no text and no "+",
    // so of keys 5, 57 and 90 only "2" is left. In "4+5+6+++Enter" the "+" key's own name sits
    // between two separators.
    const Case cases[] = {
        {"FN with 7", bitmapOf({SPLIT_FN_BIT, K(27)}), "7"},
        {"FN with B", bitmapOf({SPLIT_FN_BIT, K(69)}), ""},
        {"Q W E", bitmapOf({K(35), K(36), K(37)}), "Num+Scroll+Pause"},
        {"media keys by their short names", bitmapOf({K(50), K(51), K(52), K(65), K(68)}),
         "Vol-+Vol++Mute+Back+Calculator"},
        {"right-hand keypad", bitmapOf({K(41), K(42), K(43), K(44), K(61)}), "4+5+6+++Enter"},
        {"0, minus, J, ;, N, M", bitmapOf({K(30), K(56), K(59), K(70), K(71)}), "-+1+*+0+/"},
        {"keys without a meaning pass", bitmapOf({K(5), K(57), K(90)}), "2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetNumpadLayerText(c.target), QString::fromUtf8(c.text)) << c.name;
}

TEST(SplitMediaFunction, FnAndTheFirstMediaKey) {
    struct Case {
        const char* name;
        SplitKeyBitmap target;
        const char* media; // nullptr: none
        UINT image;
    };
    // The FN bit is needed, and bitmapOf's listing order does not matter: A and S listed as S then
    // A still give A's "Volume-". B gives no media with FN, and A gives none without it.
    const Case cases[] = {
        {"FN with A", bitmapOf({SPLIT_FN_BIT, K(50)}), "Volume-", 166},
        {"FN with A and S", bitmapOf({SPLIT_FN_BIT, K(51), K(50)}), "Volume-", 166},
        {"FN with V and Z", bitmapOf({SPLIT_FN_BIT, K(68), K(65)}), "Back", 161},
        {"FN with V", bitmapOf({SPLIT_FN_BIT, K(68)}), "Calculator", 162},
        {"A without FN", bitmapOf({K(50)}), nullptr, 0},
        {"FN with B", bitmapOf({SPLIT_FN_BIT, K(69)}), nullptr, 0},
    };
    for (const Case& c : cases) {
        const auto media = MediaFunctionOf(c.target);
        ASSERT_EQ(media.has_value(), c.media != nullptr) << c.name;
        if (media) {
            EXPECT_EQ(media->Name(), QString::fromUtf8(c.media)) << c.name;
            EXPECT_EQ(media->image, c.image) << c.name;
        }
    }
}

TEST(SplitKeyToolTips, FormsAndEscaping) {
    EXPECT_EQ(SplitKeyToolTip(QStringLiteral("1+Shift-L"), SplitToolTipForm::ReplacedKey),
              html(kReplacedForm, "1+Shift-L"));
    EXPECT_EQ(SplitKeyToolTip(QStringLiteral("ESC"), SplitToolTipForm::Key), html(kKeyForm, "ESC"));
    // Key 64's label is markup as it stands; text from a keyboard or a file shows as text.
    EXPECT_EQ(SplitKeyToolTip(GetTargetText(bitmapOf({K(64)}), usLabels()), SplitToolTipForm::ReplacedKey),
              html(kReplacedForm, "&lt;"));
    EXPECT_EQ(SplitKeyToolTip(QStringLiteral("<b>&"), SplitToolTipForm::Key),
              html(kKeyForm, "&lt;b&gt;&amp;"));
    // Empty text gives an empty tooltip, not an empty form.
    EXPECT_TRUE(SplitKeyToolTip(QString(), SplitToolTipForm::Key).isEmpty());
}

TEST(SplitRecordFaces, OneFacePerRecord) {
    struct Case {
        const char* name;
        SplitRemapRecord record;
        SplitKeyFace face;
    };
    const auto replaced = SplitToolTipForm::ReplacedKey;
    // A media target gives an empty caption, the media image and the media name as tooltip text.
    // An FN target with no media takes its caption from the FN-layer name, as with "7", and "FN
    // with B" gives empty text but still a face with the replaced-key form. As a source, the ISO
    // backslash bit gives key 47 and the keypad bit {7, 0x01} gives key 27.
    const Case cases[] = {
        {"media on the normal layer",
         recordOf(5, false, {SPLIT_FN_BIT, K(50)}),
         {5, false, "", 166, "Volume-", replaced}},
        {"first media wins",
         recordOf(5, true, {SPLIT_FN_BIT, K(51), K(50)}),
         {5, true, "", 166, "Volume-", replaced}},
        {"FN with 7 on the normal layer",
         recordOf(90, false, {SPLIT_FN_BIT, K(27)}),
         {90, false, "7", 0, "7", replaced}},
        {"FN with B: no text, tooltip stays",
         recordOf(90, false, {SPLIT_FN_BIT, K(69)}),
         {90, false, "", 0, "", replaced}},
        {"a combination on the Fn layer",
         recordOf(65, true, {K(63), K(21)}),
         {65, true, "1+Shift-L", 0, "1+Shift-L", replaced}},
        {"backslash by its ISO bit",
         {bitmapOf({SPLIT_BACKSLASH_ISO_BIT}), bitmapOf({K(5)}), 0},
         {47, false, "ESC", 0, "ESC", replaced}},
        {"keypad source bit",
         {bitmapOf({{7, 0x01}}), bitmapOf({K(6)}), 0},
         {27, false, "F1", 0, "F1", replaced}},
    };
    for (const Case& c : cases) {
        SplitReprogramBlock block;
        block.Records[0] = c.record;
        const std::vector<SplitKeyFace> faces = RecordFaces(block, 1, usLabels());
        ASSERT_EQ(faces.size(), 1u) << c.name;
        EXPECT_EQ(faces[0], c.face) << c.name;
    }
}

TEST(SplitRecordFaces, PassEndsAtARecordWithoutKey) {
    SplitReprogramBlock block;
    block.Records[0] = recordOf(50, false, {K(21)});
    // This source bit names no key, so the pass stops here, and record 2 is not turned into a face
    // although it is within the count.
    block.Records[1] = {bitmapOf({{15, 0x01}}), bitmapOf({K(22)}), 0};
    block.Records[2] = recordOf(51, false, {K(23)});
    const auto faces = RecordFaces(block, 3, usLabels());
    ASSERT_EQ(faces.size(), 1u);
    EXPECT_EQ(faces[0].keyIndex, 50u);
}

TEST(SplitRecordFaces, OnlyRecordsInUseAndBothLayersOfAKey) {
    SplitReprogramBlock block;
    block.Count = 3;
    block.Records[0] = recordOf(50, false, {K(21)});
    block.Records[1] = recordOf(50, true, {K(22)});
    block.Records[2] = recordOf(51, false, {K(23)});
    // The count passed in decides how many records are read, not block.Count: 2 here against Count
    // 3, and 0 gives no faces.
    const auto faces = RecordFaces(block, 2, usLabels());
    ASSERT_EQ(faces.size(), 2u);
    EXPECT_EQ(faces[0], (SplitKeyFace{50, false, "1", 0, "1", SplitToolTipForm::ReplacedKey}));
    EXPECT_EQ(faces[1], (SplitKeyFace{50, true, "2", 0, "2", SplitToolTipForm::ReplacedKey}));
    EXPECT_TRUE(RecordFaces(block, 0, usLabels()).empty());
}

TEST(SplitResetFaces, AllKeysOrTheKeysWithRecords) {
    // With true every key gets a face with its US label as caption and tooltip text and the plain
    // Key form; the block and count are not used here.
    const auto all = ResetFaces(SplitReprogramBlock{}, 0, usLabels(), true);
    ASSERT_EQ(all.size(), SPLIT_KEY_COUNT);
    for (std::size_t k = 0; k < SPLIT_KEY_COUNT; ++k)
        EXPECT_EQ(all[k], (SplitKeyFace{k, false, usLabels()[k], 0, usLabels()[k], SplitToolTipForm::Key}))
            << k;

    SplitReprogramBlock working;
    working.Records[0] = recordOf(27, true, {K(5)});
    working.Records[1] = {bitmapOf({{15, 0x01}}), bitmapOf({K(5)}), 0};
    working.Records[2] = recordOf(50, false, {K(5)});
    working.Records[3] = recordOf(51, false, {K(5)}); // not in use
    // With false only the keys of records within the count get a face. Unlike RecordFaces, the
    // keyless record 1 is passed over rather than ending the pass, so key 50 from record 2 still
    // comes out. Key 27 on the FN layer gets caption "7" and empty tooltip text.
    const auto some = ResetFaces(working, 3, usLabels(), false);
    ASSERT_EQ(some.size(), 2u);
    EXPECT_EQ(some[0], (SplitKeyFace{27, true, "7", 0, "", SplitToolTipForm::Key}));
    EXPECT_EQ(some[1], (SplitKeyFace{50, false, "A", 0, "A", SplitToolTipForm::Key}));
}

TEST(SplitFnLegendsTable, LegendsMatchTheKeypadOverlayAndMediaIcons) {
    // Each legend either has no image and then shows the keypad overlay's text for its key, or has
    // an image and no text, and then FN with that key must give a media function with the same
    // image.
    for (const SplitFnLegend& legend : SplitFnLegends) {
        if (legend.image == 0) {
            EXPECT_EQ(legend.Text(), SplitKeyLabelsKeypadOverlay[legend.keyIndex].Text()) << legend.keyIndex;
            continue;
        }
        EXPECT_TRUE(legend.Text().isEmpty()) << legend.keyIndex;
        const auto media = MediaFunctionOf(bitmapOf({SPLIT_FN_BIT, K(legend.keyIndex)}));
        ASSERT_TRUE(media.has_value()) << legend.keyIndex;
        EXPECT_EQ(media->image, legend.image) << legend.keyIndex;
    }
}

} // namespace
