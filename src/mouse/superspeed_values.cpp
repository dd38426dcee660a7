/*
 * Holds the Superspeed page's value arithmetic as free functions that share no state. DPI values
 * are limited to 100..maximum, stepped, rounded from trackbar positions and read from edit text in
 * two ways: a lenient commit and a strict Enter check. Stage numbers become bounded array indices,
 * and a bit mask becomes switches that keep at least one stage on. Polling-rate indices step
 * within 0..9 and are looked up in two parallel tables, with high indices clamped so no lookup
 * passes the tables' end.
 */
#include "mouse/superspeed_values.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

// Indexed by polling index 0..9; each entry is 1000 / (10 - index) rounded, e.g. index 2 gives
// 1000 / 8 = 125.
constexpr std::array<int, POLLING_RATE_INDEX_MAX + 1> kPollingRates{100, 111, 125, 143, 167,
                                                                    200, 250, 333, 500, 1000};
// Parallel to kPollingRates: entry i is the picture shown for polling index i.
constexpr std::array<int, POLLING_RATE_INDEX_MAX + 1> kPollingPictures{514, 487, 448, 488, 489,
                                                                       490, 449, 491, 450, 451};

// Only these six ASCII blanks may lead a committed DPI text; any other character, Unicode spaces
// included, ends the scan with no digits read.
bool isBlank(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') ||
           c == QLatin1Char('\r') || c == QLatin1Char('\v') || c == QLatin1Char('\f');
}

// Only ASCII '0'..'9' count; any other character ends the number in commitDpiText and makes
// checkDpiEntry refuse the text.
bool isDecimalDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

DWORD limitDpi(DWORD value, DWORD maximum) {
    // A maximum below 100 is raised to 100 so std::clamp never gets a low bound above its high
    // bound; with maximum 50 every value becomes 100.
    return std::clamp(value, DPI_MINIMUM, std::max(maximum, DPI_MINIMUM));
}

DWORD dpiStepUp(DWORD value, DWORD maximum) {
    return value < maximum ? value + 1 : value;
}

DWORD dpiStepDown(DWORD value) {
    return value > DPI_MINIMUM ? value - 1 : value;
}

DWORD dpiFromTrackbar(int position, DWORD value, DWORD maximum) {
    // Negative positions count as 0; 64-bit arithmetic keeps (hundreds + 1) * 100 from wrapping
    // for positions near the int limit.
    const std::int64_t p = std::max(position, 0);
    const std::int64_t hundreds = p / DPI_TRACKBAR_STEP;
    // Position 350 over value 300 gives 400, and under value 500 gives 300; an exact hundred above
    // the value still moves up, so position 400 over value 300 gives 500.
    const std::int64_t rounded = static_cast<std::int64_t>(value) < p ? (hundreds + 1) * DPI_TRACKBAR_STEP
                                                                      : hundreds * DPI_TRACKBAR_STEP;
    const std::int64_t top = std::max(maximum, DPI_MINIMUM);
    return static_cast<DWORD>(std::clamp<std::int64_t>(rounded, DPI_MINIMUM, top));
}

DpiCommit commitDpiText(const QString& text, DWORD maximum) {
    qsizetype i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    bool negative = false;
    // Only one sign is taken; "--5" stops at the second sign with no digits, giving 0 and so 100.
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    // Saturates: any number past 32 bits is above every maximum anyway.
    std::uint64_t number = 0;
    for (; i < text.size() && isDecimalDigit(text[i]); ++i)
        number = std::min<std::uint64_t>(number * 10 + static_cast<unsigned>(text[i].unicode() - '0'),
                                         std::numeric_limits<std::uint32_t>::max());

    DpiCommit commit;
    // Only a negative non-zero number becomes the maximum; "-0" falls through and is limited to
    // 100 like 0.
    if (negative && number != 0) {
        commit.value = maximum;
        commit.limited = true;
        return commit;
    }
    const DWORD value = static_cast<DWORD>(number);
    commit.value = limitDpi(value, maximum);
    // Set only when clamping changed the number: "50" gives 100 with limited true, while "300abc"
    // gives 300 with limited false because the number read was in range.
    commit.limited = commit.value != value;
    return commit;
}

