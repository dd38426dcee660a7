#pragma once

#include "platform/win_types.h"

#include <array>
#include <cstddef>
#include <cstdint>

#include <QPoint>
#include <QRect>

// The on-screen keyboard that the key picker and the single-key picker share: where each
// key lies on the picture in its ISO and its ANSI variant, its face images, the picture
// itself and where the dialog stands. Key i is key i of RemapTargetKeys and of the 108-key
// caption tables; the single-key picker shows the first 105.

// Left, top, right, bottom in pixels of the picture (right and bottom exclusive).
struct KeyRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;

    constexpr std::int32_t Width() const { return right - left; }
    constexpr std::int32_t Height() const { return bottom - top; }
    QRect ToQRect() const { return {left, top, Width(), Height()}; }
    constexpr bool operator==(const KeyRect&) const = default;
};

enum class KeyPictureLayout { Iso, Ansi };

// ISO for German, French, Russian and Swedish and for every English but US English; ANSI
// for everything else.
KeyPictureLayout KeyPictureLayoutFor(LANGID layoutLanguage);

inline constexpr std::size_t KEYBOARD_KEY_COUNT = 108;
inline constexpr std::size_t KEYBOARD_ADD_KEY_COUNT = 105;
// The key beside the left Shift, which an ANSI keyboard does not have.
inline constexpr std::size_t K45_INDEX = 75;

extern const std::array<KeyRect, KEYBOARD_KEY_COUNT> KeyboardKeyRectsIso;
extern const std::array<KeyRect, KEYBOARD_KEY_COUNT> KeyboardKeyRectsAnsi;
extern const std::array<KeyRect, KEYBOARD_ADD_KEY_COUNT> KeyboardAddKeyRectsIso;
extern const std::array<KeyRect, KEYBOARD_ADD_KEY_COUNT> KeyboardAddKeyRectsAnsi;

const std::array<KeyRect, KEYBOARD_KEY_COUNT>& KeyboardKeyRects(KeyPictureLayout layout);
const std::array<KeyRect, KEYBOARD_ADD_KEY_COUNT>& KeyboardAddKeyRects(KeyPictureLayout layout);

// The PNG ids of a key's face and of its checked face; {0, 0} for an index outside the
// table.
struct KeyFace {
    UINT face = 0;
    UINT checkedFace = 0;
    constexpr bool operator==(const KeyFace&) const = default;
};
KeyFace KeyFaceOf(std::size_t index, KeyPictureLayout layout);

// Whether the key is on the picture of the layout (K45 is not on the ANSI one).
bool KeyShownIn(std::size_t index, KeyPictureLayout layout);

inline constexpr UINT PNG_KEY_PICTURE_ISO = 208;
inline constexpr UINT PNG_KEY_PICTURE_ANSI = 185;
inline constexpr int KEY_PICTURE_WIDTH = 1277;
inline constexpr int KEY_PICTURE_HEIGHT = 405;
UINT KeyPicturePng(KeyPictureLayout layout);

// OK below the keys, and the small close button in the picture's top right corner.
inline constexpr UINT PNG_KEY_PICTURE_OK = 154;
inline constexpr UINT PNG_KEY_PICTURE_CLOSE = 150;
inline constexpr KeyRect KEY_PICTURE_OK_RECT{607, 380, 607 + 63, 380 + 24};
inline constexpr KeyRect KEY_PICTURE_CANCEL_RECT{1258, 4, 1258 + 14, 4 + 14};

// Where a window of width x height stands centred over its parent's window rectangle
// (right and bottom exclusive): each half rounded toward zero, never left of or above the
// screen's origin.
QPoint CentredOverParent(const KeyRect& parentWindow, int width, int height);
