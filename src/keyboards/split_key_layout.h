#pragma once

#include "keyboards/split_key_table.h"

#include <array>
#include <cstddef>

#include <QRect>

// Where the split keyboard's 91 keys lie on the page's picture and on the picker's, and the
// face each key button wears. The picker's picture is the page's without its left column,
// so a picker key stands 67 pixels further left than the same key on the page.

struct SplitKeyRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    QRect ToQRect() const { return QRect(left, top, right - left, bottom - top); }
    friend bool operator==(const SplitKeyRect&, const SplitKeyRect&) = default;
};

// Page pixels by key index. The ISO table differs in the left Shift and the extra key left
// of Z (a zero rectangle in the ANSI table).
extern const std::array<SplitKeyRect, SPLIT_KEY_COUNT> SplitKeyRectsAnsi;
extern const std::array<SplitKeyRect, SPLIT_KEY_COUNT> SplitKeyRectsIso;

inline constexpr int SPLIT_PAGE_WIDTH = 1200;
inline constexpr int SPLIT_PAGE_HEIGHT = 418;
inline constexpr int SPLIT_PICKER_WIDTH = 1133;
inline constexpr int SPLIT_PICKER_HEIGHT = 454;
inline constexpr int SPLIT_PICKER_SHIFT = 67;

// Pictures (PNG ids) of the page and of the picker, by layout.
inline constexpr UINT PNG_SPLIT_PAGE_ANSI = 131;
inline constexpr UINT PNG_SPLIT_PAGE_ISO = 180;
inline constexpr UINT PNG_SPLIT_PICKER_ISO = 182;
inline constexpr UINT PNG_SPLIT_PICKER_ANSI = 183;

// The FN key's latched face on the page, shown while the Fn view is on.
inline constexpr UINT PNG_SPLIT_FN_LATCHED = 171;

// One key button's place: where, with which face, and whether it is shown at all.
struct SplitKeyPlace {
    SplitKeyRect rect;
    UINT face = 0;
    bool shown = false;
};

// On the page: the layout's rectangle and face; in the ISO layout the backslash key, Enter
// and left Shift take their ISO places and faces, and only the ISO layout shows key 64.
SplitKeyPlace SplitPageKeyPlace(std::size_t keyIndex, int layoutCode);
// In the picker: the page's place moved left by SPLIT_PICKER_SHIFT.
SplitKeyPlace SplitPickerKeyPlace(std::size_t keyIndex, int layoutCode);
