#include "keyentry/key_picture_layout.h"

#include "platform/keyboard_layout.h"

#include <algorithm>

namespace {

// The ISO picture, key by key.
constexpr std::array<KeyRect, KEYBOARD_KEY_COUNT> kIsoRects{{
    {24, 28, 62, 70},       // 0 ESC
    {134, 28, 172, 70},     // 1 F1
    {189, 28, 227, 70},     // 2 F2
    {244, 28, 282, 70},     // 3 F3
    {299, 28, 337, 70},     // 4 F4
    {384, 28, 422, 70},     // 5 F5
    {439, 28, 477, 70},     // 6 F6
    {494, 28, 532, 70},     // 7 F7
    {549, 28, 587, 70},     // 8 F8
    {630, 28, 668, 70},     // 9 F9
    {685, 28, 723, 70},     // 10 F10
    {740, 28, 778, 70},     // 11 F11
    {795, 28, 833, 70},     // 12 F12
    {868, 28, 906, 70},     // 13 PS
    {923, 28, 961, 70},     // 14 ScrLk
    {978, 28, 1016, 70},    // 15 Pause
    {24, 108, 62, 150},     // 16 ~`
    {79, 108, 117, 150},    // 17 !1
    {134, 108, 172, 150},   // 18 @2
    {189, 108, 227, 150},   // 19 #3
    {244, 108, 282, 150},   // 20 $4
    {299, 108, 337, 150},   // 21 %5
    {354, 108, 392, 150},   // 22 ^6
    {409, 108, 447, 150},   // 23 &7
    {464, 108, 502, 150},   // 24 *8
    {519, 108, 557, 150},   // 25 (9
    {574, 108, 612, 150},   // 26 )0
    {629, 108, 667, 150},   // 27 _-
    {684, 108, 722, 150},   // 28 +=
    {739, 108, 833, 150},   // 29 <-
    {868, 108, 906, 150},   // 30 INS
    {923, 108, 961, 150},   // 31 HOME
    {978, 108, 1016, 150},  // 32 PGUP
    {1049, 108, 1087, 150}, // 33 NUM
    {1104, 108, 1142, 150}, // 34 keypad /
    {1159, 108, 1197, 150}, // 35 keypad *
    {1214, 108, 1252, 150}, // 36 keypad -
    {24, 164, 90, 206},     // 37 Tab
    {107, 164, 145, 206},   // 38 Q
    {162, 164, 200, 206},   // 39 W
    {217, 164, 255, 206},   // 40 E
    {272, 164, 310, 206},   // 41 R
    {327, 164, 365, 206},   // 42 T
    {382, 164, 420, 206},   // 43 Y
    {437, 164, 475, 206},   // 44 U
    {492, 164, 530, 206},   // 45 I
    {547, 164, 585, 206},   // 46 O
    {602, 164, 640, 206},   // 47 P
    {657, 164, 695, 206},   // 48 {[
    {712, 164, 750, 206},   // 49 }]
    {725, 220, 763, 262},   // 50 \| in the home row, left of the tall Enter
    {868, 164, 906, 206},   // 51 Del
    {923, 164, 961, 206},   // 52 END
    {978, 164, 1016, 206},  // 53 PGDN
    {1049, 164, 1087, 206}, // 54 keypad 7
    {1104, 164, 1142, 206}, // 55 keypad 8
    {1159, 164, 1197, 206}, // 56 keypad 9
    {1214, 164, 1252, 262}, // 57 keypad +
    {24, 220, 104, 262},    // 58 Caps
    {121, 220, 159, 262},   // 59 A
    {176, 220, 214, 262},   // 60 S
    {231, 220, 269, 262},   // 61 D
    {286, 220, 324, 262},   // 62 F
    {341, 220, 379, 262},   // 63 G
    {396, 220, 434, 262},   // 64 H
    {451, 220, 489, 262},   // 65 J
    {506, 220, 544, 262},   // 66 K
    {561, 220, 599, 262},   // 67 L
    {616, 220, 654, 262},   // 68 :;
    {671, 220, 709, 262},   // 69 "'
    {767, 163, 833, 262},   // 70 ENTER, two rows high
    {1049, 220, 1087, 262}, // 71 keypad 4
    {1104, 220, 1142, 262}, // 72 keypad 5
    {1159, 220, 1197, 262}, // 73 keypad 6
    {24, 276, 76, 318},     // 74 left Shift, short
    {93, 276, 131, 318},    // 75 K45
    {148, 276, 186, 318},   // 76 Z
    {203, 276, 241, 318},   // 77 X
    {258, 276, 296, 318},   // 78 C
    {313, 276, 351, 318},   // 79 V
    {368, 276, 406, 318},   // 80 B
    {423, 276, 461, 318},   // 81 N
    {478, 276, 516, 318},   // 82 M
    {533, 276, 571, 318},   // 83 <,
    {588, 276, 626, 318},   // 84 >.
    {643, 276, 681, 318},   // 85 ?/
    {698, 276, 833, 318},   // 86 right Shift
    {923, 276, 961, 318},   // 87 UP
    {1049, 276, 1087, 318}, // 88 keypad 1
    {1104, 276, 1142, 318}, // 89 keypad 2
    {1159, 276, 1197, 318}, // 90 keypad 3
    {1214, 276, 1252, 374}, // 91 keypad Enter
    {24, 332, 76, 374},     // 92 left Ctrl
    {93, 332, 145, 374},    // 93 left Win
    {162, 332, 215, 374},   // 94 left Alt
    {231, 332, 557, 374},   // 95 Space
    {574, 332, 626, 374},   // 96 right Alt
    {643, 332, 695, 374},   // 97 FN
    {712, 332, 764, 374},   // 98 MENU
    {781, 332, 833, 374},   // 99 right Ctrl
    {868, 332, 906, 374},   // 100 LEFT
    {923, 332, 961, 374},   // 101 DOWN
    {978, 332, 1016, 374},  // 102 RIGHT
    {1049, 332, 1142, 374}, // 103 keypad 0
    {1159, 332, 1197, 374}, // 104 keypad Del
    {1091, 23, 1136, 78},   // 105 MouseL
    {1145, 28, 1162, 73},   // 106 MouseM
    {1170, 23, 1214, 78},   // 107 MouseR
}};

// What an ANSI keyboard has in place of the ISO shape: the wide backslash key above a one-row
// Enter, a wide left Shift and no K45.
struct AnsiDifference {
    std::size_t index;
    KeyRect rect;
    KeyFace face;
};
constexpr AnsiDifference kAnsiDifferences[] = {
    {50, {767, 164, 833, 206}, {189, 219}},
    {70, {726, 220, 833, 262}, {191, 224}},
    {74, {24, 276, 131, 318}, {192, 230}},
    {K45_INDEX, {0, 0, 0, 0}, {132, 221}},
};

constexpr std::array<KeyRect, KEYBOARD_KEY_COUNT> ansiRects() {
    std::array<KeyRect, KEYBOARD_KEY_COUNT> rects = kIsoRects;
    for (const AnsiDifference& difference : kAnsiDifferences)
        rects[difference.index] = difference.rect;
    return rects;
}

template <std::size_t N>
constexpr std::array<KeyRect, N> firstRects(const std::array<KeyRect, KEYBOARD_KEY_COUNT>& rects) {
    static_assert(N <= KEYBOARD_KEY_COUNT);
    std::array<KeyRect, N> first{};
    for (std::size_t i = 0; i < N; ++i)
        first[i] = rects[i];
    return first;
}

constexpr KeyFace kDefaultFace{132, 221};

// The keys whose faces are not the default one, on the ISO picture.
struct FaceRow {
    std::size_t index;
    KeyFace face;
};
constexpr FaceRow kIsoFaces[] = {
    {29, {187, 220}},  // Back
    {37, {188, 233}},  // Tab
    {57, {195, 229}},  // keypad +, two rows high
    {91, {195, 229}},  // keypad Enter, two rows high
    {58, {190, 222}},  // Caps
    {70, {209, 235}},  // Enter, two rows high
    {74, {186, 223}},  // left Shift
    {86, {193, 231}},  // right Shift
    {92, {186, 223}},  // left Ctrl
    {93, {186, 223}},  // left Win
    {94, {186, 223}},  // left Alt
    {96, {186, 223}},  // right Alt
    {97, {186, 223}},  // FN
    {98, {186, 223}},  // MENU
    {99, {186, 223}},  // right Ctrl
    {95, {194, 232}},  // Space
    {103, {196, 228}}, // keypad 0, two keys wide
    {105, {215, 225}}, // MouseL
    {106, {216, 226}}, // MouseM
    {107, {217, 227}}, // MouseR
};

} // namespace

