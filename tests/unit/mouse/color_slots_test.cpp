/*
 * Checks how colour slots map onto MouseSettings: storing a colour by slot number, turning the
 * logo level into six graded logo colours, and loading a slot array from read settings. Slots 0 to
 * 5 are the logo levels, 6 the logo, 7 the spark and 10 to 14 the stages, while the left and right
 * slots live only on the page.
 */
#include "mouse/color_slots.h"

#include <functional>

#include <gtest/gtest.h>

namespace {

TEST(ColorSlots, EachSlotWritesItsFieldAndThePageOnlySlotsNone) {
    const MouseSettings before;
    struct Case {
        int slot;
        std::function<DWORD(const MouseSettings&)> field;
    };
    // A slot number below 0 or above 14 is written as slot 0.
    const Case cases[] = {
        {0, [](const MouseSettings& r) { return r.LogoColors[0]; }},
        {5, [](const MouseSettings& r) { return r.LogoColors[5]; }},
        {6, [](const MouseSettings& r) { return r.LogoColor; }},
        {7, [](const MouseSettings& r) { return r.SparkColor; }},
        {10, [](const MouseSettings& r) { return r.StageColor[0]; }},
        {14, [](const MouseSettings& r) { return r.StageColor[4]; }},
        {-3, [](const MouseSettings& r) { return r.LogoColors[0]; }}, // out of range counts as 0
        {15, [](const MouseSettings& r) { return r.LogoColors[0]; }},
    };
    for (const Case& each : cases) {
        MouseSettings edited;
        storeSlotColor(edited, each.slot, 0xABCDEF);
        EXPECT_EQ(each.field(edited), 0xABCDEFu) << each.slot;
    }
    // The left and right slots have no settings field, so storing to them leaves the settings
    // equal to a default-built one.
    for (int pageOnly : {COLOR_SLOT_LEFT, COLOR_SLOT_RIGHT}) {
        MouseSettings edited;
        storeSlotColor(edited, pageOnly, 0xABCDEF);
        EXPECT_EQ(edited, before) << pageOnly;
    }
}

TEST(ColorSlots, ALogoLevelTurnsTheLogoAlwaysOnWithTheSixLevels) {
    MouseSettings edited;
    edited.LogoColors = {1, 2, 3, 4, 5, 6};
    // Level 2 picks the third of the graded values 42, 84, 126, 168, 210, 255, which replace the
    // six old levels, and sets mode 4.
    applyLogoLevel(edited, 2);
    EXPECT_EQ(edited.LogoColor, 126u);
    EXPECT_EQ(edited.LogoMode, 4u);
    EXPECT_EQ(edited.LogoColors, (std::array<DWORD, 6>{42, 84, 126, 168, 210, 255}));
}

TEST(ColorSlots, ARefreshTakesLogoSparkAndStagesAndKeepsTheRest) {
    std::array<COLORREF, COLOR_SLOT_COUNT> colours = defaultSlotColors();
    MouseSettings loaded;
    loaded.LogoColor = 1;
    loaded.SparkColor = 2;
    loaded.StageColor = {3, 4, 5, 6, 7};
    // Slots 0 to 5, 8 and 9 keep the defaults, while slot 6 takes the logo colour, slot 7 the
    // spark colour and slots 10 to 14 the stage colours.
    loadSlotColors(colours, loaded);
    const std::array<COLORREF, COLOR_SLOT_COUNT> expected{42,       84,       126, 168, 210, 255, 1, 2,
                                                          0x00FF00, 0xFFFF00, 3,   4,   5,   6,   7};
    EXPECT_EQ(colours, expected);
    // The toggle turns mode 0 into 4 and mode 2 into 0.
    EXPECT_EQ(toggledLogoMode(0), 4u);
    EXPECT_EQ(toggledLogoMode(2), 0u);
}

} // namespace
