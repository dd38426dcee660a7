/*
 * Maps button function codes to their captions through a table of string ids indexed by code, and
 * builds the Status page's power-save text from the power-save step table.
 */
#include "mouse/button_function_caption.h"

#include "mouse/advanced_values.h"
#include "mouse/button_map_entry.h"
#include "platform/string_table.h"

#include <array>

namespace {

constexpr std::array<UINT, BUTTON_FUNCTION_COUNT> kCaptionStrings{
    138, 120, 123, 124, 125, 126, 127, 129, 130, 244, 248, 131,
    132, 134, 136, 137, 246, 247, 133, 135, 249, 139, 217, 251,
};

constexpr UINT kMinuteString = 242;
constexpr UINT kHourString = 243;

} // namespace

QString GetButtonFunctionCaption(UINT function) {
    if (function >= kCaptionStrings.size())
        return {};
    return platform::loadUiString(kCaptionStrings[function]);
}

// A time missing from the step table is shown as the last step's; e.g. 600000 ms gives step 4 and
// "10" followed by the minute string.
QString statusPowerSaveText(DWORD ms) {
    if (ms == 0)
        return QStringLiteral("OFF");
    const PowerSaveStep& step = powerSaveStep(powerSaveStepFromMs(ms));
    if (step.unit == PowerSaveUnit::Off)
        return QStringLiteral("OFF");
    const UINT unit = step.unit == PowerSaveUnit::Hours ? kHourString : kMinuteString;
    return QString::number(step.amount) + platform::loadUiString(unit);
}
