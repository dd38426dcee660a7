#pragma once

#include "mouse/mouse_settings.h"

#include <array>
#include <cstddef>

// The colour slots of the mouse Color pages and the record fields behind them. Slots 0 to 5
// are the logo levels, 6 the logo colour, 7 the spark colour, 8 and 9 the left and right zones
// (kept by the page only), 10 to 14 the five DPI stages.

inline constexpr std::size_t COLOR_SLOT_COUNT = 15;
inline constexpr int COLOR_SLOT_LOGO = 6;
inline constexpr int COLOR_SLOT_SPARK = 7;
inline constexpr int COLOR_SLOT_LEFT = 8;
inline constexpr int COLOR_SLOT_RIGHT = 9;
inline constexpr int COLOR_SLOT_FIRST_STAGE = 10;

inline constexpr std::array<DWORD, 6> LOGO_LEVELS{42, 84, 126, 168, 210, 255};

// The page's colours before anything is loaded, by slot.
const std::array<COLORREF, COLOR_SLOT_COUNT>& defaultSlotColors();

// A slot outside 1 to 14 counts as slot 0.
int colorSlotOrZero(int slot);

// The colour goes into the slot's record field; the page-only slots have none.
void storeSlotColor(MouseSettings& edited, int slot, COLORREF colour);

// A logo level swatch (0 to 5): the logo takes that level, always on, with the six levels.
void applyLogoLevel(MouseSettings& edited, int level);

// The slots a refresh takes from the loaded record: 6, 7 and the stages.
void loadSlotColors(std::array<COLORREF, COLOR_SLOT_COUNT>& colours, const MouseSettings& loaded);

// The Logo On button: off becomes always, anything else off.
DWORD toggledLogoMode(DWORD mode);
