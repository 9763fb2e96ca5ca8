/*
 * Tests SystemTime::GetCurrentTime and GetTicks against DeviceClock. The first group runs on a
 * virtual clock, which VirtualTimeTest moves with DeviceClock::Advance and SetWallTime. The second
 * group runs on the real clock and compares the UTC and local readings with std::time, under a TZ
 * value that the fixture swaps in and later restores. The real-clock tests call DeviceClock::Reset
 * first, so no virtual setting left by another test applies. In virtual time, all three modes are
 * expected to read the same wall time.
 */
#include "vuna/system/SystemTime.h"

#include <cstdlib>
#include <ctime>
#include <string>

#include <gtest/gtest.h>

#include "base/VirtualTimeFixture.h"
#include "vuna/device/DeviceClock.h"

using Osp::Base::DateTime;
using VunaDevice::DeviceClock;
using Osp::System::STANDARD_TIME;
using Osp::System::SystemTime;
using Osp::System::TimeMode;
using Osp::System::UTC_TIME;
using Osp::System::WALL_TIME;
using VunaTest::At;

namespace {

const TimeMode ALL_MODES[] = {WALL_TIME, STANDARD_TIME, UTC_TIME};

// Returns the reading for one mode. A failed call is recorded as a test failure rather than
// stopping the test, so callers can compare the returned value directly.
DateTime Now(TimeMode mode)
{
    DateTime value;
    EXPECT_EQ(E_SUCCESS, SystemTime::GetCurrentTime(mode, value));
    return value;
}

class SystemTimeVirtualTest : public VunaTest::VirtualTimeTest {};

TEST_F(SystemTimeVirtualTest, EveryModeReadsTheVirtualWallClock)
{
    // 61000 ms is one minute and one second. The test therefore needs the fixture to start the
    // virtual clock 61 seconds before the expected reading.
    DeviceClock::Advance(61000);
    for (const TimeMode mode : ALL_MODES) {
        SCOPED_TRACE(static_cast<int>(mode));
        EXPECT_EQ(At(2011, 3, 7, 9, 6, 4), Now(mode));
    }
}

TEST_F(SystemTimeVirtualTest, TheSecondTurnsExactlyAtItsMillisecond)
{
    DeviceClock::SetWallTime(At(2011, 12, 31, 23, 59, 59));
    // After 999 ms the second has not yet turned. One more millisecond carries the clock across
    // the minute, hour, day and year boundaries at once.
    DeviceClock::Advance(999);
    EXPECT_EQ(At(2011, 12, 31, 23, 59, 59), Now(WALL_TIME));
    DeviceClock::Advance(1);
    EXPECT_EQ(At(2012, 1, 1), Now(WALL_TIME));
}

TEST_F(SystemTimeVirtualTest, TicksFollowTheVirtualClock)
{
    long long before = 0;
    ASSERT_EQ(E_SUCCESS, SystemTime::GetTicks(before));
    DeviceClock::Advance(250);
    long long after = 0;
    ASSERT_EQ(E_SUCCESS, SystemTime::GetTicks(after));
    // Ticks are in milliseconds of the same virtual clock, so a 250 ms advance adds exactly 250.
    EXPECT_EQ(before + 250, after);
}

TEST(SystemTimeTest, UnknownModeIsAnInvalidArgument)
{
    DateTime value = At(2011, 3, 7);
    // 3 is no mode but still a value the enumeration can hold (7 would not be).
    EXPECT_EQ(E_INVALID_ARG, SystemTime::GetCurrentTime(static_cast<TimeMode>(3), value));
    EXPECT_EQ(E_INVALID_ARG, GetLastResult());
    EXPECT_EQ(At(2011, 3, 7), value);
}

TEST(SystemTimeTest, RealTicksNeverGoBack)
{
    // With no virtual clock left from another test, the loop samples the real tick source 1000
    // times and requires each reading to be no smaller than the one before.
    DeviceClock::Reset();
    long long previous = 0;
    ASSERT_EQ(E_SUCCESS, SystemTime::GetTicks(previous));
    for (int i = 0; i < 1000; ++i) {
        long long ticks = 0;
        ASSERT_EQ(E_SUCCESS, SystemTime::GetTicks(ticks));
        ASSERT_GE(ticks, previous);
        previous = ticks;
    }
}

// Runs the real clock in a zone three hours east of Greenwich, so that local
// and universal time differ, and puts the machine's zone back afterwards.
class SystemTimeRealTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DeviceClock::Reset();
        const char* zone = std::getenv("TZ");
        m_hadZone = zone != nullptr;
        m_zone = m_hadZone ? zone : "";
        // In POSIX TZ syntax, a zone named UTC with offset -3 means local time runs three hours
        // ahead of universal time. tzset makes the C library read the variable again.
        setenv("TZ", "UTC-3", 1);
        tzset();
    }
    void TearDown() override
    {
        DeviceClock::Reset();
        if (m_hadZone) {
            setenv("TZ", m_zone.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

    // Local minus universal time, read back to back (the second may turn in between).
    static std::int64_t ZoneOffsetSeconds()
    {
        const DateTime local = Now(WALL_TIME);
        const DateTime utc = Now(UTC_TIME);
        return local.ToUnixSeconds() - utc.ToUnixSeconds();
    }

    bool m_hadZone = false;
    std::string m_zone;
};

TEST_F(SystemTimeRealTest, LocalAndUniversalTimeFollowTheMachine)
{
    // The readings may fall on either side of a second boundary, so they are compared within two
    // seconds rather than exactly.
    const std::int64_t machineNow = static_cast<std::int64_t>(std::time(nullptr));
    EXPECT_NEAR(static_cast<double>(machineNow), static_cast<double>(Now(UTC_TIME).ToUnixSeconds()), 2.0);
    EXPECT_NEAR(static_cast<double>(machineNow + 3 * 3600), static_cast<double>(Now(STANDARD_TIME).ToUnixSeconds()),
                2.0);
    EXPECT_NEAR(3 * 3600.0, static_cast<double>(ZoneOffsetSeconds()), 1.0);
}

TEST_F(SystemTimeRealTest, SetWallTimeShiftsLocalAndUniversalTimeAlike)
{
    DeviceClock::SetWallTime(At(2011, 3, 7, 9, 5, 3));
    EXPECT_NEAR(static_cast<double>(At(2011, 3, 7, 9, 5, 3).ToUnixSeconds()),
                static_cast<double>(Now(WALL_TIME).ToUnixSeconds()), 2.0);
    EXPECT_NEAR(3 * 3600.0, static_cast<double>(ZoneOffsetSeconds()), 1.0);
}

}  // namespace
