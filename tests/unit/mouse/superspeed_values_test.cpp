/*
 * Checks the pure helpers behind the mouse settings page. They turn a trackbar position into a
 * DPI, take single DPI steps and clamp values, and parse typed DPI text on commit or on Enter.
 * They also map the stage numbers and stage masks the mouse reports to bounded indexes and
 * switches, and turn polling-rate indexes into rates. Most tests run a table of cases through one
 * helper and print the case's note or input when an expectation fails. The stage-toggling tests
 * carry one mask and its StageSwitches through successive toggleStage calls, so the order of those
 * calls matters.
 */
#include "mouse/superspeed_values.h"

#include <cmath>

#include <gtest/gtest.h>

namespace {

// One trackbar move: the current DPI, the position the trackbar reports, the mouse's maximum, and
// the DPI the helper should settle on.
struct TrackbarCase {
    DWORD value;
    int position;
    DWORD maximum;
    DWORD expected;
    // Printed with a failing expectation so the row can be found.
    const char* why;
};

// A position above the value goes to the next hundred strictly above it, and a position below goes
// down to its hundred; the result is clamped to 100..maximum. For example, value 800 at position
// 1234 gives 1300, value 2000 at 1234 gives 1200, and 800 at 1000 gives 1100. A position at the
// maximum gives the maximum itself.
TEST(DpiTrackbar, RoundsToHundredsInTheDirectionOfTheMove) {
    const TrackbarCase cases[] = {
        {800, 801, 16000, 900, "arrow right"},
        {800, 799, 16000, 700, "arrow left"},
        {850, 851, 16000, 900, "arrow right from between hundreds"},
        {850, 849, 16000, 800, "arrow left from between hundreds"},
        {900, 900, 16000, 900, "second pass finds the value"},
        {800, 1234, 16000, 1300, "click above the value"},
        {2000, 1234, 16000, 1200, "click below the value"},
        {800, 1000, 7200, 1100, "up to a hundred gives the next one"},
        {800, 950, 7200, 1000, "up"},
        {1000, 950, 7200, 900, "down"},
        {7150, 7200, 7200, 7200, "never above the maximum"},
        {800, 16000, 16000, 16000, "End key, never 100 more"},
        {800, 12000, 12000, 12000, "End key on the HarvexPro"},
        {800, 100, 16000, 100, "Home key"},
        {800, 40, 16000, 100, "never below 100"},
        {800, -5, 16000, 100, "a position below the range"},
        {20000, 16000, 16000, 16000, "a value above the range"},
    };
    // The helper takes position, value, maximum, which is not the struct's field order.
    for (const TrackbarCase& c : cases)
        EXPECT_EQ(dpiFromTrackbar(c.position, c.value, c.maximum), c.expected) << c.why;
}

// A step moves exactly one DPI. Up stops at the maximum passed (7200) and down stops at 100. A
// value already above the maximum (9000) is left where it is by a step up but still goes down by
// one.
TEST(DpiSteps, OneStepWithinTheLimits) {
    struct Case {
        DWORD value;
        DWORD up;
        DWORD down;
    };
    const Case cases[] = {
        {100, 101, 100},    {101, 102, 100},    {800, 801, 799},
        {7199, 7200, 7198}, {7200, 7200, 7199}, {9000, 9000, 8999},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dpiStepUp(c.value, 7200), c.up) << c.value;
        EXPECT_EQ(dpiStepDown(c.value), c.down) << c.value;
    }
    // Zero stays zero on a step down rather than rising to 100; limitDpi is what pulls it into
    // range.
    EXPECT_EQ(dpiStepDown(0), 0u);
    EXPECT_EQ(limitDpi(0, 7200), 100u);
    // The largest DWORD clamps to the maximum without wrapping.
    EXPECT_EQ(limitDpi(0xFFFFFFFF, 7200), 7200u);
}

