/*
 * Checks the key-editing step of the split keyboard's remap page. It covers the caption or image a
 * key shows when nothing is assigned, the source-key bitmap a click on a key produces, and
 * ApplySplitKeyEdit. That function appends, replaces or removes a record in a layer's reprogram
 * block and returns the key faces to redraw. Each edit test drives a Layer whose block and record
 * count ApplySplitKeyEdit changes in place, so calls within one test build on each other in order.
 */
#include "keyboards/split_key_edit.h"
#include "split_test_support.h"

#include <gtest/gtest.h>

namespace {

constexpr int kAnsi = 0;
constexpr int kIso = SPLIT_LAYOUT_ISO;

// One remap layer under test: block and recordCount start empty and go by reference into every
// edit, so the test can inspect both after each call.
struct Layer {
    SplitReprogramBlock block;
    WORD recordCount = 0;

    // Forwards to ApplySplitKeyEdit with the US labels, defaulting to the ISO layout; selected is
    // passed through and is 0 in the calls that clear a key.
    SplitKeyEditResult edit(std::size_t key, bool fnView, const SplitKeyBitmap& target, BYTE selected,
                            int layout = kIso) {
        return ApplySplitKeyEdit(block, recordCount, key, layout, fnView, target, selected, usLabels());
    }
};

// In the normal view keys 0 to 4 have no cleared caption; from key 5 on it is the US label, except
// four keys whose cleared text differs from their label.
TEST(SplitClearedCaptions, NormalViewIsTheUsLabelSaveFour) {
    const std::map<std::size_t, const char*> differing = {
        {33, "BackSpace"}, {48, "DEL"}, {78, "Win-L"}, {81, "Space-R"}};
    for (std::size_t k = 5; k < SPLIT_KEY_COUNT; ++k) {
        const QString expected =
            differing.contains(k) ? QString::fromUtf8(differing.at(k)) : SplitKeyLabelsUs[k].Text();
        EXPECT_EQ(SplitClearedCaption(k, false), expected) << k;
    }
    for (std::size_t k = 0; k < 5; ++k)
        EXPECT_TRUE(SplitClearedCaption(k, false).isEmpty()) << k;
}

// The Fn view keeps text only for the keypad legends listed here; every other key is empty.
TEST(SplitClearedCaptions, FnViewIsTheKeypadLegend) {
    const std::map<std::size_t, const char*> legends = {
        {27, "7"},     {28, "8"}, {29, "9"}, {30, "-"},     {35, "Num"}, {36, "Scroll"},
        {37, "Pause"}, {41, "4"}, {42, "5"}, {43, "6"},     {44, "+"},   {56, "1"},
        {57, "2"},     {58, "3"}, {59, "*"}, {61, "Enter"}, {70, "0"},   {71, "/"}};
    // Seven keys show an image instead of text when cleared; SplitClearedImage gives 0 for all
    // others.
    const std::map<std::size_t, UINT> images = {{50, 166}, {51, 167}, {52, 164}, {65, 161},
                                                {66, 165}, {67, 163}, {68, 162}};
    for (std::size_t k = 0; k < SPLIT_KEY_COUNT; ++k) {
        const QString expected = legends.contains(k) ? QString::fromUtf8(legends.at(k)) : QString();
        EXPECT_EQ(SplitClearedCaption(k, true), expected) << k;
        EXPECT_EQ(SplitClearedImage(k), images.contains(k) ? images.at(k) : 0u) << k;
    }
}

TEST(SplitEditEntries, SourceKeysOfAClick) {
    struct Case {
        const char* name;
        std::size_t key;
        int layout;
        bool fnView;
        SplitKeyBitmap source;
    };
    // Key 47's bit depends on the layout: ISO gives byte 11 mask 0x40, while ANSI and layout code
    // 3 give byte 12 mask 0x80. The Fn view adds SPLIT_FN_BIT, which shares byte 5 with Ctrl-L,
    // Win and Alt-L (0x02 | 0x01 = 0x03). Keys 0 and 1 give an empty source.
    const Case cases[] = {
        {"ESC", 5, kIso, false, bitmapOf({{0, 0x01}})},
        {"Ctrl-L in the Fn view", 77, kIso, true, bitmapOf({{5, 0x03}})},
        {"Win in the Fn view", 78, kAnsi, true, bitmapOf({{5, 0x05}})},
        {"Alt-L in the Fn view", 79, kAnsi, true, bitmapOf({{5, 0x09}})},
        {"backslash, ISO", 47, kIso, false, bitmapOf({{11, 0x40}})},
        {"backslash, ANSI", 47, kAnsi, false, bitmapOf({{12, 0x80}})},
        {"backslash, another layout code", 47, 3, true, bitmapOf({{12, 0x80}, SPLIT_FN_BIT})},
        {"FN is no remappable key", 0, kIso, true, {}},
        {"nor M1", 1, kIso, false, {}},
    };
    for (const Case& c : cases) {
        // A click only fills the source side; the target always starts empty.
        const SplitRemapEntry entry = SplitEditEntry(c.key, c.layout, c.fnView);
        EXPECT_EQ(entry.SourceKeys, c.source) << c.name;
        EXPECT_EQ(entry.Target, SplitKeyBitmap{}) << c.name;
    }
}

TEST(SplitKeyEdit, AssignReplaceAndRemove) {
    Layer layer;
    const auto key = SplitToolTipForm::Key;
    const auto replaced = SplitToolTipForm::ReplacedKey;

    // Step 1: key 50 in the normal view gets K(21), so a first record is appended. The face takes
    // the target's label "1", and refreshed repeats the key in the ReplacedKey tooltip form.
    auto result = layer.edit(50, false, bitmapOf({K(21)}), 1);
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result->outcome, SplitKeyEditOutcome::Appended);
    EXPECT_EQ(result->face, (SplitKeyFace{50, false, "1", 0, "1", key}));
    EXPECT_EQ(result->refreshed, (std::vector<SplitKeyFace>{{50, false, "1", 0, "1", replaced}}));
    EXPECT_EQ(layer.recordCount, 1);
    EXPECT_EQ(layer.block.Records[0].Entry(), (SplitRemapEntry{sourceOf(50), bitmapOf({K(21)})}));

