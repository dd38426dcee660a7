/*
 * Checks the static caption tables for full, split and keypad keyboards, and the functions that
 * pick a table by language. Tables of the same size must share control ids row by row.
 * differingRows lists the rows whose captions differ, and the tests fix those rows exactly, so any
 * caption change in a national table shows up here. The 111-key order is pinned against the
 * 105-key order, and the 105-key tables are checked as the start of the 108-key ones. The choice
 * tests expect Nordic tables only for Swedish, and split tables chosen by the user-interface
 * language that platform::uiLangIdFor returns.
 */
#include "keytables/key_label_choice.h"
#include "keytables/key_label_tables.h"
#include "platform/language.h"

#include <set>
#include <span>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Rows = std::vector<std::size_t>;

// Compares two tables of the same length row by row. A control-id mismatch fails the test, and
// each row whose caption differs is collected in ascending order.
template <std::size_t N>
Rows differingRows(const KeyLabelTable<N>& a, const KeyLabelTable<N>& b) {
    Rows rows;
    for (std::size_t i = 0; i < N; ++i) {
        EXPECT_EQ(a[i].controlId, b[i].controlId) << i;
        if (a[i].caption != b[i].caption)
            rows.push_back(i);
    }
    return rows;
}

// Collects the ids into a set, which drops duplicates, so any repeated id makes the set smaller
// than N.
template <std::size_t N>
bool uniqueIds(const KeyLabelTable<N>& table) {
    std::set<UINT> ids;
    for (const KeyLabel& label : table)
        ids.insert(label.controlId);
    return ids.size() == N;
}

TEST(CaptionTables, Lengths) {
    EXPECT_EQ(KeyLabelsUs105.size(), 105u);
    EXPECT_EQ(KeyLabelsNordic105.size(), 105u);
    EXPECT_EQ(KeyLabelsUs108.size(), 108u);
    EXPECT_EQ(KeyLabelsNordic108.size(), 108u);
    EXPECT_EQ(KeyLabelsUs111.size(), 111u);
    EXPECT_EQ(KeyLabelsNordic111.size(), 111u);
    EXPECT_EQ(KeyLabelsKeypad22.size(), 22u);
    // All six split tables, the keypad overlay included, have 91 rows.
    for (const auto* split : {&SplitKeyLabelsUs, &SplitKeyLabelsUk, &SplitKeyLabelsNordic,
                              &SplitKeyLabelsFrench, &SplitKeyLabelsGerman, &SplitKeyLabelsKeypadOverlay})
        EXPECT_EQ(split->size(), 91u);
}

TEST(CaptionTables, ControlIdsAreUniqueInEveryTable) {
    EXPECT_TRUE(uniqueIds(KeyLabelsUs105));
    EXPECT_TRUE(uniqueIds(KeyLabelsUs108));
    EXPECT_TRUE(uniqueIds(KeyLabelsNordic108));
    EXPECT_TRUE(uniqueIds(KeyLabelsUs111));
    EXPECT_TRUE(uniqueIds(KeyLabelsNordic111));
    EXPECT_TRUE(uniqueIds(KeyLabelsKeypad22));
    EXPECT_TRUE(uniqueIds(SplitKeyLabelsUs));
    // The split keyboard's ids 1030, 1073 and 1082 are no keys.
    for (const KeyLabel& label : SplitKeyLabelsUs)
        EXPECT_TRUE(label.controlId != 1030 && label.controlId != 1073 && label.controlId != 1082);
}

TEST(CaptionTables, UsAndNordicDifferInExactlyTheseRows) {
    // The 108-key tables add rows 105 to 107. Most of the 111-key list is the 105-key list shifted
    // by five, for the keys inserted after Pause, and by six past Fn at row 98, so 16 becomes 21
    // and 104 becomes 110. The exception is 105-key row 75, whose 111-key row 80 reads < in both
    // tables.
    const Rows rows105{14, 16, 31, 32, 33, 48, 49, 50, 53, 58, 68, 69, 75, 85, 104};
    EXPECT_EQ(differingRows(KeyLabelsUs105, KeyLabelsNordic105), rows105);
    Rows rows108 = rows105;
    rows108.insert(rows108.end(), {105, 106, 107});
    EXPECT_EQ(differingRows(KeyLabelsUs108, KeyLabelsNordic108), rows108);
    const Rows rows111{14, 21, 36, 37, 38, 53, 54, 55, 58, 63, 73, 74, 90, 110};
    EXPECT_EQ(differingRows(KeyLabelsUs111, KeyLabelsNordic111), rows111);
}

