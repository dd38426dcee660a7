/*
 * Maps mouse advanced-setting values to and from their table positions and steps. Lift-off codes
 * and menu commands are two parallel tables sharing one index. Power-save steps index a table of
 * millisecond values. The wheel, pointer-speed and double-click helpers step or convert values
 * within fixed bounds.
 */
#include "mouse/advanced_values.h"

#include <algorithm>
#include <cstdint>

std::optional<std::size_t> liftOffDistance(DWORD code) {
    // The index of the first matching code is the distance; an unknown code gives nullopt.
    for (std::size_t distance = 0; distance < LIFT_OFF_CODES.size(); ++distance) {
        if (LIFT_OFF_CODES[distance] == code)
            return distance;
    }
    return std::nullopt;
}

UINT liftOffCommandForCode(DWORD code) {
    const auto distance = liftOffDistance(code);
    // Any code not in the table shows as the off command.
    return distance ? LIFT_OFF_COMMANDS[*distance] : ID_LOD_OFF;
}

std::optional<DWORD> liftOffCodeForCommand(UINT command) {
    // Off is checked first, so it maps to LIFT_OFF_CODE_OFF even though it is absent from the
    // command table.
    if (command == ID_LOD_OFF)
        return LIFT_OFF_CODE_OFF;
    for (std::size_t distance = 0; distance < LIFT_OFF_COMMANDS.size(); ++distance) {
        if (LIFT_OFF_COMMANDS[distance] == command)
            return LIFT_OFF_CODES[distance];
    }
    return std::nullopt;
}

int powerSaveStepFromMs(DWORD ms) {
    // Only steps 0 to POWER_SAVE_STEP_MAX - 1 are compared. An unmatched value gives
    // POWER_SAVE_STEP_MAX.
    for (int step = 0; step < POWER_SAVE_STEP_MAX; ++step) {
        if (POWER_SAVE_STEPS[static_cast<std::size_t>(step)].ms == ms)
            return step;
    }
    return POWER_SAVE_STEP_MAX;
}

int powerSaveStepDown(int step) {
    return std::clamp(step - 1, 0, POWER_SAVE_STEP_MAX);
}

int powerSaveStepUp(int step) {
    return std::clamp(step + 1, 0, POWER_SAVE_STEP_MAX);
}

const PowerSaveStep& powerSaveStep(int step) {
    // An out-of-range step is clamped to a valid index before the table is read.
    return POWER_SAVE_STEPS[static_cast<std::size_t>(std::clamp(step, 0, POWER_SAVE_STEP_MAX))];
}

DWORD wheelLinesDown(DWORD lines) {
    // Windows' WHEEL_PAGESCROLL lies above the line maximum, so stepping down from page scroll
    // lands on WHEEL_LINES_MAX.
    if (lines > WHEEL_LINES_MAX)
        return WHEEL_LINES_MAX;
    return lines > WHEEL_LINES_MIN ? lines - 1 : lines;
}

DWORD wheelLinesUp(DWORD lines) {
    // Stepping up from page scroll wraps round to the fewest lines.
    if (lines == WHEEL_PAGESCROLL)
        return WHEEL_LINES_MIN;
    return lines < WHEEL_LINES_MAX ? lines + 1 : lines;
}

QString wheelLinesText(DWORD lines) {
    if (lines == WHEEL_PAGESCROLL)
        return QStringLiteral("page");
    return QString::number(lines);
}

int pointerSpeedDown(int speed) {
    if (speed > POINTER_SPEED_MAX)
        return POINTER_SPEED_MAX;
    return speed > POINTER_SPEED_MIN ? speed - 1 : speed;
}

int pointerSpeedUp(int speed) {
    if (speed < POINTER_SPEED_MIN)
        return POINTER_SPEED_MIN;
    return speed < POINTER_SPEED_MAX ? speed + 1 : speed;
}

int doubleClickTrackbarPosition(UINT timeMs) {
    // Computed in 64 bits so that a time slower than the slowest gives a negative value, which is
    // clamped to 0. A time equal to the slowest gives 0, and each millisecond faster moves the
    // position one step right.
    const std::int64_t position = static_cast<std::int64_t>(DOUBLE_CLICK_TIME_SLOWEST) - timeMs;
    return static_cast<int>(std::clamp<std::int64_t>(position, 0, DOUBLE_CLICK_TRACKBAR_MAX));
}

UINT doubleClickTimeFromTrackbar(int position) {
    // The inverse of doubleClickTrackbarPosition; the position is clamped first.
    return DOUBLE_CLICK_TIME_SLOWEST - static_cast<UINT>(std::clamp(position, 0, DOUBLE_CLICK_TRACKBAR_MAX));
}
