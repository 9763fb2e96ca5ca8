// Ad expiry against the device's wall time, on the controllable clock.
#include <gtest/gtest.h>

#include "QEXUtil.h"
#include "vuna/base/DateTime.h"
#include "vuna/device/DeviceClock.h"

namespace {

using Osp::Base::DateTime;
using VunaDevice::DeviceClock;
using Tavro::QEXUtil;

class QEXUtilExpiryTest : public ::testing::Test {
protected:
    // The wall clock reads the last second of 30 April 2011.
    void SetUp() override
    {
        DateTime start;
        ASSERT_EQ(E_SUCCESS, start.SetValue(2011, 4, 30, 23, 59, 59));
        DeviceClock::UseVirtualTime(start);
    }
    void TearDown() override { DeviceClock::UseRealTime(); }
};

TEST_F(QEXUtilExpiryTest, AnAdExpiresOnlyAfterItsLastSecond)
{
    EXPECT_FALSE(QEXUtil::IsAdExpired("2011.04.30.23.59.59"));
    DeviceClock::Advance(999);
    EXPECT_FALSE(QEXUtil::IsAdExpired("2011.04.30.23.59.59")) << "still within the same second";
    DeviceClock::Advance(1);
    EXPECT_TRUE(QEXUtil::IsAdExpired("2011.04.30.23.59.59"));
}

TEST_F(QEXUtilExpiryTest, DatesAroundNow)
{
    const struct {
        const char* expiry;
        bool expired;
    } cases[] = {
        {"2011.05.01.00.00.59", false},  // a minute ahead, across the month end
        {"2011.04.30.23.58.59", true},   // a minute ago
        {"2011.05.01.00.00.00", false},  // next second
        {"2010.12.31.23.59.59", true},
        {"9999.12.31.23.59.59", false},
        {"2011x.04y.30.23.59.59z", false},  // each field counts its leading digits only
        {"2011.04.30.23.59.59.99", false},  // fields past the sixth are ignored
        {"2011.04.30", true},               // missing fields count 0: midnight that day
        {"2011.05.01", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.expired, QEXUtil::IsAdExpired(c.expiry)) << c.expiry;
    }
}

TEST_F(QEXUtilExpiryTest, TextsThatNameNoMomentCountAsExpired)
{
    const char* const cases[] = {
        "",
        "never",
        "2011",                 // month and day 0
        "2011.13.01.00.00.00",  // month 13
        "2012.02.30.00.00.00",  // 30 February
        "2012.04.31.00.00.00",  // 31 April
        "2099.01.01.24.00.00",  // hour 24
        "99999999999999.01.01.00.00.00",
        "2099/01/01 00:00:00",
        " 2099.01.01.00.00.00",  // a leading blank leaves the year without digits
    };
    for (const char* expiry : cases) {
        EXPECT_TRUE(QEXUtil::IsAdExpired(expiry)) << '"' << expiry << '"';
    }
}

TEST_F(QEXUtilExpiryTest, ExpiryFollowsTheClockAcrossAJump)
{
    EXPECT_FALSE(QEXUtil::IsAdExpired("2011.05.01.12.00.00"));
    DateTime later;
    ASSERT_EQ(E_SUCCESS, later.SetValue(2011, 5, 1, 12, 0, 1));
    DeviceClock::SetWallTime(later);
    EXPECT_TRUE(QEXUtil::IsAdExpired("2011.05.01.12.00.00"));
}

}  // namespace