constexpr std::array<KeyRect, KEYBOARD_KEY_COUNT> KeyboardKeyRectsIso = kIsoRects;
constexpr std::array<KeyRect, KEYBOARD_KEY_COUNT> KeyboardKeyRectsAnsi = ansiRects();
constexpr std::array<KeyRect, KEYBOARD_ADD_KEY_COUNT> KeyboardAddKeyRectsIso =
    firstRects<KEYBOARD_ADD_KEY_COUNT>(kIsoRects);
constexpr std::array<KeyRect, KEYBOARD_ADD_KEY_COUNT> KeyboardAddKeyRectsAnsi =
    firstRects<KEYBOARD_ADD_KEY_COUNT>(ansiRects());

KeyPictureLayout KeyPictureLayoutFor(LANGID layoutLanguage) {
    return platform::isIsoLayoutLanguage(layoutLanguage) ? KeyPictureLayout::Iso : KeyPictureLayout::Ansi;
}

const std::array<KeyRect, KEYBOARD_KEY_COUNT>& KeyboardKeyRects(KeyPictureLayout layout) {
    return layout == KeyPictureLayout::Iso ? KeyboardKeyRectsIso : KeyboardKeyRectsAnsi;
}

const std::array<KeyRect, KEYBOARD_ADD_KEY_COUNT>& KeyboardAddKeyRects(KeyPictureLayout layout) {
    return layout == KeyPictureLayout::Iso ? KeyboardAddKeyRectsIso : KeyboardAddKeyRectsAnsi;
}