    // Step 2: the Fn view of the same key is a different source (FN bit set), so it appends a
    // second record rather than replacing. Its refreshed face shows image 167, which is key 51's
    // cleared Fn image from the table above, because the target is K(51).
    result = layer.edit(50, true, bitmapOf({SPLIT_FN_BIT, K(51)}), 1);
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result->outcome, SplitKeyEditOutcome::Appended);
    EXPECT_EQ(result->face, (SplitKeyFace{50, true, "FN+S", 0, "", key}));
    ASSERT_EQ(result->refreshed.size(), 2u);
    EXPECT_EQ(result->refreshed[1], (SplitKeyFace{50, true, "", 167, "Volume+", replaced}));

    // Step 3: the normal-layer record of key 50 already exists, so its target is overwritten in
    // slot 0 and the count stays 2.
    result = layer.edit(50, false, bitmapOf({K(22), K(63)}), 2);
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result->outcome, SplitKeyEditOutcome::Replaced);
    EXPECT_EQ(layer.recordCount, 2);
    EXPECT_EQ(layer.block.Records[0].Target, bitmapOf({K(22), K(63)}));

    // Nothing selected in the Fn view: only that layer's record goes.
    result = layer.edit(50, true, {}, 0);
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result->outcome, SplitKeyEditOutcome::Removed);
    // With the Fn record gone, the face falls back to key 50's cleared Fn image, 166.
    EXPECT_EQ(result->face, (SplitKeyFace{50, true, "", 166, "", key}));
    EXPECT_EQ(layer.recordCount, 1);
    // block.Count follows recordCount, the normal record stays in slot 0, and the freed slot 1 is
    // zeroed.
    EXPECT_EQ(layer.block.Count, 1);
    EXPECT_EQ(layer.block.Records[0].SourceKeys, sourceOf(50));
    EXPECT_EQ(layer.block.Records[1], SplitRemapRecord{});
}

