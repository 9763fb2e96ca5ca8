/*
 * Tests DateTime's Gregorian calendar over years 1 to 9999. SetValue accepts only real dates and
 * times and keeps the old value otherwise. Conversion to and from Unix seconds is checked both
 * ways, at both ends of the range, and against the C library's gmtime_r over several centuries.
 * AddSeconds is checked across day, month and year boundaries, and must refuse to leave the
 * calendar. Results are read both from return values and from GetLastResult.
 */
#include "vuna/base/DateTime.h"

#include <cstdint>
#include <ctime>
#include <limits>

#include <gtest/gtest.h>

#include "base/VirtualTimeFixture.h"

using Osp::Base::DateTime;
using VunaTest::At;

namespace {

struct FieldsCase {
    int year, month, day, hour, minute, second;
    result expected;
};

// Each case gives fields and the result SetValue must return. The leap rules covered are:
// divisible by 4 is leap, by 100 is not, by 400 is. Years run from 1 to 9999, hours from 0 to 23,
// and minutes and seconds from 0 to 59.
const FieldsCase SET_VALUE_CASES[] = {
    {2012, 2, 29, 0, 0, 0, E_SUCCESS},                                               // leap year
    {2000, 2, 29, 12, 0, 0, E_SUCCESS},                                              // divisible by 400: leap
    {2011, 2, 29, 0, 0, 0, E_OUT_OF_RANGE},                                          // not a leap year
    {1900, 2, 29, 0, 0, 0, E_OUT_OF_RANGE},                                          // divisible by 100 only: not leap
    {2011, 2, 28, 23, 59, 59, E_SUCCESS},   {2011, 4, 31, 0, 0, 0, E_OUT_OF_RANGE},  // April has 30 days
    {2011, 12, 31, 0, 0, 0, E_SUCCESS},     {2011, 13, 1, 0, 0, 0, E_OUT_OF_RANGE},
    {2011, 0, 1, 0, 0, 0, E_OUT_OF_RANGE},  {2011, 1, 0, 0, 0, 0, E_OUT_OF_RANGE},
    {2011, 1, 32, 0, 0, 0, E_OUT_OF_RANGE}, {2011, 3, 7, 24, 0, 0, E_OUT_OF_RANGE},
    {2011, 3, 7, -1, 0, 0, E_OUT_OF_RANGE}, {2011, 3, 7, 9, 60, 0, E_OUT_OF_RANGE},
    {2011, 3, 7, 9, 5, 60, E_OUT_OF_RANGE}, {2011, 3, 7, 9, 5, -1, E_OUT_OF_RANGE},
    {1, 1, 1, 0, 0, 0, E_SUCCESS},          {0, 12, 31, 0, 0, 0, E_OUT_OF_RANGE},
    {9999, 12, 31, 23, 59, 59, E_SUCCESS},  {10000, 1, 1, 0, 0, 0, E_OUT_OF_RANGE},
};

TEST(DateTimeTest, SetValueAcceptsOnlyRealDatesAndKeepsTheOldValueOtherwise)
{
    for (const FieldsCase& c : SET_VALUE_CASES) {
        SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day << " " << c.hour << ":" << c.minute
                                        << ":" << c.second);
        // Starting from a distinct known value lets a failed SetValue be checked as leaving the
        // value unchanged.
        DateTime value = At(1999, 5, 6, 7, 8, 9);
        const DateTime before = value;

        EXPECT_EQ(c.expected, value.SetValue(c.year, c.month, c.day, c.hour, c.minute, c.second));
        EXPECT_EQ(c.expected, GetLastResult());
        if (c.expected == E_SUCCESS) {
            EXPECT_EQ(c.year, value.GetYear());
            EXPECT_EQ(c.month, value.GetMonth());
            EXPECT_EQ(c.day, value.GetDay());
            EXPECT_EQ(c.hour, value.GetHour());
            EXPECT_EQ(c.minute, value.GetMinute());
            EXPECT_EQ(c.second, value.GetSecond());
        } else {
            EXPECT_EQ(before, value);
        }
    }
}

TEST(DateTimeTest, DefaultIsTheFirstSecondOfYearOne)
{
    EXPECT_EQ(At(1, 1, 1), DateTime());
}

struct UnixCase {
    DateTime date;
    std::int64_t unixSeconds;
};

TEST(DateTimeTest, ConvertsToAndFromUnixSeconds)
{
    const UnixCase cases[] = {
        {At(1970, 1, 1), 0},
        {At(1969, 12, 31, 23, 59, 59), -1},
        {At(2000, 3, 1), 951868800},
        {At(2011, 3, 7, 9, 5, 3), 1299488703},
        {At(2038, 1, 19, 3, 14, 8), 2147483648LL},
        {At(1, 1, 1), -62135596800LL},
        {At(9999, 12, 31, 23, 59, 59), 253402300799LL},
    };
    for (const UnixCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.date));
        EXPECT_EQ(c.unixSeconds, c.date.ToUnixSeconds());
        EXPECT_EQ(c.date, DateTime::FromUnixSeconds(c.unixSeconds));
        EXPECT_EQ(E_SUCCESS, GetLastResult());
    }
}

