#pragma once

#include "mouse/mouse_model_params.h"
#include "platform/win_types.h"

#include <array>
#include <cstddef>
#include <optional>

#include <QString>

// The arithmetic of the Advanced page: lift-off distance, power-save time and the desktop's
// wheel lines, pointer speed and double-click time.

// Lift-off distance. The LOD popup lists the model's first to fourth distance with these
// commands; OFF has a command, a caption and a picture but no menu item.
inline constexpr UINT ID_LOD_OFF = 32838;
inline constexpr std::array<UINT, LIFT_OFF_DISTANCE_COUNT> LIFT_OFF_COMMANDS{32841, 32843, 32839, 32840};
inline constexpr std::array<DWORD, LIFT_OFF_DISTANCE_COUNT> LIFT_OFF_CODES{3, 4, 1, 2};
inline constexpr DWORD LIFT_OFF_CODE_OFF = 0;
inline constexpr char LIFT_OFF_CAPTION_OFF[] = "      OFF";
inline constexpr int LIFT_OFF_PICTURE_OFF = 559;

// The distance (0..3, in menu order) of a LiftOffCode, or nullopt for OFF and for a code
// that names no distance.
std::optional<std::size_t> liftOffDistance(DWORD code);
// The command that shows a loaded code: a code that names no distance shows as OFF.
UINT liftOffCommandForCode(DWORD code);
// The code a lift-off command sets, or nullopt for another command.
std::optional<DWORD> liftOffCodeForCommand(UINT command);

// Power-save time: eight steps, the first one off.
enum class PowerSaveUnit { Off, Minutes, Hours };
struct PowerSaveStep {
    DWORD ms;
    int amount; // shown before the unit
    PowerSaveUnit unit;
};
inline constexpr std::array<PowerSaveStep, 8> POWER_SAVE_STEPS{{
    {0, 0, PowerSaveUnit::Off},
    {60000, 1, PowerSaveUnit::Minutes},
    {180000, 3, PowerSaveUnit::Minutes},
    {300000, 5, PowerSaveUnit::Minutes},
    {600000, 10, PowerSaveUnit::Minutes},
    {1800000, 30, PowerSaveUnit::Minutes},
    {3600000, 1, PowerSaveUnit::Hours},
    {10800000, 3, PowerSaveUnit::Hours},
}};
inline constexpr int POWER_SAVE_STEP_MAX = static_cast<int>(POWER_SAVE_STEPS.size()) - 1;
// The step of a stored time; a time not in the table counts as the last step.
int powerSaveStepFromMs(DWORD ms);
int powerSaveStepDown(int step);
int powerSaveStepUp(int step);
// The time of a step; a step outside the table is taken as the nearer end.
const PowerSaveStep& powerSaveStep(int step);

// Wheel scroll lines. WHEEL_PAGESCROLL scrolls one screen per notch.
inline constexpr DWORD WHEEL_PAGESCROLL = 0xFFFFFFFF;
inline constexpr DWORD WHEEL_LINES_MIN = 1;
inline constexpr DWORD WHEEL_LINES_MAX = 100;
// Wheel acceleration on asks the desktop for one line per notch.
inline constexpr DWORD WHEEL_LINES_WITH_ACCELERATION = 1;
// The arrows: one step within 1..100. From a screen per notch "◀" goes to 100 and "▶" to 1;
// a count above 100 steps down to 100.
DWORD wheelLinesDown(DWORD lines);
DWORD wheelLinesUp(DWORD lines);
// The label: "page" for a screen per notch, else the count.
QString wheelLinesText(DWORD lines);

// Pointer speed 1..20, shown as -9..10 (0 for the desktop's default 10).
inline constexpr int POINTER_SPEED_MIN = 1;
inline constexpr int POINTER_SPEED_MAX = 20;
inline constexpr int POINTER_SPEED_DEFAULT = 10;
int pointerSpeedDown(int speed);
int pointerSpeedUp(int speed);
constexpr int pointerSpeedShown(int speed) {
    return speed - POINTER_SPEED_DEFAULT;
}

// Double-click time on its trackbar: position 0 is 900 ms (slow), position 700 is 200 ms.
inline constexpr int DOUBLE_CLICK_TRACKBAR_MAX = 700;
inline constexpr UINT DOUBLE_CLICK_TIME_SLOWEST = 900;
inline constexpr UINT DOUBLE_CLICK_TIME_FASTEST = DOUBLE_CLICK_TIME_SLOWEST - DOUBLE_CLICK_TRACKBAR_MAX;
// A time outside 200..900 ms puts the thumb at the nearer end.
int doubleClickTrackbarPosition(UINT timeMs);
UINT doubleClickTimeFromTrackbar(int position);
