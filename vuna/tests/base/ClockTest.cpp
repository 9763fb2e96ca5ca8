/*
 * Tests Clock's timer queue under virtual time, as set up by VirtualTimeTest. Timers made with
 * Schedule fire only when Advance or AdvanceToNextTimer moves the ticks. They run in deadline
 * order, and timers with the same deadline run in the order they were scheduled. Record files each
 * firing with the elapsed ticks at which its callback ran, so a test compares the whole firing
 * sequence at once. Other tests cover Cancel, wall-clock tracking, switching between virtual and
 * real mode, ResetForTests and exceptions thrown by callbacks. A final test uses real time and
 * lets the EventLoop deliver the timer.
 */
#include "base/Clock.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/VirtualTimeFixture.h"
#include "vuna/base/EventLoop.h"
#include "vuna/base/Log.h"
#include "vuna/device/DeviceLog.h"

using Osp::Base::DateTime;
using Osp::Base::Runtime::Clock;
using Osp::Base::Runtime::ClockMode;
using Osp::Base::Runtime::EventLoop;
using VunaTest::At;

namespace {

// What fired, and when (ticks since the test began).
struct Firing {
    std::string name;
    std::int64_t at;
    bool operator==(const Firing& o) const { return name == o.name && at == o.at; }
};

// Lets gtest print a mismatched Firing vector as name@ticks instead of raw bytes.
void PrintTo(const Firing& f, std::ostream* os)
{
    *os << f.name << "@" << f.at;
}

class ClockTest : public VunaTest::VirtualTimeTest {
protected:
    Clock::TimerId Record(std::int64_t delayMs, const std::string& name)
    {
        // name is captured by value because the callback runs after Record has returned. Elapsed()
        // is read when the callback fires, not when it is scheduled.
        return Clock::Schedule(delayMs, [this, name] { m_fired.push_back(Firing{name, Elapsed()}); });
    }