// commitDpiText never rejects text. It reads a leading number after spaces and a plus sign,
// ignores trailing characters, and clamps the number into 100..maximum. It sets limited whenever
// the number was missing or outside the range. Text with no number becomes 100. "-5" and numbers
// too large for a DWORD become the maximum, while "-0" becomes 100.
TEST(DpiEditCommit, TextBecomesAValueWithinTheRange) {
    struct Case {
        const char* text;
        DWORD value;
        bool limited;
    };
    const Case cases[] = {
        {"5000", 5000, false},   {"100", 100, false},         {"16000", 16000, false},
        {"  +250x", 250, false}, {"abc", 100, true},          {"", 100, true},
        {"50", 100, true},       {"16001", 16000, true},      {"-5", 16000, true},
        {"-0", 100, true},       {"4294967296", 16000, true}, {"99999999999999999999999", 16000, true},
    };
    for (const Case& c : cases) {
        // Latin-1 is enough because every case text is ASCII.
        const DpiCommit commit = commitDpiText(QString::fromLatin1(c.text), 16000);
        EXPECT_EQ(commit.value, c.value) << '"' << c.text << '"';
        EXPECT_EQ(commit.limited, c.limited) << '"' << c.text << '"';
    }
}

// checkDpiEntry is stricter than the commit. Surrounding spaces pass, but a sign, trailing
// letters, empty text, or a number beyond DWORD range report NotANumber. A plain number outside
// 100..maximum (here 12000), including 0, reports OutOfRange.
TEST(DpiEditEnter, OnlyAnUnsignedNumberWithinTheRange) {
    struct Case {
        const char* text;
        DpiEntryProblem problem;
    };
    const Case cases[] = {
        {"5000", DpiEntryProblem::None},      {" 12000 ", DpiEntryProblem::None},
        {"50", DpiEntryProblem::OutOfRange},  {"12001", DpiEntryProblem::OutOfRange},
        {"0", DpiEntryProblem::OutOfRange},   {"abc", DpiEntryProblem::NotANumber},
        {"", DpiEntryProblem::NotANumber},    {"-5", DpiEntryProblem::NotANumber},
        {"12a", DpiEntryProblem::NotANumber}, {"4294967296", DpiEntryProblem::NotANumber},
    };
    for (const Case& c : cases)
        EXPECT_EQ(checkDpiEntry(QString::fromLatin1(c.text), 12000).problem, c.problem)
            << '"' << c.text << '"';
    // The parsed value is checked only for an accepted entry.
    EXPECT_EQ(checkDpiEntry(QStringLiteral("5000"), 12000).value, 5000u);
}

// Stage numbers 0 to 4 index the five stages. Any number from 5 up, including the largest DWORD,
// gives no index from dpiStageIndex and stage 0 from dpiStageIndexOrFirst.
TEST(DpiStages, ValuesFromTheMouseNeverIndexPastTheStages) {
    for (DWORD stage = 0; stage < 5; ++stage) {
        EXPECT_EQ(dpiStageIndex(stage), stage);
        EXPECT_EQ(dpiStageIndexOrFirst(stage), stage);
    }
    for (DWORD stage : {5u, 19u, 20u, 0xFFFFFFFFu}) {
        EXPECT_FALSE(dpiStageIndex(stage).has_value()) << stage;
        EXPECT_EQ(dpiStageIndexOrFirst(stage), 0u) << stage;
    }
}

// Only the low five bits of the mask count, with bit n turning stage n on. A mask with none of
// those bits set, such as 0 or 0xFFFFFFE0, shows index 1 alone with a count of 1.
TEST(DpiStages, SwitchesFromTheMask) {
    struct Case {
        DWORD mask;
        std::array<bool, 5> on;
        unsigned count;
    };
    const Case cases[] = {
        {31, {true, true, true, true, true}, 5},       {21, {true, false, true, false, true}, 3},
        {0, {false, true, false, false, false}, 1},    {0xFFFFFFE0, {false, true, false, false, false}, 1},
        {0x10, {false, false, false, false, true}, 1},
    };
    for (const Case& c : cases) {
        const StageSwitches switches = stageSwitchesFromMask(c.mask);
        EXPECT_EQ(switches.on, c.on) << c.mask;
        EXPECT_EQ(switches.count, c.count) << c.mask;
    }
}

