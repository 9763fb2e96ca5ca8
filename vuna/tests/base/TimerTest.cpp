/*
 * Tests the one-shot Timer on the virtual clock of the VirtualTimeTest fixture.
 * DeviceClock::Advance moves time forward and runs every due expiry during that call, so each
 * expiry is recorded at an exact tick. RecordingListener records the elapsed ticks and whether the
 * timer still counts as running at each callback, then runs an optional hook. Through that hook,
 * tests restart, cancel or delete timers from inside the callback. After cancel or destruction no
 * expiry may arrive and no pending timer may remain, and misuse returns an error code that is also
 * stored as the last result.
 */
#include "vuna/base/Timer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "base/VirtualTimeFixture.h"
#include "vuna/device/DeviceClock.h"

using VunaDevice::DeviceClock;
using Osp::Base::Runtime::ITimerEventListener;
using Osp::Base::Runtime::Timer;

namespace {

// Records each expiry (ticks since the test began) and then runs whatever the
// test wants done inside the callback.
class RecordingListener : public ITimerEventListener {
public:
    // The elapsed-time source is passed in, so the listener reports fixture time; the misuse test,
    // which has no clock, passes a constant.
    explicit RecordingListener(std::function<std::int64_t()> elapsed) : m_elapsed(std::move(elapsed)) {}

    void OnTimerExpired(Timer& timer) override
    {
        m_expiries.push_back(m_elapsed());
        // Recorded before the hook runs, so it shows the state the timer has on entry to the
        // callback.
        m_runningDuringCall.push_back(timer.IsRunning());
        // The hook is optional, and calling an empty std::function would throw.
        if (m_onExpired) {
            m_onExpired(timer);
        }
    }

    std::vector<std::int64_t> m_expiries;
    std::vector<bool> m_runningDuringCall;
    std::function<void(Timer&)> m_onExpired;

private:
    std::function<std::int64_t()> m_elapsed;
};

class TimerTest : public VunaTest::VirtualTimeTest {
protected:
    void SetUp() override
    {
        VirtualTimeTest::SetUp();
        // Construct binds m_listener, which is declared before m_timer, so it is built first and
        // destroyed after the timer.
        ASSERT_EQ(E_SUCCESS, m_timer.Construct(m_listener));
    }