    std::vector<Firing> m_fired;
};

TEST_F(ClockTest, FiresInDeadlineOrderAndSameDeadlineInScheduleOrder)
{
    Record(30, "a");
    Record(10, "b");
    Record(20, "c");
    Record(10, "d");
    Record(0, "e");

    // A zero delay is due at once, so "e" fires at 0. "b" and "d" share deadline 10 and keep the
    // order in which they were scheduled.
    Clock::Advance(30);

    const std::vector<Firing> expected = {{"e", 0}, {"b", 10}, {"d", 10}, {"c", 20}, {"a", 30}};
    EXPECT_EQ(expected, m_fired);
    EXPECT_EQ(0u, Clock::GetPendingTimerCount());
    EXPECT_EQ(30, Elapsed());
}

TEST_F(ClockTest, TimersStartedByCallbacksFireWithinTheSameAdvance)
{
    // When this fires at 10, it schedules "later" for 25, "now" for 10 and "outside" for 31.
    // "outside" lies beyond the advance to 30, so it stays pending, as the checks below show.
    Clock::Schedule(10, [this] {
        m_fired.push_back(Firing{"first", Elapsed()});
        Record(15, "later");
        Record(0, "now");
        Record(21, "outside");
    });
    Record(10, "sibling");

    Clock::Advance(30);

    // "now" is due at 10 but was scheduled after "sibling", so it follows it.
    const std::vector<Firing> expected = {{"first", 10}, {"sibling", 10}, {"now", 10}, {"later", 25}};
    EXPECT_EQ(expected, m_fired);
    EXPECT_EQ(1u, Clock::GetPendingTimerCount());
    EXPECT_EQ(m_start + 31, Clock::GetNextDeadline());
}

TEST_F(ClockTest, CancelFromACallbackStopsATimerDueAtTheSameInstant)
{
    Clock::TimerId sameInstant = 0;
    Clock::TimerId later = 0;
    Clock::TimerId self = 0;
    std::vector<bool> cancelResults;
    // All the ids are captured by reference, so the callback reads them after Schedule has
    // assigned them, including its own id.
    self = Clock::Schedule(10, [&] {
        cancelResults.push_back(Clock::Cancel(sameInstant));
        cancelResults.push_back(Clock::Cancel(later));
        cancelResults.push_back(Clock::Cancel(self));  // already running: nothing left to cancel
    });
    sameInstant = Record(10, "same instant");
    later = Record(20, "later");
    Record(20, "bystander");

    Clock::Advance(100);

    EXPECT_EQ((std::vector<bool>{true, true, false}), cancelResults);
    // "same instant" shared deadline 10 but was scheduled after the cancelling timer, so it was
    // cancelled before its turn. "later" was cancelled before it fell due.
    EXPECT_EQ((std::vector<Firing>{{"bystander", 20}}), m_fired);
}

TEST_F(ClockTest, CancelReportsWhetherTheTimerWasStillPending)
{
    const Clock::TimerId ran = Record(5, "ran");
    const Clock::TimerId cancelled = Record(5, "cancelled");

    EXPECT_TRUE(Clock::Cancel(cancelled));
    // Cancelling twice reports false the second time. A timer that has already fired, and id 0,
    // also report false.
    EXPECT_FALSE(Clock::Cancel(cancelled));
    Clock::Advance(5);
    EXPECT_FALSE(Clock::Cancel(ran));
    EXPECT_FALSE(Clock::Cancel(0));
    EXPECT_EQ((std::vector<Firing>{{"ran", 5}}), m_fired);
}

TEST_F(ClockTest, FiresExactlyAtTheDeadlineAndNotAMillisecondBefore)
{
    for (const std::int64_t delay : {1, 999, 1000, 60000, 3600000}) {
        SCOPED_TRACE(delay);
        m_fired.clear();
        const std::int64_t scheduledAt = Elapsed();
        Record(delay, "t");

        // For delay 1 this is Advance(0), which must fire nothing. scheduledAt grows across
        // iterations because the ticks are never rewound.
        Clock::Advance(delay - 1);
        EXPECT_TRUE(m_fired.empty());
        Clock::Advance(1);
        EXPECT_EQ((std::vector<Firing>{{"t", scheduledAt + delay}}), m_fired);
    }
}

TEST_F(ClockTest, NegativeDelayCountsAsZero)
{
    Record(-50, "t");
    // A negative delay gives a deadline equal to the current ticks, and Advance(0) is enough to
    // fire it.
    EXPECT_EQ(m_start, Clock::GetNextDeadline());
    Clock::Advance(0);
    EXPECT_EQ((std::vector<Firing>{{"t", 0}}), m_fired);
}

TEST_F(ClockTest, AdvanceToNextTimerFiresOnlyTheEarliestDeadline)
{
    // With no timers, AdvanceToNextTimer reports false and the next deadline reads as -1.
    EXPECT_FALSE(Clock::AdvanceToNextTimer());
    EXPECT_EQ(-1, Clock::GetNextDeadline());

    Record(40, "b");
    Record(25, "a1");
    Record(25, "a2");

    // Jumps to 25 and fires both timers due then. "b" at 40 stays pending.
    EXPECT_TRUE(Clock::AdvanceToNextTimer());
    EXPECT_EQ((std::vector<Firing>{{"a1", 25}, {"a2", 25}}), m_fired);
    EXPECT_EQ(25, Elapsed());
    EXPECT_EQ(m_start + 40, Clock::GetNextDeadline());
}

TEST_F(ClockTest, TicksStandStillUntilAdvanced)
{
    const std::int64_t before = Clock::GetTicks();
    EXPECT_EQ(before, Clock::GetTicks());
    Clock::Advance(250);
    EXPECT_EQ(before + 250, Clock::GetTicks());
    // A negative advance leaves the ticks unchanged.
    Clock::Advance(-10);
    EXPECT_EQ(before + 250, Clock::GetTicks());
}

struct WallCase {
    DateTime start;
    std::int64_t advanceMs;
    DateTime expected;
};

TEST_F(ClockTest, WallClockMovesWithTicks)
{
    // 61000 ms moves 9:05:03 to 9:06:04, and 999 ms does not complete a second. The 365-day case
    // crosses 2012-02-29, so it ends on 2012-03-06.
    const WallCase cases[] = {
        {At(2011, 3, 7, 9, 5, 3), 61000, At(2011, 3, 7, 9, 6, 4)},
        {At(2011, 3, 7, 9, 5, 3), 999, At(2011, 3, 7, 9, 5, 3)},
        {At(2011, 1, 31, 23, 59, 59), 1000, At(2011, 2, 1)},
        {At(2012, 2, 28, 23, 59, 59), 1000, At(2012, 2, 29)},
        {At(2011, 2, 28, 23, 59, 59), 1000, At(2011, 3, 1)},
        {At(2011, 12, 31, 23, 59, 30), 45000, At(2012, 1, 1, 0, 0, 15)},
        {At(2011, 3, 7), 86400000LL * 365, At(2012, 3, 6)},
    };
    for (const WallCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.start) + " + " + std::to_string(c.advanceMs) + " ms");
        Clock::SetWallTime(c.start);
        Clock::Advance(c.advanceMs);
        EXPECT_EQ(c.expected, Clock::GetWallTime());
        // In these cases the UTC time equals the wall time.
        EXPECT_EQ(c.expected, Clock::GetUtcTime());
    }
}

TEST_F(ClockTest, WallClockCountsMillisecondsBetweenSeconds)
{
    Clock::SetWallTime(At(2011, 3, 7, 12, 0, 0));
    // 600 ms does not reach a second, but the leftover is kept, so the next 600 ms (1200 in total)
    // moves the wall clock one second.
    Clock::Advance(600);
    EXPECT_EQ(At(2011, 3, 7, 12, 0, 0), Clock::GetWallTime());
    Clock::Advance(600);
    EXPECT_EQ(At(2011, 3, 7, 12, 0, 1), Clock::GetWallTime());
}