TEST(CaptionTables, TheMouseButtonsAndTheIsoKey) {
    for (std::size_t i = 105; i < 108; ++i)
        EXPECT_EQ(KeyLabelsUs108[i].caption, "") << i;
    EXPECT_EQ(KeyLabelsNordic108[105].caption, "M-L");
    EXPECT_EQ(KeyLabelsNordic108[106].caption, "M-M");
    EXPECT_EQ(KeyLabelsNordic108[107].caption, "M-R");
    EXPECT_EQ(KeyLabelsUs108[105].controlId, 1111u);
    EXPECT_EQ(KeyLabelsUs108[106].controlId, 1095u);
    EXPECT_EQ(KeyLabelsUs108[107].controlId, 1112u);
    EXPECT_EQ(KeyLabelsUs108[75].caption, "\\");
    EXPECT_EQ(KeyLabelsUs108[50].caption, "\\");
    EXPECT_EQ(KeyLabelsUs111[80].caption, "<");
    EXPECT_EQ(KeyLabelsNordic108[75].caption, "<");
    EXPECT_EQ(KeyLabelsNordic111[80].caption, "<");
    EXPECT_EQ(KeyLabelsNordic108[48].Text(), QString::fromUtf8("\u00C5"));
    EXPECT_EQ(KeyLabelsUs108[87].Text(), QString::fromUtf8("\u25B2"));
}

// Ids are compared only between the two US tables; the Nordic tables are compared by caption
// alone.
TEST(CaptionTables, The105KeyTablesAreTheStartOfThe108KeyTables) {
    for (std::size_t i = 0; i < 105; ++i) {
        EXPECT_EQ(KeyLabelsUs105[i].controlId, KeyLabelsUs108[i].controlId);
        EXPECT_EQ(KeyLabelsUs105[i].caption, KeyLabelsUs108[i].caption);
        EXPECT_EQ(KeyLabelsNordic105[i].caption, KeyLabelsNordic108[i].caption);
    }
}

// The 111-key order is the 105-key order with Clear and X1-X4 after Pause and Fn after the
// left Ctrl; Delete replaces Print Screen and the right Win key has its own id.
TEST(CaptionTables, The111KeyOrderFollowsThe105KeyOrder) {
    // Once rows 16 to 20 and 98 are dropped, reduced[i] is KeyLabelsUs111[i + 5] for i from 16 to
    // 92 and KeyLabelsUs111[i + 6] from 93 on.
    std::vector<KeyLabel> reduced;
    for (std::size_t i = 0; i < 111; ++i) {
        if ((i >= 16 && i <= 20) || i == 98)
            continue;
        reduced.push_back(KeyLabelsUs111[i]);
    }
    ASSERT_EQ(reduced.size(), 105u);
    for (std::size_t i = 0; i < 105; ++i) {
        const UINT expectedId = i == 13 ? 1113 : i == 97 ? 1158 : KeyLabelsUs105[i].controlId;
        EXPECT_EQ(reduced[i].controlId, expectedId) << i;
        if (i != 13 && i != 75) {
            EXPECT_EQ(reduced[i].caption, KeyLabelsUs105[i].caption) << i;
        }
    }
    // The inserted rows 16 to 20 carry these ids, and row 98 carries 1030.
    const std::vector<UINT> extras{1122, 1095, 1015, 1111, 1112};
    for (std::size_t i = 0; i < extras.size(); ++i)
        EXPECT_EQ(KeyLabelsUs111[16 + i].controlId, extras[i]);
    EXPECT_EQ(KeyLabelsUs111[98].controlId, 1030u);
    EXPECT_EQ(KeyLabelsUs111[13].caption, "Delete");
}

