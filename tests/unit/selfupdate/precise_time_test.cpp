/*
 * Checks the conversion between calendar fields and a signed 64-bit tick count, and the time and
 * span types built on it. FieldsToTicks and TicksToFields run as a pair: a date goes to ticks and
 * back, and every field, the day of year and the day of week must match. Other cases pin the tick
 * unit and its rounding, refusal of out-of-range input, days at or below zero, the span text and
 * how Null and Invalid statuses spread.
 */
#include "controls/precise_time.h"

#include <limits>

#include <gtest/gtest.h>

namespace {

// Fills only the input fields; dayOfWeek and dayOfYear are left for TicksToFields to compute, so
// they are compared only on the way back.
PreciseTimeFields date(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                       int millisecond = 0, int microsecond = 0, int nanosecond = 0) {
    PreciseTimeFields fields;
    fields.year = year;
    fields.month = month;
    fields.day = day;
    fields.hour = hour;
    fields.minute = minute;
    fields.second = second;
    fields.millisecond = millisecond;
    fields.microsecond = microsecond;
    fields.nanosecond = nanosecond;
    return fields;
}

// Tick 0 is the first day of 1601, a Monday, and dayOfWeek 2 there means Sunday counts as 1.
TEST(PreciseTime, OriginIsTickZeroAndAMonday) {
    std::int64_t ticks = -1;
    ASSERT_TRUE(FieldsToTicks(date(1601, 1, 1), &ticks));
    EXPECT_EQ(ticks, 0);

    PreciseTimeFields back;
    ASSERT_TRUE(TicksToFields(&ticks, &back));
    EXPECT_EQ(back.year, 1601);
    EXPECT_EQ(back.month, 1);
    EXPECT_EQ(back.day, 1);
    EXPECT_EQ(back.dayOfWeek, 2);
    EXPECT_EQ(back.dayOfYear, 1);
}

TEST(PreciseTime, DatesSurviveARoundTrip) {
    struct Case {
        PreciseTimeFields fields;
        int dayOfYear;
        int dayOfWeek;
    };
    // Gregorian leap rule: 2000 and 1604 have a 29 February, so 1 March 2000 is day 61, while 1900
    // and 2100 do not, so 1 March is day 60.
    const Case cases[] = {
        {date(2000, 2, 29, 23, 59, 58, 999, 123, 400), 60, 3}, // 2000 is a leap year
        {date(1900, 3, 1, 12), 60, 5},                         // 1900 is not
        {date(1900, 2, 28), 59, 4},
        {date(2000, 3, 1), 61, 4},
        {date(2000, 12, 31, 1, 2, 3, 4, 5, 600), 366, 1},
        {date(2024, 1, 1), 1, 2},
        {date(1601, 12, 31), 365, 2},
        {date(1604, 2, 29), 60, 1},
        {date(2100, 3, 1), 60, 2},
    };
    for (const Case& c : cases) {
        std::int64_t ticks = 0;
        ASSERT_TRUE(FieldsToTicks(c.fields, &ticks));
        PreciseTimeFields back;
        ASSERT_TRUE(TicksToFields(&ticks, &back));
        const auto& f = c.fields;
        EXPECT_EQ(back.year, f.year);
        EXPECT_EQ(back.month, f.month) << f.year << '-' << f.month << '-' << f.day;
        EXPECT_EQ(back.day, f.day) << f.year << '-' << f.month << '-' << f.day;
        EXPECT_EQ(back.hour, f.hour);
        EXPECT_EQ(back.minute, f.minute);
        EXPECT_EQ(back.second, f.second);
        EXPECT_EQ(back.millisecond, f.millisecond);
        EXPECT_EQ(back.microsecond, f.microsecond);
        EXPECT_EQ(back.nanosecond, f.nanosecond);
        EXPECT_EQ(back.dayOfYear, c.dayOfYear) << f.year << '-' << f.month << '-' << f.day;
        EXPECT_EQ(back.dayOfWeek, c.dayOfWeek) << f.year << '-' << f.month << '-' << f.day;
    }
}

TEST(PreciseTime, NanosecondsRoundAndPartsCarry) {
    struct Case {
        PreciseTimeFields fields;
        std::int64_t ticks;
    };
    // A tick is 100 ns and nanoseconds round half up: 149 ns gives 1 tick, 150 gives 2, and
    // 1,000,000 ns is 10,000 ticks. Fields past their usual range carry, so second 61 and hour 25
    // add their full amount.
    const Case cases[] = {
        {date(1601, 1, 1, 0, 0, 0, 0, 0, 149), 1},
        {date(1601, 1, 1, 0, 0, 0, 0, 0, 150), 2},
        {date(1601, 1, 1, 0, 0, 0, 0, 0, 1'000'000), 10'000},          // one millisecond
        {date(1601, 1, 1, 0, 0, 61), 61 * kTicksPerSecond},            // into the minutes
        {date(1601, 1, 1, 25), kTicksPerDay + 3600 * kTicksPerSecond}, // into the next day
        {date(1601, 1, 2), kTicksPerDay},
    };
    for (const Case& c : cases) {
        std::int64_t ticks = 0;
        ASSERT_TRUE(FieldsToTicks(c.fields, &ticks));
        EXPECT_EQ(ticks, c.ticks);
    }
}

TEST(PreciseTime, OutOfRangeFieldsFail) {
    // Starts at 7 so the last check can show that a refused call leaves the output untouched.
    std::int64_t ticks = 7;
    EXPECT_FALSE(FieldsToTicks(date(29001, 1, 1), &ticks));
    EXPECT_FALSE(FieldsToTicks(date(2000, 13, 1), &ticks));
    EXPECT_FALSE(FieldsToTicks(date(2000, 0, 1), &ticks));
    EXPECT_FALSE(FieldsToTicks(date(-29001, 1, 1), &ticks));
    // A day far beyond the tick range is refused, not wrapped.
    EXPECT_FALSE(FieldsToTicks(date(29000, 12, 2'000'000'000), &ticks));
    EXPECT_FALSE(FieldsToTicks(date(2000, 12, std::numeric_limits<std::int32_t>::max()), &ticks));
    EXPECT_EQ(ticks, 7);
}

TEST(PreciseTime, DayZeroOrBelowCountsBackIntoTheMonthsBefore) {
    struct Case {
        PreciseTimeFields fields;
        PreciseTimeFields same;
    };
    // Day 0 is the last day of the month before, and each step lower goes back one more day:
    // February 1999 has 28 days, so March 0 is the 28th and March -1 the 27th.
    const Case cases[] = {
        {date(2000, 1, 0), date(1999, 12, 31)},
        {date(2000, 1, -5), date(1999, 12, 26)},
        {date(2000, 3, 0), date(2000, 2, 29)},
        {date(1999, 3, -1), date(1999, 2, 27)},
    };
    for (const Case& c : cases) {
        std::int64_t ticks = 0;
        std::int64_t expected = 0;
        ASSERT_TRUE(FieldsToTicks(c.fields, &ticks));
        ASSERT_TRUE(FieldsToTicks(c.same, &expected));
        EXPECT_EQ(ticks, expected) << c.fields.year << "-" << c.fields.month << "-" << c.fields.day;
    }
    // Through the class, out-of-range fields give an object with Invalid status instead of a false
    // return.
    EXPECT_EQ(CPreciseTime::FromFields(date(2000, 13, 1)).GetStatus(), PreciseStatus::Invalid);
}

TEST(PreciseTime, SpanFormatShowsTimeOfDayAndMilliseconds) {
    struct Case {
        std::int64_t milliseconds;
        const char* text;
    };
    // Spans are made from milliseconds times 10,000 ticks; the sign is dropped, so -1,500 ms shows
    // as 00:00:01.500.
    const Case cases[] = {
        {3'723'045, "01:02:03.045"},
        {-1'500, "00:00:01.500"},
        {3'412, "00:00:03.412"},
        {0, "00:00:00.000"},
        {25 * 3'600'000LL + 1, "01:00:00.001"}, // whole days are not shown
    };
    for (const Case& c : cases)
        EXPECT_EQ(CPreciseTimeSpan(c.milliseconds * 10'000).Format().toStdString(), c.text);
    EXPECT_EQ(CPreciseTimeSpan(5, PreciseStatus::Null).Format(), QString());
    EXPECT_EQ(CPreciseTimeSpan(5, PreciseStatus::Invalid).Format(), QString());
}

// Null outranks Invalid: a Null operand on either side gives Null, otherwise an Invalid one gives
// Invalid with ticks reset to 0, otherwise ticks subtract or add as numbers, 250 - 100 giving 150.
TEST(PreciseTime, StatusRulesOfDifferenceAndSum) {
    const CPreciseTime valid(100);
    const CPreciseTime invalid(0, PreciseStatus::Invalid);
    const CPreciseTime null(0, PreciseStatus::Null);

    const CPreciseTimeSpan difference = CPreciseTime(250) - valid;
    EXPECT_EQ(difference.GetStatus(), PreciseStatus::Valid);
    EXPECT_EQ(difference.GetTicks(), 150);
    EXPECT_EQ((valid - null).GetStatus(), PreciseStatus::Null);
    EXPECT_EQ((null - invalid).GetStatus(), PreciseStatus::Null);
    EXPECT_EQ((valid - invalid).GetStatus(), PreciseStatus::Invalid);
    EXPECT_EQ((valid - invalid).GetTicks(), 0);

    CPreciseTimeSpan sum(10);
    sum += CPreciseTimeSpan(5);
    EXPECT_EQ(sum.GetTicks(), 15);
    sum += CPreciseTimeSpan(0, PreciseStatus::Invalid);
    EXPECT_EQ(sum.GetStatus(), PreciseStatus::Invalid);
    EXPECT_EQ(sum.GetTicks(), 0);

    CPreciseTimeSpan nullSpan(0, PreciseStatus::Null);
    nullSpan += CPreciseTimeSpan(99);
    EXPECT_EQ(nullSpan.GetStatus(), PreciseStatus::Null);
    CPreciseTimeSpan invalidSpan(0, PreciseStatus::Invalid);
    invalidSpan += CPreciseTimeSpan(0, PreciseStatus::Null);
    EXPECT_EQ(invalidSpan.GetStatus(), PreciseStatus::Null);
}

TEST(PreciseTime, NowIsValidAndRecent) {
    CPreciseTime now;
    now.SetToNow();
    ASSERT_EQ(now.GetStatus(), PreciseStatus::Valid);
    PreciseTimeFields fields;
    const std::int64_t ticks = now.GetTicks();
    ASSERT_TRUE(TicksToFields(&ticks, &fields));
    EXPECT_GE(fields.year, 2024);
}

} // namespace