KeyFace KeyFaceOf(std::size_t index, KeyPictureLayout layout) {
    if (index >= KEYBOARD_KEY_COUNT)
        return {};
    if (layout == KeyPictureLayout::Ansi) {
        for (const AnsiDifference& difference : kAnsiDifferences) {
            if (difference.index == index)
                return difference.face;
        }
    }
    for (const FaceRow& row : kIsoFaces) {
        if (row.index == index)
            return row.face;
    }
    return kDefaultFace;
}

bool KeyShownIn(std::size_t index, KeyPictureLayout layout) {
    if (index >= KEYBOARD_KEY_COUNT)
        return false;
    return !(index == K45_INDEX && layout == KeyPictureLayout::Ansi);
}

UINT KeyPicturePng(KeyPictureLayout layout) {
    return layout == KeyPictureLayout::Iso ? PNG_KEY_PICTURE_ISO : PNG_KEY_PICTURE_ANSI;
}

QPoint CentredOverParent(const KeyRect& parentWindow, int width, int height) {
    // Integer division truncates toward zero, as the halves are meant to be rounded.
    const int x = parentWindow.right - parentWindow.Width() / 2 - width / 2;
    const int y = parentWindow.bottom - parentWindow.Height() / 2 - height / 2;
    return {std::max(x, 0), std::max(y, 0)};
}