// The keypad caption table must hold the same ids as the key table test's rows, with its remapped
// captions.
TEST(CaptionTables, KeypadTable) {
    const std::vector<std::pair<UINT, std::string_view>> expected{
        {1001, "F1"}, {1002, "F2"}, {1003, "F3"}, {1004, "F4"}, {1034, "Tab"},   {1082, "NUM"},
        {1014, "/"},  {1096, "*"},  {1097, "-"},  {1108, "+"},  {1109, "ENTER"}, {1099, "1"},
        {1100, "2"},  {1101, "3"},  {1102, "4"},  {1103, "5"},  {1104, "6"},     {1105, "7"},
        {1106, "8"},  {1107, "9"},  {1098, "0"},  {1110, "DEL"}};
    for (std::size_t i = 0; i < 22; ++i) {
        EXPECT_EQ(KeyLabelsKeypad22[i].controlId, expected[i].first) << i;
        EXPECT_EQ(KeyLabelsKeypad22[i].caption, expected[i].second) << i;
    }
}

TEST(SplitCaptionTables, NationalSetsDifferFromUsInExactlyTheseRows) {
    EXPECT_EQ(differingRows(SplitKeyLabelsUs, SplitKeyLabelsUk), (Rows{47, 64}));
    EXPECT_EQ(differingRows(SplitKeyLabelsUs, SplitKeyLabelsNordic),
              (Rows{20, 31, 32, 45, 46, 47, 59, 60, 74, 82}));
    EXPECT_EQ(differingRows(SplitKeyLabelsUs, SplitKeyLabelsFrench),
              (Rows{20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 35,
                    36, 45, 46, 47, 50, 59, 60, 65, 71, 72, 73, 74}));
    EXPECT_EQ(differingRows(SplitKeyLabelsUs, SplitKeyLabelsGerman),
              (Rows{31, 32, 40, 45, 46, 47, 59, 60, 63, 65, 74, 75, 77, 79, 82, 84}));
    EXPECT_EQ(SplitKeyLabelsUk[47].caption, "#");
    EXPECT_EQ(SplitKeyLabelsUk[64].caption, "\\");
    EXPECT_EQ(SplitKeyLabelsUs[47].caption, "\\");
    EXPECT_EQ(SplitKeyLabelsUs[64].caption, "<");
    EXPECT_EQ(SplitKeyLabelsFrench[23].caption, "\"");
    EXPECT_EQ(SplitKeyLabelsNordic[82].caption, "AltGr");
}

// In every national set, row 0 is FN and rows 1 and 4 are M1 and M4. The overlay keeps the US id
// on every row but captions only the 17 rows listed in keypad and leaves the rest empty.
TEST(SplitCaptionTables, FnAndMacroKeysAndTheOverlay) {
    for (const auto* set : {&SplitKeyLabelsUs, &SplitKeyLabelsUk, &SplitKeyLabelsNordic,
                            &SplitKeyLabelsFrench, &SplitKeyLabelsGerman}) {
        EXPECT_EQ((*set)[0].caption, "FN");
        EXPECT_EQ((*set)[1].caption, "M1");
        EXPECT_EQ((*set)[4].caption, "M4");
    }
    const std::set<std::size_t> keypad{27, 28, 29, 30, 35, 36, 37, 41, 42, 43, 56, 57, 58, 59, 61, 70, 71};
    for (std::size_t i = 0; i < 91; ++i) {
        EXPECT_EQ(SplitKeyLabelsKeypadOverlay[i].caption.empty(), keypad.count(i) == 0) << i;
        EXPECT_EQ(SplitKeyLabelsKeypadOverlay[i].controlId, SplitKeyLabelsUs[i].controlId);
    }
    EXPECT_EQ(SplitKeyLabelsKeypadOverlay[35].caption, "Num");
    EXPECT_EQ(SplitKeyLabelsKeypadOverlay[70].caption, "0");
    EXPECT_EQ(SplitKeyLabelsKeypadOverlay[30].caption, "-");
}

