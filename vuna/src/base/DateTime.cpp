/*
 * Stores a moment as the count of seconds since 0001-01-01 00:00:00 in m_seconds, kept between 0
 * and the last second of 9999-12-31, and converts it to and from calendar fields and Unix time.
 * SetValue checks the fields and turns them into a day count, then seconds. The date getters
 * recompute the date from m_seconds through DateOf on every call, while the time getters use plain
 * remainders. SetValue, AddSeconds and FromUnixSeconds report through the result they return and
 * also record it as the thread's last result.
 */
#include "vuna/base/DateTime.h"

namespace Osp { namespace Base {

namespace {

constexpr std::int64_t SECONDS_PER_DAY = 86400;

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's
// days_from_civil); eras of 400 years keep the arithmetic exact for every year.
constexpr std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    // January and February are counted as months 13 and 14 of the year before, so a leap day falls
    // at the very end of the counted year.
    y -= m <= 2 ? 1 : 0;
    // This is floor division for negative years: y = -1 gives (-1 - 399) / 400 = -1, not 0.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Day of the year counted from March 1: March 1 gives 0, and February 29 gives (153 * 11 + 2)
    // / 5 + 28 = 365.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 146097 is the number of days in 400 years, and 719468 moves day 0 from 0000-03-01 to
    // 1970-01-01. For 1970-01-01: era 4, yoe 369, doy 306, doe 135080, and 4 * 146097 + 135080 -
    // 719468 = 0.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

struct CivilDate {
    int year;
    int month;
    int day;
};

CivilDate CivilFromDays(std::int64_t z)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // The subtracted and added quotients cancel the leap days inside the era, so that dividing by
    // 365 yields the year of the era (0..399).
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return CivilDate{static_cast<int>(y + (m <= 2 ? 1 : 0)), static_cast<int>(m), static_cast<int>(d)};
}

bool IsLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month)
{
    static const int DAYS[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // month must be 1..12, because it indexes DAYS directly.
    return month == 2 && IsLeapYear(year) ? 29 : DAYS[month - 1];
}

// 0001-01-01 lies 719162 days before 1970-01-01, so this value is negative, and UNIX_EPOCH_SECONDS
// is 719162 * 86400 = 62135596800.
constexpr std::int64_t EPOCH_DAYS = DaysFromCivil(1, 1, 1);  // 0001-01-01 relative to 1970-01-01
constexpr std::int64_t UNIX_EPOCH_SECONDS = -EPOCH_DAYS * SECONDS_PER_DAY;
constexpr std::int64_t MAX_SECONDS = (DaysFromCivil(9999, 12, 31) - EPOCH_DAYS + 1) * SECONDS_PER_DAY - 1;

CivilDate DateOf(std::int64_t seconds)
{
    // m_seconds is never negative, so the truncating division is a floor division, and adding
    // EPOCH_DAYS shifts the day back to a count from 1970.
    return CivilFromDays(seconds / SECONDS_PER_DAY + EPOCH_DAYS);
}

}  // namespace

result DateTime::SetValue(int year, int month, int day, int hour, int minute, int second)
{
    // The month is checked before DaysInMonth runs, and && stops early, so DAYS is never indexed
    // out of range. For example, 2000-02-29 passes and 1900-02-29 fails.
    const bool valid = year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
                       day <= DaysInMonth(year, month) && hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 &&
                       second >= 0 && second <= 59;
    if (!valid) {
        SetLastResult(E_OUT_OF_RANGE);
        return E_OUT_OF_RANGE;
    }
    const std::int64_t days =
        DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - EPOCH_DAYS;
    m_seconds = days * SECONDS_PER_DAY + hour * 3600 + minute * 60 + second;
    SetLastResult(E_SUCCESS);
    return E_SUCCESS;
}

int DateTime::GetYear() const
{
    return DateOf(m_seconds).year;
}

int DateTime::GetMonth() const
{
    return DateOf(m_seconds).month;
}

int DateTime::GetDay() const
{
    return DateOf(m_seconds).day;
}

int DateTime::GetHour() const
{
    // Day 0 begins at midnight, so the remainder within the day gives the time of day.
    return static_cast<int>(m_seconds % SECONDS_PER_DAY / 3600);
}

int DateTime::GetMinute() const
{
    return static_cast<int>(m_seconds % 3600 / 60);
}

int DateTime::GetSecond() const
{
    return static_cast<int>(m_seconds % 60);
}

result DateTime::AddSeconds(std::int64_t seconds)
{
    // Both bounds are compared before adding, so a huge argument cannot overflow.
    if (seconds > MAX_SECONDS - m_seconds || seconds < -m_seconds) {
        SetLastResult(E_OUT_OF_RANGE);
        return E_OUT_OF_RANGE;
    }
    m_seconds += seconds;
    SetLastResult(E_SUCCESS);
    return E_SUCCESS;
}

std::int64_t DateTime::ToUnixSeconds() const
{
    // Midnight of 0001-01-01 gives -62135596800.
    return m_seconds - UNIX_EPOCH_SECONDS;
}

DateTime DateTime::FromUnixSeconds(std::int64_t seconds)
{
    DateTime value;
    // This is the same range as m_seconds, from 0 to MAX_SECONDS, shifted by the Unix epoch.
    if (seconds < -UNIX_EPOCH_SECONDS || seconds > MAX_SECONDS - UNIX_EPOCH_SECONDS) {
        SetLastResult(E_OUT_OF_RANGE);
        // On failure the default-constructed value is returned, and the last result is the only
        // sign that the conversion failed.
        return value;
    }
    value.m_seconds = seconds + UNIX_EPOCH_SECONDS;
    SetLastResult(E_SUCCESS);
    return value;
}

}}  // namespace Osp::Base
