#pragma once

#include <cstdint>

#include <QString>

// Calendar time with 100-nanosecond ticks since 1601-01-01 00:00:00 (proleptic
// Gregorian), and the signed span between two such times; used to show elapsed times
// with milliseconds.

struct PreciseTimeFields {
    std::int32_t year = 0;
    std::int32_t month = 0; // 1-12
    std::int32_t day = 0;
    std::int32_t hour = 0;
    std::int32_t minute = 0;
    std::int32_t second = 0;
    std::int32_t millisecond = 0;
    std::int32_t microsecond = 0;
    std::int32_t nanosecond = 0;
    std::int32_t dayOfYear = 0; // 1-based
    std::int32_t dayOfWeek = 0; // 1 = Sunday ... 7 = Saturday
};

enum class PreciseStatus : std::int32_t { Valid = 0, Invalid = 1, Null = 2 };

inline constexpr std::int64_t kTicksPerSecond = 10'000'000;
inline constexpr std::int64_t kTicksPerDay = 864'000'000'000;

// Day of year and day of week are ignored. Out-of-range parts below the day roll over
// into the next larger unit; nanoseconds are rounded to the nearest 100. Fails for a
// year outside -29000..29000, a month outside 1..12, or a time beyond the tick range.
bool FieldsToTicks(const PreciseTimeFields& fields, std::int64_t* ticks);
// Negative ticks are converted as their absolute value.
bool TicksToFields(const std::int64_t* ticks, PreciseTimeFields* fields);

class CPreciseTimeSpan {
public:
    CPreciseTimeSpan() = default;
    explicit CPreciseTimeSpan(std::int64_t ticks, PreciseStatus status = PreciseStatus::Valid)
        : m_status(status), m_ticks(status == PreciseStatus::Valid ? ticks : 0) {}

    PreciseStatus GetStatus() const { return m_status; }
    std::int64_t GetTicks() const { return m_ticks; }
    void SetToZero() { *this = CPreciseTimeSpan(); }

    // Null wins over invalid; either leaves the ticks 0.
    CPreciseTimeSpan& operator+=(CPreciseTimeSpan other);

    // Hours, minutes and seconds of the part below one day, then milliseconds:
    // "HH:MM:SS.mmm" of the absolute span. Empty for a null or invalid span.
    QString Format() const;

private:
    PreciseStatus m_status = PreciseStatus::Valid;
    std::int64_t m_ticks = 0;
};

class CPreciseTime {
public:
    CPreciseTime() = default;
    explicit CPreciseTime(std::int64_t ticks, PreciseStatus status = PreciseStatus::Valid)
        : m_status(status), m_ticks(status == PreciseStatus::Valid ? ticks : 0) {}
    static CPreciseTime FromFields(const PreciseTimeFields& fields);

    PreciseStatus GetStatus() const { return m_status; }
    std::int64_t GetTicks() const { return m_ticks; }

    // The local time now, to the millisecond.
    CPreciseTime& SetToNow();

    CPreciseTimeSpan operator-(const CPreciseTime& other) const;

private:
    PreciseStatus m_status = PreciseStatus::Valid;
    std::int64_t m_ticks = 0;
};
