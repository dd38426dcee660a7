#pragma once

#include "keyboards/full_key_positions.h"
#include "keyentry/key_picture_layout.h"

#include <array>
#include <cstddef>

// Where the Zephyk and Marrowin pages draw their 111 key tiles and which face each tile
// wears. The two pages share the ISO picture; their ANSI pictures differ in the backslash,
// Enter and left Shift keys.

enum class FullPageModel { Zephyk, Marrowin };

inline constexpr UINT PNG_FULL_PAGE_ISO = 295;
inline constexpr UINT PNG_FULL_PAGE_ANSI = 353;
inline constexpr int FULL_PAGE_WIDTH = 1570;
inline constexpr int FULL_PAGE_HEIGHT = 530;

UINT FullPagePicturePng(KeyPictureLayout layout);

using FullKeyRects = std::array<KeyRect, FULL_KEY_COUNT>;

// The tiles' rectangles in client pixels; the extra ISO key (80) is empty on ANSI.
const FullKeyRects& FullPageKeyRects(FullPageModel model, KeyPictureLayout layout);

// The PNG a tile shows, both as its face and as its toggled face.
UINT FullPageKeyFace(FullPageModel model, KeyPictureLayout layout, std::size_t keyIndex);

// Whether the tile is on the page: the Fn tile never (the Fn toggle stands in its place),
// the extra ISO key only on ISO.
bool FullPageKeyShown(KeyPictureLayout layout, std::size_t keyIndex);