TEST_F(ClockTest, CallbacksSeeTheWallTimeOfTheirOwnDeadline)
{
    std::vector<DateTime> seen;
    for (const std::int64_t delay : {1000, 59000, 61000}) {
        Clock::Schedule(delay, [&seen] { seen.push_back(Clock::GetWallTime()); });
    }
    Clock::Advance(120000);
    // Counting from the fixture's 9:05:03 start, which these expected values imply, each callback
    // sees its own deadline: +1 s, +59 s and +61 s.
    const std::vector<DateTime> expected = {At(2011, 3, 7, 9, 5, 4), At(2011, 3, 7, 9, 6, 2), At(2011, 3, 7, 9, 6, 4)};
    EXPECT_EQ(expected, seen);
}

TEST_F(ClockTest, SetWallTimeLeavesTicksAndDeadlinesAlone)
{
    Record(100, "t");
    const std::int64_t ticks = Clock::GetTicks();
    // Moving the wall time backwards shifts neither the ticks nor the pending deadline, and the
    // timer still fires 100 ticks after scheduling.
    Clock::SetWallTime(At(1999, 12, 31, 23, 59, 59));
    EXPECT_EQ(ticks, Clock::GetTicks());
    EXPECT_EQ(m_start + 100, Clock::GetNextDeadline());
    Clock::Advance(100);
    EXPECT_EQ((std::vector<Firing>{{"t", 100}}), m_fired);
}

TEST_F(ClockTest, SwitchingModesKeepsPendingTimersAndTicksRunningForward)
{
    Record(500, "t");
    const std::int64_t deadline = Clock::GetNextDeadline();
    Clock::Advance(200);
    const std::int64_t virtualTicks = Clock::GetTicks();

    // Real mode keeps the ticks moving forward from the virtual value and keeps the pending
    // deadline.
    Clock::UseRealTime();
    EXPECT_EQ(ClockMode::Real, Clock::GetMode());
    EXPECT_GE(Clock::GetTicks(), virtualTicks);
    EXPECT_EQ(deadline, Clock::GetNextDeadline());
    EXPECT_FALSE(Clock::AdvanceToNextTimer());  // real time cannot be pushed

    // Returning to virtual time resumes from at least the ticks reached in real mode.
    // AdvanceToNextTimer then lands exactly on the original deadline.
    Clock::UseVirtualTime(At(2011, 3, 7));
    const std::int64_t resumedAt = Clock::GetTicks();
    EXPECT_GE(resumedAt, virtualTicks);
    EXPECT_EQ(deadline, Clock::GetNextDeadline());
    ASSERT_TRUE(Clock::AdvanceToNextTimer());
    EXPECT_EQ(1u, m_fired.size());
    EXPECT_EQ(deadline, Clock::GetTicks());
}

TEST_F(ClockTest, ResetForTestsDropsTimersWithoutRunningThem)
{
    Record(10, "dropped");
    // Reset drops the pending timer without calling it and leaves the clock in real mode. Even
    // after switching back and advancing 1000, nothing fires.
    Clock::ResetForTests();

    EXPECT_EQ(ClockMode::Real, Clock::GetMode());
    EXPECT_EQ(0u, Clock::GetPendingTimerCount());
    Clock::UseVirtualTime(At(2011, 3, 7));
    Clock::Advance(1000);
    EXPECT_TRUE(m_fired.empty());
}

TEST_F(ClockTest, ACallbackThatThrowsIsLoggedAndLaterTimersStillFire)
{
    // LogCapture collects log output so the test can check the exception message was logged.
    VunaDevice::LogCapture capture;
    Clock::Schedule(5, [] { throw std::runtime_error("boom"); });
    Record(5, "after");

    Clock::Advance(5);

    EXPECT_TRUE(capture.Contains("boom"));
    EXPECT_EQ((std::vector<Firing>{{"after", 5}}), m_fired);
}

TEST_F(ClockTest, AnEmptyCallbackIsRefused)
{
    // An empty callback gets id 0, the same id that Cancel rejects, and nothing is queued.
    EXPECT_EQ(0u, Clock::Schedule(10, std::function<void()>()));
    EXPECT_EQ(0u, Clock::GetPendingTimerCount());
}

// The one test on real time: a due timer reaches its callback through the
// asio timer on the event loop, without anyone advancing the clock.
TEST(ClockRealTimeTest, DueTimerFiresThroughTheEventLoop)
{
    // Resetting first leaves the clock in real mode with an empty queue, whatever earlier tests
    // did.
    Clock::ResetForTests();
    bool fired = false;
    Clock::Schedule(0, [&fired] { fired = true; });

    // Each RunOne may also pick up the leftovers of earlier cancelled waits.
    for (int i = 0; i < 20 && !fired; ++i) {
        EventLoop::RunOne(1000);
    }

    EXPECT_TRUE(fired);
    EXPECT_EQ(0u, Clock::GetPendingTimerCount());
    // Resetting again keeps this real-mode timer state from reaching later tests.
    Clock::ResetForTests();
}

}  // namespace