// Clearing a key that has no record leaves the block at its default and reports Unchanged. The
// face is the cleared caption; normal-view faces repeat it as tooltip, and Fn-view faces have no
// tooltip.
TEST(SplitKeyEdit, NothingSelectedGivesTheClearedCaption) {
    struct Case {
        const char* name;
        std::size_t key;
        bool fnView;
        SplitKeyBitmap target;
        SplitKeyFace face;
    };
    const auto key = SplitToolTipForm::Key;
    const Case cases[] = {
        {"A, normal view", 50, false, {}, {50, false, "A", 0, "A", key}},
        {"A, Fn view: the media icon", 50, true, {}, {50, true, "", 166, "", key}},
        {"Back, normal view", 33, false, {}, {33, false, "BackSpace", 0, "BackSpace", key}},
        {"7, Fn view", 27, true, {}, {27, true, "7", 0, "", key}},
        {"ESC, Fn view", 5, true, {}, {5, true, "", 0, "", key}},
        // FN alone counts as nothing: no caption of a removed assignment.
        {"FN alone on A, normal view", 50, false, bitmapOf({SPLIT_FN_BIT}), {50, false, "A", 0, "A", key}},
        {"FN alone on Z, Fn view", 65, true, bitmapOf({SPLIT_FN_BIT}), {65, true, "", 161, "", key}},
    };
    for (const Case& c : cases) {
        Layer layer;
        const auto result = layer.edit(c.key, c.fnView, c.target, 0);
        ASSERT_TRUE(result.ok()) << c.name;
        EXPECT_EQ(result->outcome, SplitKeyEditOutcome::Unchanged) << c.name;
        EXPECT_EQ(result->face, c.face) << c.name;
        EXPECT_EQ(layer.block, SplitReprogramBlock{}) << c.name;
    }
}

// Keys 0, 1 and 4, and 91 (one past the last key), are refused with NotAKey and an empty message,
// and nothing is stored.
TEST(SplitKeyEdit, KeysWithoutEditAndAFullLayer) {
    Layer layer;
    for (const std::size_t key : {0u, 1u, 4u, 91u}) {
        const auto result = layer.edit(key, false, bitmapOf({K(21)}), 1);
        ASSERT_FALSE(result.ok()) << key;
        EXPECT_EQ(*result.detail(), SplitKeyEditFault::NotAKey) << key;
        EXPECT_TRUE(result.message().isEmpty()) << key;
    }
    EXPECT_EQ(layer.recordCount, 0);

    // Fills all 100 slots with distinct sources: n 0 to 85 gives keys 5 to 90 in the normal layer,
    // and n 86 to 99 gives keys 5 to 18 in the Fn layer.
    for (std::size_t n = 0; n < SPLIT_REMAP_RECORD_COUNT; ++n) {
        const auto appended = layer.edit(5 + n % 86, n >= 86, bitmapOf({K(21)}), 1);
        ASSERT_TRUE(appended.ok()) << n;
        ASSERT_EQ(appended->outcome, SplitKeyEditOutcome::Appended) << n;
    }
    const SplitReprogramBlock full = layer.block;
    // Key 60 in the Fn layer has no record, so it needs a new slot. It is refused with LayerFull
    // and the same text RecordEditMessage gives for Full, and the block is left byte for byte as
    // it was.
    const auto result = layer.edit(60, true, bitmapOf({K(22)}), 1);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(*result.detail(), SplitKeyEditFault::LayerFull);
    EXPECT_EQ(result.message(), RecordEditMessage(SPLIT_RECORD_LAYOUT, RecordEdit::Full));
    EXPECT_EQ(layer.block, full);
    EXPECT_EQ(layer.recordCount, 100);
}

} // namespace