TEST(DateTimeTest, FromUnixSecondsOutsideTheCalendarIsOutOfRange)
{
    // The first two are one second before year 1 and one second after the last second of 9999. The
    // int64 extremes check that huge inputs are refused too.
    const std::int64_t outside[] = {-62135596801LL, 253402300800LL, std::numeric_limits<std::int64_t>::min(),
                                    std::numeric_limits<std::int64_t>::max()};
    for (const std::int64_t seconds : outside) {
        SCOPED_TRACE(seconds);
        // A refused conversion returns the default DateTime, year 1, and sets E_OUT_OF_RANGE.
        EXPECT_EQ(DateTime(), DateTime::FromUnixSeconds(seconds));
        EXPECT_EQ(E_OUT_OF_RANGE, GetLastResult());
    }
}

// The C library's UTC calendar is an independent witness for the day arithmetic.
TEST(DateTimeTest, CalendarAgreesWithTheCLibraryOverFourCenturies)
{
    // 1801 to 2399 covers 2000, which is a leap year, and 1900, 2100, 2200 and 2300, which are
    // not.
    const std::int64_t first = At(1801, 1, 1).ToUnixSeconds();
    const std::int64_t last = At(2399, 12, 31).ToUnixSeconds();
    // 3671 s is 1 h 1 min 11 s, so each 13-day step lands at a different time of day.
    const std::int64_t step = 86400 * 13 + 3671;  // wanders through days, hours and minutes
    for (std::int64_t seconds = first; seconds <= last; seconds += step) {
        const std::time_t t = static_cast<std::time_t>(seconds);
        std::tm tm{};
        ASSERT_NE(nullptr, gmtime_r(&t, &tm));
        const DateTime value = DateTime::FromUnixSeconds(seconds);
        // tm_year counts from 1900 and tm_mon from 0, hence the offsets.
        ASSERT_EQ(At(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec), value)
            << "unix seconds " << seconds;
    }
}

struct AddCase {
    DateTime start;
    std::int64_t seconds;
    DateTime expected;
};

TEST(DateTimeTest, AddSecondsCrossesDayMonthAndYearBoundaries)
{
    // 09:05:03 plus 61 s gives 09:06:04. Subtracting 365 days from 2011-01-01 lands on 2010-01-01,
    // because 2010 has no leap day.
    const AddCase cases[] = {
        {At(2011, 3, 7, 9, 5, 3), 61, At(2011, 3, 7, 9, 6, 4)},
        {At(2011, 12, 31, 23, 59, 30), 45, At(2012, 1, 1, 0, 0, 15)},
        {At(2012, 2, 28, 23, 0, 0), 3600, At(2012, 2, 29)},
        {At(2011, 2, 28, 23, 0, 0), 3600, At(2011, 3, 1)},
        {At(2012, 3, 1), -1, At(2012, 2, 29, 23, 59, 59)},
        {At(2011, 1, 1), -86400 * 365, At(2010, 1, 1)},
        {At(1, 1, 1), 0, At(1, 1, 1)},
    };
    for (const AddCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.start) + " + " + std::to_string(c.seconds));
        DateTime value = c.start;
        EXPECT_EQ(E_SUCCESS, value.AddSeconds(c.seconds));
        EXPECT_EQ(c.expected, value);
    }
}

struct OverflowCase {
    DateTime start;
    std::int64_t seconds;
};

TEST(DateTimeTest, AddSecondsBeyondTheCalendarIsOutOfRangeAndKeepsTheValue)
{
    const OverflowCase cases[] = {
        {At(9999, 12, 31, 23, 59, 59), 1},
        {At(1, 1, 1), -1},
        {At(2011, 3, 7), std::numeric_limits<std::int64_t>::max()},
        {At(2011, 3, 7), std::numeric_limits<std::int64_t>::min()},
    };
    for (const OverflowCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.start) + " + " + std::to_string(c.seconds));
        DateTime value = c.start;
        EXPECT_EQ(E_OUT_OF_RANGE, value.AddSeconds(c.seconds));
        EXPECT_EQ(E_OUT_OF_RANGE, GetLastResult());
        EXPECT_EQ(c.start, value);
    }
}

TEST(DateTimeTest, ComparesInTimeOrder)
{
    const DateTime earlier = At(2011, 12, 31, 23, 59, 59);
    const DateTime later = At(2012, 1, 1);
    EXPECT_TRUE(earlier < later);
    EXPECT_TRUE(later > earlier);
    EXPECT_TRUE(earlier <= earlier);
    EXPECT_FALSE(later <= earlier);
    EXPECT_TRUE(earlier != later);
}

}  // namespace
