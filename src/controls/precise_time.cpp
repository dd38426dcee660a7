/*
 * Converts between calendar fields and 100-nanosecond ticks since 1601-01-01 by way of a day
 * number that counts 0001-01-01 as day 366. FieldsToTicks builds that day number from the year, a
 * month table and a leap correction, then scales it into ticks with checked arithmetic.
 * TicksToFields splits a day number into 400-, 100-, 4- and 1-year blocks. The time and span
 * classes carry a status through their arithmetic: null before invalid, and an overflow makes the
 * result invalid.
 */
#include "controls/precise_time.h"

#include <array>
#include <cstdlib>

#include <QDateTime>

namespace {

// Day number of 1601-01-01, counting 0001-01-01 as day 366.
constexpr std::int64_t kOriginDayNumber = 584754;
// Days before each month of a common year, and after December.
constexpr std::array<std::int32_t, 13> kDaysBeforeMonth = {0,   31,  59,  90,  120, 151, 181,
                                                           212, 243, 273, 304, 334, 365};

bool isLeapYear(std::int32_t year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

} // namespace

bool FieldsToTicks(const PreciseTimeFields& fields, std::int64_t* ticks) {
    if (fields.year < -29000 || fields.year > 29000 || fields.month < 1 || fields.month > 12)
        return false;

    // Carry the parts upwards in unsigned 32-bit arithmetic.
    std::uint32_t units = (static_cast<std::uint32_t>(fields.nanosecond) + 50) / 100;
    // Each unit takes the carry of the one below, then keeps its remainder; e.g. 1250 nanoseconds
    // round to 13 ticks, which carry 1 microsecond and leave 3 ticks.
    std::uint32_t microsecond = static_cast<std::uint32_t>(fields.microsecond) + units / 10;
    units %= 10;
    std::uint32_t millisecond = static_cast<std::uint32_t>(fields.millisecond) + microsecond / 1000;
    microsecond %= 1000;
    std::uint32_t second = static_cast<std::uint32_t>(fields.second) + millisecond / 1000;
    millisecond %= 1000;
    std::uint32_t minute = static_cast<std::uint32_t>(fields.minute) + second / 60;
    second %= 60;
    std::uint32_t hour = static_cast<std::uint32_t>(fields.hour) + minute / 60;
    minute %= 60;
    // Hours past a day are added to the day number below: 25 hours gives dayCarry 1 and hour 1.
    const std::uint32_t dayCarry = hour / 24;
    hour %= 24;

    // 365 days a year plus the leap days through this year, the days before the month and the day
    // itself; for 1601-01-01 that is 584365 + 388 + 0 + 1 = 584754, the origin.
    const std::int64_t year = fields.year;
    // In 64 bits: the day is not range-checked and may be negative or huge.
    std::int64_t dayNumber = 365 * year + year / 4 - year / 100 + year / 400 +
                             std::int64_t{kDaysBeforeMonth[static_cast<std::size_t>(fields.month - 1)]} +
                             std::int64_t{fields.day} + std::int64_t{dayCarry};
    // year / 4 and its corrections already count this year's leap day, which only comes after
    // February; so 2000-02-29 gets 730544 and 2000-03-01 gets 730545.
    if (fields.month <= 2 && isLeapYear(fields.year))
        --dayNumber;

    const std::int64_t secondsOfDay = static_cast<std::int64_t>(hour) * 3600 + minute * 60 + second;
    const std::int64_t below = static_cast<std::int64_t>(millisecond * 1000 + microsecond) * 10 + units;
    std::int64_t seconds = 0;
    std::int64_t result = 0;
    // Each step is checked, so a time outside the signed 64-bit tick range returns false and
    // leaves *ticks untouched.
    if (__builtin_mul_overflow(dayNumber - kOriginDayNumber, std::int64_t{86400}, &seconds) ||
        __builtin_add_overflow(seconds, secondsOfDay, &seconds) ||
        __builtin_mul_overflow(seconds, kTicksPerSecond, &result) ||
        __builtin_add_overflow(result, below, &result))
        return false;
    *ticks = result;
    return true;
}

bool TicksToFields(const std::int64_t* ticks, PreciseTimeFields* fields) {
    const std::uint64_t t =
        *ticks < 0 ? 0 - static_cast<std::uint64_t>(*ticks) : static_cast<std::uint64_t>(*ticks);
    const std::uint64_t seconds = t / kTicksPerSecond;
    const std::uint64_t rest = t - seconds * kTicksPerSecond;
    const std::uint64_t days = t / kTicksPerDay;
    const std::uint64_t secondsOfDay = seconds - days * 86400;

    std::int64_t n = static_cast<std::int64_t>(days) + kOriginDayNumber;
    PreciseTimeFields out;
    // 1601-01-01, day 584754, gives 584753 % 7 + 1 = 2, a Monday.
    out.dayOfWeek = static_cast<std::int32_t>((n - 1) % 7 + 1);

    // In each block of 146097 days the first century has 36525 days, its first year being a
    // multiple of 400 and so leap, and the later centuries have 36524.
    const std::int64_t q400 = n / 146097;
    n %= 146097;
    const std::int64_t c100 = (n - 1) / 36524;
    std::int64_t q4 = 0;
    std::int64_t d = 0;
    bool leapBlock = true;
    // In a later century the first 4-year block has no leap day, its first year being a multiple
    // of 100, so its years are all 365 days and leapBlock is cleared.
    if (c100 != 0) {
        n = (n - 1) % 36524;
        q4 = (n + 1) / 1461;
        if (q4 != 0) {
            d = (n + 1) % 1461;
        } else {
            d = n;
            leapBlock = false;
        }
    } else {
        q4 = n / 1461;
        d = n % 1461;
    }

    std::int64_t y = 0;
    // In a leap block the first year has 366 days, hence the shift by one; 1601-01-01 leaves n =
    // 366 after the 400-year step, giving y = 1, d = 0 and year 1600 + 1.
    if (leapBlock) {
        y = (d - 1) / 365;
        if (y != 0)
            d = (d - 1) % 365;
    } else {
        y = d / 365;
        d %= 365;
    }
    out.dayOfYear = static_cast<std::int32_t>(d + 1);
    out.year = static_cast<std::int32_t>(400 * q400 + 100 * c100 + 4 * q4 + y);

    bool done = false;
    // Only the first year of a leap block is leap: its day 59, counted from 0, is February 29, and
    // later days move down one to fit the common-year table.
    if (y == 0 && leapBlock) {
        if (d == 59) {
            out.month = 2;
            out.day = 29;
            done = true;
        } else if (d >= 60) {
            --d;
        }
    }
    if (!done) {
        ++d;
        // No month has more than 31 days, so d / 32 + 1 never passes the right month, and the loop
        // walks up to it.
        std::int32_t month = static_cast<std::int32_t>(d / 32 + 1);
        while (month < 12 && d > kDaysBeforeMonth[static_cast<std::size_t>(month)])
            ++month;
        out.month = month;
        out.day = static_cast<std::int32_t>(d - kDaysBeforeMonth[static_cast<std::size_t>(month - 1)]);
    }

    if (secondsOfDay != 0) {
        out.second = static_cast<std::int32_t>(secondsOfDay % 60);
        out.minute = static_cast<std::int32_t>(secondsOfDay / 60 % 60);
        out.hour = static_cast<std::int32_t>(secondsOfDay / 3600);
    }
    if (rest != 0) {
        // rest is in ticks: ten of them make a microsecond, and the last digit gives hundreds of
        // nanoseconds.
        const std::uint64_t micro = rest / 10;
        out.millisecond = static_cast<std::int32_t>(micro / 1000);
        out.microsecond = static_cast<std::int32_t>(micro % 1000);
        out.nanosecond = static_cast<std::int32_t>(rest % 10 * 100);
    }
    *fields = out;
    return true;
}

CPreciseTimeSpan& CPreciseTimeSpan::operator+=(CPreciseTimeSpan other) {
    // Null is checked first so it wins; on overflow m_ticks holds a wrapped sum, which the reset
    // to invalid clears.
    if (m_status == PreciseStatus::Null || other.m_status == PreciseStatus::Null) {
        *this = CPreciseTimeSpan(0, PreciseStatus::Null);
    } else if (m_status == PreciseStatus::Invalid || other.m_status == PreciseStatus::Invalid ||
               __builtin_add_overflow(m_ticks, other.m_ticks, &m_ticks)) {
        *this = CPreciseTimeSpan(0, PreciseStatus::Invalid);
    }
    return *this;
}

QString CPreciseTimeSpan::Format() const {
    if (m_status != PreciseStatus::Valid)
        return {};
    PreciseTimeFields fields;
    // Only hour, minute and second are used, so whole days drop out; 90061.5 seconds formats as
    // 01:01:01.500.
    TicksToFields(&m_ticks, &fields);
    const std::uint64_t absolute =
        m_ticks < 0 ? 0 - static_cast<std::uint64_t>(m_ticks) : static_cast<std::uint64_t>(m_ticks);
    const auto milliseconds = static_cast<int>(absolute % kTicksPerSecond / 10'000);
    return QStringLiteral("%1:%2:%3.%4")
        .arg(fields.hour, 2, 10, QLatin1Char('0'))
        .arg(fields.minute, 2, 10, QLatin1Char('0'))
        .arg(fields.second, 2, 10, QLatin1Char('0'))
        .arg(milliseconds, 3, 10, QLatin1Char('0'));
}

CPreciseTime CPreciseTime::FromFields(const PreciseTimeFields& fields) {
    std::int64_t ticks = 0;
    // Fields that cannot be converted give an invalid time with ticks 0.
    if (!FieldsToTicks(fields, &ticks))
        return CPreciseTime(0, PreciseStatus::Invalid);
    return CPreciseTime(ticks);
}

CPreciseTime& CPreciseTime::SetToNow() {
    // Qt gives the local time to the millisecond, so microsecond and nanosecond stay 0.
    const QDateTime now = QDateTime::currentDateTime();
    const QDate date = now.date();
    const QTime time = now.time();
    PreciseTimeFields fields;
    fields.year = date.year();
    fields.month = date.month();
    fields.day = date.day();
    fields.hour = time.hour();
    fields.minute = time.minute();
    fields.second = time.second();
    fields.millisecond = time.msec();
    *this = FromFields(fields);
    return *this;
}

CPreciseTimeSpan CPreciseTime::operator-(const CPreciseTime& other) const {
    if (m_status == PreciseStatus::Null || other.m_status == PreciseStatus::Null)
        return CPreciseTimeSpan(0, PreciseStatus::Null);
    std::int64_t difference = 0;
    // Invalid on either side, or a difference outside 64 bits, gives an invalid span.
    if (m_status == PreciseStatus::Invalid || other.m_status == PreciseStatus::Invalid ||
        __builtin_sub_overflow(m_ticks, other.m_ticks, &difference))
        return CPreciseTimeSpan(0, PreciseStatus::Invalid);
    return CPreciseTimeSpan(difference);
}