    RecordingListener m_listener{[this] { return Elapsed(); }};
    Timer m_timer;
};

TEST_F(TimerTest, ExpiresOnceWhenItsTimeHasPassed)
{
    ASSERT_EQ(E_SUCCESS, m_timer.Start(100));
    EXPECT_TRUE(m_timer.IsRunning());

    DeviceClock::Advance(99);
    EXPECT_TRUE(m_listener.m_expiries.empty());
    DeviceClock::Advance(1);
    // Expiry came at exactly tick 100, and the further 1000 ticks add nothing, so the timer fires
    // only once per Start.
    DeviceClock::Advance(1000);

    EXPECT_EQ((std::vector<std::int64_t>{100}), m_listener.m_expiries);
    // The timer already counts as stopped while its own callback runs.
    EXPECT_EQ((std::vector<bool>{false}), m_listener.m_runningDuringCall);
    EXPECT_FALSE(m_timer.IsRunning());
}

TEST_F(TimerTest, ZeroTimeoutExpiresAtTheNextDispatch)
{
    ASSERT_EQ(E_SUCCESS, m_timer.Start(0));
    EXPECT_TRUE(m_listener.m_expiries.empty());
    // Start(0) does not call the listener at once; the next Advance, even by zero ticks, delivers
    // it.
    DeviceClock::Advance(0);
    EXPECT_EQ((std::vector<std::int64_t>{0}), m_listener.m_expiries);
}

TEST_F(TimerTest, ListenerMayStartTheTimerAgainWithinOneAdvance)
{
    // Each restart counts from the expiry tick, and the same Advance keeps delivering newly due
    // expiries, giving 50, 100 and 150 before the hook stops restarting.
    m_listener.m_onExpired = [this](Timer& timer) {
        if (m_listener.m_expiries.size() < 3) {
            EXPECT_EQ(E_SUCCESS, timer.Start(50));
        }
    };
    ASSERT_EQ(E_SUCCESS, m_timer.Start(50));

    DeviceClock::Advance(1000);

    EXPECT_EQ((std::vector<std::int64_t>{50, 100, 150}), m_listener.m_expiries);
    EXPECT_FALSE(m_timer.IsRunning());
}

TEST_F(TimerTest, ListenerMayDeleteTheTimer)
{
    auto owned = std::make_unique<Timer>();
    RecordingListener listener([this] { return Elapsed(); });
    // Resetting the pointer destroys the timer inside its own callback; afterwards nothing more
    // may be delivered and nothing may stay pending.
    listener.m_onExpired = [&owned](Timer& timer) {
        EXPECT_EQ(owned.get(), &timer);
        owned.reset();
    };
    ASSERT_EQ(E_SUCCESS, owned->Construct(listener));
    ASSERT_EQ(E_SUCCESS, owned->Start(10));

    DeviceClock::Advance(10);

    EXPECT_EQ(nullptr, owned);
    EXPECT_EQ((std::vector<std::int64_t>{10}), listener.m_expiries);
    EXPECT_EQ(0u, DeviceClock::GetPendingTimerCount());
}

TEST_F(TimerTest, StartingARunningTimerRearmsItFromNow)
{
    ASSERT_EQ(E_SUCCESS, m_timer.Start(100));
    DeviceClock::Advance(60);
    // Restarting at tick 60 replaces the old deadline with 60 + 100 = 160, so nothing fires at 100
    // and only one expiry is recorded.
    ASSERT_EQ(E_SUCCESS, m_timer.Start(100));

    DeviceClock::Advance(99);
    EXPECT_TRUE(m_listener.m_expiries.empty());
    DeviceClock::Advance(1000);

    EXPECT_EQ((std::vector<std::int64_t>{160}), m_listener.m_expiries);
    EXPECT_EQ(0u, DeviceClock::GetPendingTimerCount());
}

TEST_F(TimerTest, NothingIsDeliveredAfterCancelOrDestruction)
{
    enum class Ending { Cancel, Destroy };
    for (const Ending ending : {Ending::Cancel, Ending::Destroy}) {
        SCOPED_TRACE(ending == Ending::Cancel ? "cancel" : "destroy");
        RecordingListener listener([this] { return Elapsed(); });
        auto timer = std::make_unique<Timer>();
        ASSERT_EQ(E_SUCCESS, timer->Construct(listener));
        ASSERT_EQ(E_SUCCESS, timer->Start(30));
        // Tick 29 is one short of expiry, so both endings stop a timer that is about to fire.
        DeviceClock::Advance(29);

        if (ending == Ending::Cancel) {
            EXPECT_EQ(E_SUCCESS, timer->Cancel());
            EXPECT_FALSE(timer->IsRunning());
        } else {
            timer.reset();
        }
        DeviceClock::Advance(1000);

        EXPECT_TRUE(listener.m_expiries.empty());
        EXPECT_EQ(0u, DeviceClock::GetPendingTimerCount());
    }
}

TEST_F(TimerTest, AListenerCancellingAnotherTimerDueAtTheSameInstantSuppressesIt)
{
    RecordingListener otherListener([this] { return Elapsed(); });
    Timer other;
    ASSERT_EQ(E_SUCCESS, other.Construct(otherListener));
    // Both timers are due at tick 20, and the test expects m_timer's callback first; the cancel
    // then stops other even though it is already due.
    m_listener.m_onExpired = [&other](Timer&) { EXPECT_EQ(E_SUCCESS, other.Cancel()); };
    ASSERT_EQ(E_SUCCESS, m_timer.Start(20));
    ASSERT_EQ(E_SUCCESS, other.Start(20));

    DeviceClock::Advance(20);

    EXPECT_EQ((std::vector<std::int64_t>{20}), m_listener.m_expiries);
    EXPECT_TRUE(otherListener.m_expiries.empty());
}

TEST_F(TimerTest, CancelOnAnIdleTimerSucceeds)
{
    // Cancelling a constructed timer that is not running is not an error.
    EXPECT_EQ(E_SUCCESS, m_timer.Cancel());
    EXPECT_EQ(E_SUCCESS, GetLastResult());
}

TEST(TimerMisuseTest, RefusesCallsOutOfOrderAndNegativeTimeouts)
{
    // A plain test with no virtual clock, so elapsed time is a constant.
    RecordingListener listener([] { return std::int64_t(0); });
    Timer unconstructed;
    Timer constructed;
    ASSERT_EQ(E_SUCCESS, constructed.Construct(listener));

    struct Case {
        const char* what;
        std::function<result()> call;
        result expected;
    };
    // Calls on an unconstructed timer, a second Construct and a negative timeout each return their
    // code and also store it as the last result.
    const Case cases[] = {
        {"Start before Construct", [&] { return unconstructed.Start(10); }, E_INVALID_STATE},
        {"Cancel before Construct", [&] { return unconstructed.Cancel(); }, E_INVALID_STATE},
        {"second Construct", [&] { return constructed.Construct(listener); }, E_INVALID_STATE},
        {"negative timeout", [&] { return constructed.Start(-1); }, E_INVALID_ARG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.expected, c.call());
        EXPECT_EQ(c.expected, GetLastResult());
    }
    // The failed calls left both timers idle.
    EXPECT_FALSE(unconstructed.IsRunning());
    EXPECT_FALSE(constructed.IsRunning());
}

}  // namespace