// toggleStage changes the switches and the mask together and returns whether anything changed.
// Switching off the only stage that is on is refused, and the mask is left alone.
TEST(DpiStages, TheLastStageOnStaysOn) {
    DWORD mask = 0x08;
    StageSwitches switches = stageSwitchesFromMask(mask);
    EXPECT_FALSE(toggleStage(switches, 3, mask));
    EXPECT_EQ(mask, 0x08u);

    // Turning stage 0 on sets bit 0, so 0x08 becomes 0x09 with two stages on; stage 3 may then go
    // off, leaving 0x01.
    EXPECT_TRUE(toggleStage(switches, 0, mask));
    EXPECT_EQ(mask, 0x09u);
    EXPECT_EQ(switches.count, 2u);
    EXPECT_TRUE(toggleStage(switches, 3, mask));
    EXPECT_EQ(mask, 0x01u);
    EXPECT_EQ(switches.count, 1u);
    EXPECT_FALSE(switches.on[3]);

    // An index past the five stages is refused without touching the mask.
    EXPECT_FALSE(toggleStage(switches, 5, mask));
    EXPECT_EQ(mask, 0x01u);
}

// With an empty mask, the shown stage (index 1) counts as the one on, so turning it off is
// refused. Turning stage 4 on writes only its own bit, 0x10, yet the count becomes 2.
TEST(DpiStages, AnEmptyMaskShowsStageTwoWithoutChangingTheMask) {
    DWORD mask = 0;
    StageSwitches switches = stageSwitchesFromMask(mask);
    EXPECT_FALSE(toggleStage(switches, 1, mask));
    EXPECT_EQ(mask, 0u);
    EXPECT_TRUE(toggleStage(switches, 4, mask));
    EXPECT_EQ(mask, 0x10u);
    EXPECT_EQ(switches.count, 2u);
}

// Index i gives 1000/(10-i) Hz, rounded, so 0 gives 100, 5 gives 200 and 9 gives 1000. For indexes
// 0 to 9 the status rate matches the rate. Past 9 the helpers part: the rate stays 1000, the
// status rate falls back to 100, and the picture stays at index 9's.
TEST(PollingRate, IndexToRateAndSteps) {
    const int pictures[] = {514, 487, 448, 488, 489, 490, 449, 491, 450, 451};
    for (DWORD index = 0; index <= 9; ++index) {
        // The rate is computed in double and rounded; for example, index 7 gives 1000/3 = 333.3,
        // so 333.
        const int rate = static_cast<int>(std::lround(1000.0 / (10 - index)));
        EXPECT_EQ(pollingRateHz(index), rate) << index;
        EXPECT_EQ(pollingRatePicture(index), pictures[index]) << index;
        EXPECT_EQ(statusPollingRateHz(index), index == 0 ? 100 : rate) << index;
    }
    EXPECT_EQ(pollingRateHz(10), 1000);
    EXPECT_EQ(pollingRatePicture(0xFFFFFFFF), 451);
    EXPECT_EQ(statusPollingRateHz(10), 100);

    // Up stops at 9 and down stops at 0. An index already past 9, such as 12, is left by Up but
    // taken one lower by Down, to 11.
    EXPECT_EQ(pollingIndexDown(0), 0u);
    EXPECT_EQ(pollingIndexUp(9), 9u);
    EXPECT_EQ(pollingIndexUp(8), 9u);
    EXPECT_EQ(pollingIndexUp(12), 12u);
    EXPECT_EQ(pollingIndexDown(12), 11u);
}

} // namespace
