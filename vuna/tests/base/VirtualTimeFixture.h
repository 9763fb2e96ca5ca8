#pragma once
// Shared by the time tests: a fixture that runs each test on the virtual
// clock from a known wall time and leaves no timer behind, and a readable
// form of DateTime for failure messages.

#include <cstdio>
#include <ostream>

#include <gtest/gtest.h>

#include "vuna/base/DateTime.h"
#include "vuna/device/DeviceClock.h"

namespace Osp { namespace Base {

inline void PrintTo(const DateTime& value, std::ostream* os)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%04d-%02d-%02d %02d:%02d:%02d", value.GetYear(), value.GetMonth(),
                  value.GetDay(), value.GetHour(), value.GetMinute(), value.GetSecond());
    *os << text;
}

}}  // namespace Osp::Base

namespace VunaTest {

// A date the test knows to be valid; a typo in a test table fails loudly.
inline Osp::Base::DateTime At(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    Osp::Base::DateTime value;
    EXPECT_EQ(E_SUCCESS, value.SetValue(year, month, day, hour, minute, second))
        << year << "-" << month << "-" << day << " " << hour << ":" << minute << ":" << second;
    return value;
}

class VirtualTimeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        VunaDevice::DeviceClock::Reset();
        VunaDevice::DeviceClock::UseVirtualTime(At(2011, 3, 7, 9, 5, 3));
        m_start = VunaDevice::DeviceClock::GetTicks();
    }
    void TearDown() override { VunaDevice::DeviceClock::Reset(); }

    // Ticks since the test began.
    std::int64_t Elapsed() const { return VunaDevice::DeviceClock::GetTicks() - m_start; }

    std::int64_t m_start = 0;
};

}  // namespace VunaTest
