/*
 * Connects the Color page's fifteen colour slots to MouseSettings fields: storing writes one
 * slot's field, loading fills only the logo, spark and stage slots, and a logo level sets every
 * level at once.
 */
#include "mouse/color_slots.h"

namespace {

constexpr std::array<COLORREF, COLOR_SLOT_COUNT> kDefaults{
    42,       84,       126,      168,      210,      255,      0x0000FF, 0x00FFFF,
    0x00FF00, 0xFFFF00, 0x00FFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFF00FF,
};

} // namespace

const std::array<COLORREF, COLOR_SLOT_COUNT>& defaultSlotColors() {
    return kDefaults;
}

int colorSlotOrZero(int slot) {
    return slot >= 1 && slot < static_cast<int>(COLOR_SLOT_COUNT) ? slot : 0;
}

void storeSlotColor(MouseSettings& edited, int slot, COLORREF colour) {
    const int at = colorSlotOrZero(slot);
    // Slots 0 to 5 go to LogoColors, and 8 and 9 match no branch and are dropped; an out-of-range
    // slot, e.g. 15, writes LogoColors[0].
    if (at < static_cast<int>(LOGO_LEVELS.size()))
        edited.LogoColors[static_cast<std::size_t>(at)] = colour;
    else if (at == COLOR_SLOT_LOGO)
        edited.LogoColor = colour;
    else if (at == COLOR_SLOT_SPARK)
        edited.SparkColor = colour;
    else if (at >= COLOR_SLOT_FIRST_STAGE)
        edited.StageColor[static_cast<std::size_t>(at - COLOR_SLOT_FIRST_STAGE)] = colour;
}

void applyLogoLevel(MouseSettings& edited, int level) {
    const auto at = static_cast<std::size_t>(level);
    // A negative level becomes a huge size_t and is ignored here too.
    if (at >= LOGO_LEVELS.size())
        return;
    edited.LogoColor = LOGO_LEVELS[at];
    std::copy(LOGO_LEVELS.begin(), LOGO_LEVELS.end(), edited.LogoColors.begin());
    // Mode 4 is the same mode toggledLogoMode gives for off.
    edited.LogoMode = 4;
}

void loadSlotColors(std::array<COLORREF, COLOR_SLOT_COUNT>& colours, const MouseSettings& loaded) {
    colours[COLOR_SLOT_LOGO] = loaded.LogoColor;
    colours[COLOR_SLOT_SPARK] = loaded.SparkColor;
    for (std::size_t i = 0; i < loaded.StageColor.size(); ++i)
        colours[COLOR_SLOT_FIRST_STAGE + i] = loaded.StageColor[i];
}

DWORD toggledLogoMode(DWORD mode) {
    return mode == 0 ? 4 : 0;
}
