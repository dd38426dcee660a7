#pragma once

#include "mouse/mouse_settings.h"

#include <array>
#include <cstddef>
#include <optional>

#include <QString>

// The arithmetic of the Superspeed page: DPI values and their trackbars, the DPI stages and
// the polling rate.

inline constexpr DWORD DPI_MINIMUM = 100;
inline constexpr DWORD DPI_TRACKBAR_STEP = 100;

// value limited to 100..maximum.
DWORD limitDpi(DWORD value, DWORD maximum);
// The step buttons: one up while below the maximum, one down while above 100; at a limit, or
// beyond it, the value stays where the step cannot go.
DWORD dpiStepUp(DWORD value, DWORD maximum);
DWORD dpiStepDown(DWORD value);

// A DPI trackbar moved to position: the value rounds to a multiple of 100, up when the
// position lies above the value it had, else down, and then within 100..maximum.
DWORD dpiFromTrackbar(int position, DWORD value, DWORD maximum);

// What a DPI edit commits: its text read as a decimal number (leading blanks and a sign
// taken, stopping at the first other character, no digits giving 0) taken as unsigned
// 32 bits, then limited to 100..maximum; a negative number becomes the maximum. limited
// says that the edit must show the value instead of its text.
struct DpiCommit {
    DWORD value = DPI_MINIMUM;
    bool limited = false;
};
DpiCommit commitDpiText(const QString& text, DWORD maximum);

// Enter in a DPI edit takes only an unsigned decimal number within 100..maximum.
enum class DpiEntryProblem { None, NotANumber, OutOfRange };
struct DpiEntry {
    DpiEntryProblem problem = DpiEntryProblem::None;
    DWORD value = 0;
};
DpiEntry checkDpiEntry(const QString& text, DWORD maximum);

// A stage number from the mouse or a record as an index 0..4, or nullopt when it names no
// stage (stage values come from the device and must never index past the five stages).
std::optional<std::size_t> dpiStageIndex(DWORD stage);
// The stage whose values a read-only view shows: the stage, or the first one when the
// value names no stage.
std::size_t dpiStageIndexOrFirst(DWORD stage);

// The stage switches as the page keeps them: which stages are on and how many.
struct StageSwitches {
    std::array<bool, DPI_STAGE_COUNT> on{};
    unsigned count = 1;
};
// From a record's mask. A mask without any of the five stage bits shows stage 2 on, with
// the mask itself left as it is.
StageSwitches stageSwitchesFromMask(DWORD mask);
// A click on stage's switch: switches it off unless it is the last one on, or on; mask
// loses or gains the stage's bit. False when nothing changed (also for a stage outside 0..4).
bool toggleStage(StageSwitches& switches, std::size_t stage, DWORD& mask);

// Polling rate: index 0..9 stands for 1000 / (10 - index) Hz, rounded.
inline constexpr DWORD POLLING_RATE_INDEX_MAX = 9;
DWORD pollingIndexDown(DWORD index);
DWORD pollingIndexUp(DWORD index);
// The rate the Superspeed page shows: an index above 9 shows as 9.
int pollingRateHz(DWORD index);
// The PNG id of the Superspeed page's polling-rate picture.
int pollingRatePicture(DWORD index);
// The rate the Status page shows: an index outside 1..9 shows 100 Hz.
int statusPollingRateHz(DWORD index);
