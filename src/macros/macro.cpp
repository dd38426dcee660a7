/*
 * Packs and unpacks a PC macro's repeat setting, which holds mode flags in the low 16 bits and the
 * count in the high 16. It also creates new macros, sums their plain delays, and scales screen
 * coordinates to the 0..65536 absolute range.
 */
#include "macros/macro.h"

#include <algorithm>
#include <cmath>
#include <limits>

MacroRepeatMode macroRepeatMode(std::int32_t repeat) {
    // Until-stopped wins when both mode bits are set.
    if ((repeat & MACRO_REPEAT_UNTIL_STOPPED) != 0)
        return MacroRepeatMode::UntilStopped;
    if ((repeat & MACRO_REPEAT_WHILE_HELD) != 0)
        return MacroRepeatMode::WhileHeld;
    return MacroRepeatMode::Fixed;
}

int macroRepeatCount(std::int32_t repeat) {
    // An unsigned shift, so the count reads 0..65535 even when the top bit is set.
    return static_cast<int>(static_cast<std::uint32_t>(repeat) >> 16);
}

std::int32_t makeMacroRepeat(MacroRepeatMode mode, long long count, int minCount) {
    // The count is forced into minCount..MACRO_REPEAT_COUNT_MAX before it is shifted into the high
    // half.
    const long long limited = std::clamp<long long>(count, minCount, MACRO_REPEAT_COUNT_MAX);
    std::int32_t low = MACRO_REPEAT_FIXED;
    if (mode == MacroRepeatMode::UntilStopped)
        low = MACRO_REPEAT_UNTIL_STOPPED;
    else if (mode == MacroRepeatMode::WhileHeld)
        low = MACRO_REPEAT_WHILE_HELD;
    // MACRO_REPEAT_MARK is set in every packed value alongside the mode bits.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(limited) << 16 |
                                     static_cast<std::uint32_t>(low | MACRO_REPEAT_MARK));
}

CMacro CMacro::New(const QString& name) {
    CMacro macro;
    macro.name = name;
    macro.options = NEW_MACRO_OPTIONS;
    macro.repeat = NEW_MACRO_REPEAT;
    // A new macro starts with one start event.
    macro.events.push_back(MacroEvent::start());
    return macro;
}

std::int64_t CMacro::GetTotalDelay() const {
    std::int64_t total = 0;
    for (const MacroEvent& event : events) {
        // Only delay events whose p2 is MACRO_DELAY_PLAIN count toward the total.
        if (event.type == MACRO_EVENT_DELAY && event.p2 == MACRO_DELAY_PLAIN)
            total += event.p1;
    }
    return total;
}

namespace {

std::int32_t toAbsolute(std::int32_t value, int size) {
    // Adds half away from zero, then scales and truncates. For example, 960 on a width of 1920
    // gives 960.5 x 65536 / 1920 = 32785.07, which becomes 32785.
    const double scaled = (value > 0 ? value + 0.5 : value - 0.5) * 65536.0 / size;
    // Clamped to the int32 range before the cast, so a small size cannot make the cast overflow.
    const double limited = std::clamp(std::trunc(scaled), double{std::numeric_limits<std::int32_t>::min()},
                                      double{std::numeric_limits<std::int32_t>::max()});
    return static_cast<std::int32_t>(limited);
}

} // namespace

void NormalizeToAbsolute(std::int32_t& x, std::int32_t& y, int screenWidth, int screenHeight) {
    // A zero or negative screen size uses the fallback size.
    x = toAbsolute(x, screenWidth > 0 ? screenWidth : MACRO_FALLBACK_SCREEN_WIDTH);
    y = toAbsolute(y, screenHeight > 0 ? screenHeight : MACRO_FALLBACK_SCREEN_HEIGHT);
}