// A language id, and whether the full-keyboard choices for it should be Nordic.
struct ChoiceCase {
    LANGID language;
    bool nordic;
};

class FullKeyboardChoice : public ::testing::TestWithParam<ChoiceCase> {};

// All four full-keyboard choices follow one rule: Nordic tables for both Swedish ids and US tables
// for the rest, Finnish included. Pointers are compared, so each choice must return the static
// table itself.
TEST_P(FullKeyboardChoice, NordicOnlyForSwedish) {
    const ChoiceCase& c = GetParam();
    EXPECT_EQ(&FullKeyboardLabels(c.language), c.nordic ? &KeyLabelsNordic111 : &KeyLabelsUs111);
    EXPECT_EQ(&SingleKeyLabels(c.language), c.nordic ? &KeyLabelsNordic105 : &KeyLabelsUs105);
    EXPECT_EQ(&KeyPickerLabels(c.language), c.nordic ? &KeyLabelsNordic108 : &KeyLabelsUs108);
    EXPECT_EQ(&KeypadTargetLabels(c.language), c.nordic ? &KeyLabelsNordic108 : &KeyLabelsUs108);
}

INSTANTIATE_TEST_SUITE_P(Languages, FullKeyboardChoice,
                         ::testing::Values(ChoiceCase{0x041D, true},  // Swedish (Sweden)
                                           ChoiceCase{0x081D, true},  // Swedish (Finland)
                                           ChoiceCase{0x040B, false}, // Finnish
                                           ChoiceCase{0x0409, false}, ChoiceCase{0x0809, false},
                                           ChoiceCase{0x0412, false}, ChoiceCase{0x0804, false}));

TEST(KeyPickerChoice, KeyboardLayoutAndUiLanguageDecideApart) {
    // A Swedish user interface with a US layout: the pages Nordic, the key picker US.
    EXPECT_EQ(&FullKeyboardLabels(0x041D), &KeyLabelsNordic111);
    // Each function follows only the language id it is given, so the two choices can disagree.
    EXPECT_EQ(&KeyPickerLabels(0x0409), &KeyLabelsUs108);
    // And the reverse.
    EXPECT_EQ(&FullKeyboardLabels(0x0409), &KeyLabelsUs111);
    EXPECT_EQ(&KeyPickerLabels(0x041D), &KeyLabelsNordic108);
}

// expected points at the one split table the language should pick.
struct SplitCase {
    LANGID userLanguage;
    const KeyLabelTable<SPLIT_KEY_COUNT>* expected;
};

class SplitChoice : public ::testing::TestWithParam<SplitCase> {};

// The choice takes the user-interface language, which the language rule derives from the
// user's language first.
TEST_P(SplitChoice, ByTheUserInterfaceLanguage) {
    const SplitCase& c = GetParam();
    EXPECT_EQ(&SplitBaseLabels(platform::uiLangIdFor(c.userLanguage)), c.expected);
}

// In these cases only UK English, Swedish and the French ids pick a national split set. German,
// Korean, Chinese, Finnish and the other English ids pick US, even though a German set exists.
INSTANTIATE_TEST_SUITE_P(Languages, SplitChoice,
                         ::testing::Values(SplitCase{0x0809, &SplitKeyLabelsUk},     // English (UK)
                                           SplitCase{0x0409, &SplitKeyLabelsUs},     // English (US)
                                           SplitCase{0x0C09, &SplitKeyLabelsUs},     // English (Australia)
                                           SplitCase{0x041D, &SplitKeyLabelsNordic}, // Swedish
                                           SplitCase{0x040C, &SplitKeyLabelsFrench}, // French
                                           SplitCase{0x080C, &SplitKeyLabelsFrench}, // French (Belgium)
                                           SplitCase{0x0407, &SplitKeyLabelsUs},     // German
                                           SplitCase{0x0412, &SplitKeyLabelsUs},     // Korean
                                           SplitCase{0x0804, &SplitKeyLabelsUs},     // Chinese
                                           SplitCase{0x040B, &SplitKeyLabelsUs}));   // Finnish

} // namespace