DpiEntry checkDpiEntry(const QString& text, DWORD maximum) {
    const QString trimmed = text.trimmed();
    DpiEntry entry;
    // Surrounding blanks are trimmed, but a sign or any inner non-digit makes the text NotANumber;
    // ten digits at most keep toULongLong within range.
    if (trimmed.isEmpty() || trimmed.size() > 10 ||
        !std::all_of(trimmed.begin(), trimmed.end(), isDecimalDigit)) {
        entry.problem = DpiEntryProblem::NotANumber;
        return entry;
    }
    const qulonglong number = trimmed.toULongLong();
    // Ten digits can still pass 32 bits, e.g. 9999999999, which is reported as NotANumber rather
    // than OutOfRange.
    if (number > std::numeric_limits<std::uint32_t>::max()) {
        entry.problem = DpiEntryProblem::NotANumber;
        return entry;
    }
    // The number is stored before the range test, so an OutOfRange entry still carries the value
    // read.
    entry.value = static_cast<DWORD>(number);
    if (entry.value < DPI_MINIMUM || entry.value > maximum)
        entry.problem = DpiEntryProblem::OutOfRange;
    return entry;
}

std::optional<std::size_t> dpiStageIndex(DWORD stage) {
    if (stage < DPI_STAGE_COUNT)
        return static_cast<std::size_t>(stage);
    return std::nullopt;
}

std::size_t dpiStageIndexOrFirst(DWORD stage) {
    return dpiStageIndex(stage).value_or(0);
}

StageSwitches stageSwitchesFromMask(DWORD mask) {
    StageSwitches switches;
    switches.count = 0;
    for (std::size_t stage = 0; stage < DPI_STAGE_COUNT; ++stage) {
        // Bit n of the mask is stage n; bits above the fifth stage are ignored.
        switches.on[stage] = (mask >> stage & 1) != 0;
        if (switches.on[stage])
            ++switches.count;
    }
    // With no stage bit set, index 1 is reported on and counted as the only stage on.
    if (switches.count == 0) {
        switches.count = 1;
        switches.on[1] = true;
    }
    return switches;
}

bool toggleStage(StageSwitches& switches, std::size_t stage, DWORD& mask) {
    if (stage >= DPI_STAGE_COUNT)
        return false;
    const DWORD bit = DWORD{1} << stage;
    if (switches.on[stage]) {
        // A count of 1 marks the last stage on, which stays on, and the mask is left untouched.
        if (switches.count <= 1)
            return false;
        --switches.count;
        switches.on[stage] = false;
        mask &= ~bit;
        return true;
    }
    switches.count = std::min<unsigned>(switches.count + 1, DPI_STAGE_COUNT);
    switches.on[stage] = true;
    mask |= bit;
    return true;
}

DWORD pollingIndexDown(DWORD index) {
    return index > 0 ? index - 1 : index;
}

DWORD pollingIndexUp(DWORD index) {
    return index < POLLING_RATE_INDEX_MAX ? index + 1 : index;
}

int pollingRateHz(DWORD index) {
    // Indices above 9 read entry 9, 1000 Hz.
    return kPollingRates[std::min(index, POLLING_RATE_INDEX_MAX)];
}

int pollingRatePicture(DWORD index) {
    return kPollingPictures[std::min(index, POLLING_RATE_INDEX_MAX)];
}

int statusPollingRateHz(DWORD index) {
    // Index 0 and any index above 9 fall back to entry 0 here, unlike pollingRateHz, which shows
    // 1000 Hz for high indices.
    if (index >= 1 && index <= POLLING_RATE_INDEX_MAX)
        return kPollingRates[index];
    return kPollingRates[0];
}
