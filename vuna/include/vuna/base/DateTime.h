#pragma once
// A calendar date and time (proleptic Gregorian, no time zone), to the second.

#include <cstdint>

#include "vuna/base/Object.h"
#include "vuna/base/Result.h"

namespace Osp { namespace Base {

class DateTime : public Object {
public:
    DateTime() = default;  // 1 January 1, 00:00:00
    ~DateTime() override = default;

    // Year 1..9999, month 1..12, day valid for the month, hour 0..23,
    // minute and second 0..59; anything else gives E_OUT_OF_RANGE and
    // leaves the value unchanged.
    result SetValue(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

    int GetYear() const;
    int GetMonth() const;
    int GetDay() const;
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;

    result AddSeconds(std::int64_t seconds);  // E_OUT_OF_RANGE past year 9999 or before year 1

    // Seconds since 1 January 1970, 00:00:00 (negative before). A value
    // outside years 1..9999 gives 1 January 1 with E_OUT_OF_RANGE as the last result.
    std::int64_t ToUnixSeconds() const;
    static DateTime FromUnixSeconds(std::int64_t seconds);

    bool operator==(const DateTime& o) const { return m_seconds == o.m_seconds; }
    bool operator!=(const DateTime& o) const { return m_seconds != o.m_seconds; }
    bool operator<(const DateTime& o) const { return m_seconds < o.m_seconds; }
    bool operator>(const DateTime& o) const { return m_seconds > o.m_seconds; }
    bool operator<=(const DateTime& o) const { return m_seconds <= o.m_seconds; }
    bool operator>=(const DateTime& o) const { return m_seconds >= o.m_seconds; }

private:
    std::int64_t m_seconds = 0;  // seconds since 0001-01-01T00:00:00
};

}}  // namespace Osp::Base
