/*
 * Checks the pure conversions behind the advanced mouse settings: lift-off codes to menu commands
 * and menu positions, power-save times to steps, wheel lines, pointer speed and double-click time
 * to their controls and back. Each conversion clamps or falls back instead of failing, and the
 * tables below show where each bound lies.
 */
#include "mouse/advanced_values.h"

#include <gtest/gtest.h>

namespace {

TEST(LiftOff, CodesCommandsAndMenuOrder) {
    struct Case {
        DWORD code;
        UINT command;
        std::optional<std::size_t> distance;
    };
    // Codes 3, 4, 1 and 2 take menu positions 0 to 3 in that order; code 0 and any unknown code
    // share 32838 and have no distance.
    const Case cases[] = {
        {0, 32838, std::nullopt},
        {3, 32841, 0},
        {4, 32843, 1},
        {1, 32839, 2},
        {2, 32840, 3},
        {7, 32838, std::nullopt},
        {0xFFFFFFFF, 32838, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(liftOffCommandForCode(c.code), c.command) << c.code;
        EXPECT_EQ(liftOffDistance(c.code), c.distance) << c.code;
    }
    // Each listed command maps to a code and back to itself; 32842 belongs to no code.
    for (UINT command : {32838u, 32841u, 32843u, 32839u, 32840u})
        EXPECT_EQ(liftOffCommandForCode(*liftOffCodeForCommand(command)), command);
    EXPECT_FALSE(liftOffCodeForCommand(32842).has_value());
    // A loaded code that names no distance becomes OFF through the command it shows as.
    EXPECT_EQ(liftOffCodeForCommand(liftOffCommandForCode(7)), 0u);
}

TEST(LiftOff, LabelsOfTheFamilies) {
    // The leading blanks of the caption are part of the expected text.
    EXPECT_STREQ(mouseModelParams(MouseModel::Harvex3389).liftOffLabels[1].caption, "      1.2mm");
    EXPECT_EQ(mouseModelParams(MouseModel::HarvexPro).liftOffLabels[3].picture, 813);
    EXPECT_STREQ(mouseModelParams(MouseModel::Harvex).liftOffLabels[1].menuText, "&1.5 mm");
    EXPECT_EQ(mouseModelParams(MouseModel::Jostrel).liftOffLabels[3].picture, 339);
}

TEST(PowerSave, StepsAndTimes) {
    struct Case {
        DWORD ms;
        int step;
    };
    // The eight step times map exactly to steps 0 to 7, and a time matching none of them, such as
    // 120000, falls to step 7.
    const Case cases[] = {{0, 0},       {60000, 1},   {180000, 2},   {300000, 3}, {600000, 4},
                          {1800000, 5}, {3600000, 6}, {10800000, 7}, {120000, 7}, {0xFFFFFFFF, 7}};
    for (const Case& c : cases)
        EXPECT_EQ(powerSaveStepFromMs(c.ms), c.step) << c.ms;
    // Stepping stops at the ends, 0 and 7, and powerSaveStep clamps its index, so 42 reads step 7
    // and -1 reads step 0.
    EXPECT_EQ(powerSaveStepDown(0), 0);
    EXPECT_EQ(powerSaveStepUp(7), 7);
    EXPECT_EQ(powerSaveStepUp(2), 3);
    EXPECT_EQ(powerSaveStep(6).ms, 3600000u);
    EXPECT_EQ(powerSaveStep(6).unit, PowerSaveUnit::Hours);
    EXPECT_EQ(powerSaveStep(4).amount, 10);
    EXPECT_EQ(powerSaveStep(0).unit, PowerSaveUnit::Off);
    EXPECT_EQ(powerSaveStep(42).ms, 10800000u);
    EXPECT_EQ(powerSaveStep(-1).ms, 0u);
}

TEST(WheelLines, ArrowsAndLabelIncludingAScreenPerNotch) {
    struct Case {
        DWORD lines;
        DWORD down;
        DWORD up;
        const char* text;
    };
    // Down and up move by one line and stop at 1 and 100; a value outside that range, such as 0 or
    // 5000, is not raised or lowered by moving away from it. From WHEEL_PAGESCROLL, down goes to
    // 100, up wraps to 1, and the label reads "page".
    const Case cases[] = {
        {1, 1, 2, "1"},
        {3, 2, 4, "3"},
        {100, 99, 100, "100"},
        {0, 0, 1, "0"},
        {WHEEL_PAGESCROLL, 100, 1, "page"},
        {5000, 100, 5000, "5000"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(wheelLinesDown(c.lines), c.down) << c.lines;
        EXPECT_EQ(wheelLinesUp(c.lines), c.up) << c.lines;
        EXPECT_EQ(wheelLinesText(c.lines), QString::fromLatin1(c.text)) << c.lines;
    }
}

TEST(PointerSpeed, OneToTwentyShownAroundTen) {
    struct Case {
        int speed;
        int down;
        int up;
        int shown;
    };
    // Shown is speed minus 10 and is not clamped (25 shows 15). Down and up stop at 1 and 20, but
    // a value already outside that range is only moved toward it: down from 25 gives 20, down from
    // 0 stays 0.
    const Case cases[] = {{1, 1, 2, -9}, {10, 9, 11, 0}, {20, 19, 20, 10}, {0, 0, 1, -10}, {25, 20, 25, 15}};
    for (const Case& c : cases) {
        EXPECT_EQ(pointerSpeedDown(c.speed), c.down) << c.speed;
        EXPECT_EQ(pointerSpeedUp(c.speed), c.up) << c.speed;
        EXPECT_EQ(pointerSpeedShown(c.speed), c.shown) << c.speed;
    }
}

TEST(DoubleClickTime, TrackbarFromSlowToFast) {
    struct Case {
        UINT ms;
        int position;
    };
    // Position is 900 minus the time, held to 0 through 700: 550 ms gives 350, 1200 ms gives 0 and
    // 100 ms gives 700.
    const Case cases[] = {{900, 0}, {200, 700}, {550, 350}, {1200, 0}, {100, 700}, {0, 700}};
    for (const Case& c : cases)
        EXPECT_EQ(doubleClickTrackbarPosition(c.ms), c.position) << c.ms;
    // The reverse is 900 minus the position with the same bounds, so -20 gives 900 and 9000 gives
    // 200.
    EXPECT_EQ(doubleClickTimeFromTrackbar(0), 900u);
    EXPECT_EQ(doubleClickTimeFromTrackbar(700), 200u);
    EXPECT_EQ(doubleClickTimeFromTrackbar(350), 550u);
    EXPECT_EQ(doubleClickTimeFromTrackbar(-20), 900u);
    EXPECT_EQ(doubleClickTimeFromTrackbar(9000), 200u);
}

} // namespace
