/*
 * Checks the keyboard picture of the key picker: which of the ISO and ANSI layouts a language id
 * gets, where each layout places its keys and buttons, which face each key is drawn with, and
 * where the picker is placed over its parent. The lookups take the layout as an argument, so the
 * checks run for both layouts.
 */
#include "keyentry/key_picture_layout.h"

#include <QRect>
#include <gtest/gtest.h>

namespace {

TEST(KeyPictureLayout, IsoForTheLanguagesWithTheIsoShape) {
    struct Case {
        LANGID language;
        KeyPictureLayout layout;
    };
    const Case cases[] = {
        {0x0409, KeyPictureLayout::Ansi}, // English (United States)
        {0x0809, KeyPictureLayout::Iso},  // English (United Kingdom)
        {0x0C09, KeyPictureLayout::Iso},  // English (Australia)
        {0x0009, KeyPictureLayout::Iso},  // English, no sublanguage
        {0x0407, KeyPictureLayout::Iso},  // German
        {0x040C, KeyPictureLayout::Iso},  // French
        {0x0C0C, KeyPictureLayout::Iso},  // French (Canada)
        {0x0419, KeyPictureLayout::Iso},  // Russian
        {0x041D, KeyPictureLayout::Iso},  // Swedish
        {0x081D, KeyPictureLayout::Iso},  // Swedish (Finland)
        {0x0412, KeyPictureLayout::Ansi}, // Korean
        {0x0804, KeyPictureLayout::Ansi}, // Chinese
        {0x0410, KeyPictureLayout::Ansi}, // Italian
        {0x0000, KeyPictureLayout::Ansi},
    };
    // A primary language with no sublanguage bits, such as 0x0009, still counts as ISO; a zero id
    // gets ANSI.
    for (const Case& c : cases)
        EXPECT_EQ(KeyPictureLayoutFor(c.language), c.layout) << std::hex << c.language;
    EXPECT_EQ(KeyPicturePng(KeyPictureLayout::Iso), 208u);
    EXPECT_EQ(KeyPicturePng(KeyPictureLayout::Ansi), 185u);
}

TEST(KeyPictureLayout, AnsiDiffersFromIsoInTheFourKeysAroundEnterAndLeftShift) {
    // Only indices 50, 70, 74 and K45_INDEX may differ between the tables, and any other
    // difference fails. In ANSI, K45 has an empty rectangle and is not shown at all.
    for (std::size_t i = 0; i < KEYBOARD_KEY_COUNT; ++i) {
        const bool differs = i == 50 || i == 70 || i == 74 || i == K45_INDEX;
        EXPECT_EQ(KeyboardKeyRectsIso[i] != KeyboardKeyRectsAnsi[i], differs) << i;
    }
    EXPECT_EQ(KeyboardKeyRectsAnsi[50], (KeyRect{767, 164, 833, 206}));
    EXPECT_EQ(KeyboardKeyRectsAnsi[70], (KeyRect{726, 220, 833, 262}));
    EXPECT_EQ(KeyboardKeyRectsAnsi[74], (KeyRect{24, 276, 131, 318}));
    EXPECT_EQ(KeyboardKeyRectsAnsi[K45_INDEX], (KeyRect{0, 0, 0, 0}));
    EXPECT_TRUE(KeyShownIn(K45_INDEX, KeyPictureLayout::Iso));
    EXPECT_FALSE(KeyShownIn(K45_INDEX, KeyPictureLayout::Ansi));
}

TEST(KeyPictureLayout, TheSingleKeyTablesAreTheFirstRows) {
    for (std::size_t i = 0; i < KEYBOARD_ADD_KEY_COUNT; ++i) {
        EXPECT_EQ(KeyboardAddKeyRectsIso[i], KeyboardKeyRectsIso[i]) << i;
        EXPECT_EQ(KeyboardAddKeyRectsAnsi[i], KeyboardKeyRectsAnsi[i]) << i;
    }
    // The accessor must hand back the table itself, so the addresses are compared.
    EXPECT_EQ(&KeyboardAddKeyRects(KeyPictureLayout::Ansi), &KeyboardAddKeyRectsAnsi);
}

// Every key that a layout shows lies on the picture and under no other key or button, so
// each click reaches the key that is drawn there.
TEST(KeyPictureLayout, KeysAndButtonsLieOnThePictureWithoutOverlapping) {
    // The picture's own rectangle, starting at the origin, is the bound that every shown key and
    // both buttons must fit in.
    const QRect picture(0, 0, KEY_PICTURE_WIDTH, KEY_PICTURE_HEIGHT);
    for (const KeyPictureLayout layout : {KeyPictureLayout::Iso, KeyPictureLayout::Ansi}) {
        std::vector<std::pair<std::string, QRect>> shown;
        for (std::size_t i = 0; i < KEYBOARD_KEY_COUNT; ++i) {
            if (KeyShownIn(i, layout))
                shown.emplace_back("key " + std::to_string(i), KeyboardKeyRects(layout)[i].ToQRect());
        }
        shown.emplace_back("OK", KEY_PICTURE_OK_RECT.ToQRect());
        shown.emplace_back("close", KEY_PICTURE_CANCEL_RECT.ToQRect());
        // Each pair is compared once, with b running from a + 1. Empty rectangles are rejected
        // first, since an empty QRect intersects nothing and would pass the overlap check.
        for (std::size_t a = 0; a < shown.size(); ++a) {
            EXPECT_FALSE(shown[a].second.isEmpty()) << shown[a].first;
            EXPECT_TRUE(picture.contains(shown[a].second)) << shown[a].first;
            for (std::size_t b = a + 1; b < shown.size(); ++b)
                EXPECT_FALSE(shown[a].second.intersects(shown[b].second))
                    << shown[a].first << " " << shown[b].first;
        }
    }
}

// Among these keys, only 50, 70 and 74 change face with the layout, the same keys whose rectangles
// change. K45 keeps its face even though ANSI hides it, and an index past the table gives face {0,
// 0}.
TEST(KeyPictureLayout, FacesFollowTheKeysShapes) {
    struct Case {
        std::size_t index;
        KeyFace iso;
        KeyFace ansi;
    };
    const Case cases[] = {
        {0, {132, 221}, {132, 221}},   // ESC
        {29, {187, 220}, {187, 220}},  // Back
        {37, {188, 233}, {188, 233}},  // Tab
        {50, {132, 221}, {189, 219}},  // backslash
        {57, {195, 229}, {195, 229}},  // keypad +
        {58, {190, 222}, {190, 222}},  // Caps
        {70, {209, 235}, {191, 224}},  // Enter
        {74, {186, 223}, {192, 230}},  // left Shift
        {75, {132, 221}, {132, 221}},  // K45
        {86, {193, 231}, {193, 231}},  // right Shift
        {91, {195, 229}, {195, 229}},  // keypad Enter
        {94, {186, 223}, {186, 223}},  // left Alt
        {95, {194, 232}, {194, 232}},  // Space
        {97, {186, 223}, {186, 223}},  // FN
        {103, {196, 228}, {196, 228}}, // keypad 0
        {104, {132, 221}, {132, 221}}, // keypad Del
        {105, {215, 225}, {215, 225}}, // MouseL
        {106, {216, 226}, {216, 226}}, // MouseM
        {107, {217, 227}, {217, 227}}, // MouseR
        {108, {0, 0}, {0, 0}},         // outside the table
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KeyFaceOf(c.index, KeyPictureLayout::Iso), c.iso) << c.index;
        EXPECT_EQ(KeyFaceOf(c.index, KeyPictureLayout::Ansi), c.ansi) << c.index;
    }
}

// The picker is centred over the parent rectangle. A coordinate that would be negative is held at
// 0, as in the narrow and partly off-screen cases, while the last case shows placement far from
// the origin passing unchanged.
TEST(KeyPictureLayout, CentredOverTheParentAndNeverOffTheScreenOrigin) {
    struct Case {
        KeyRect parent;
        QPoint place;
    };
    const Case cases[] = {
        {{100, 50, 1901, 1051}, {363, 349}}, // odd sizes: halves rounded toward zero
        {{0, 0, 1277, 405}, {1, 1}},         // the same size: each half rounds down
        {{0, 0, 800, 600}, {0, 98}},         // narrower than the picker: x would be -238
        {{-500, -400, 300, 200}, {0, 0}},    // partly off the screen
        {{2000, 900, 2800, 1500}, {1762, 998}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CentredOverParent(c.parent, KEY_PICTURE_WIDTH, KEY_PICTURE_HEIGHT), c.place)
            << c.parent.left << "," << c.parent.top;
}

} // namespace
