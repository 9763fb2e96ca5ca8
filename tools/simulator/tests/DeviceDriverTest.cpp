// The device driver's own calls, as a live front-end uses them: the paced
// clock (on a real-time source the test moves) and input straight to the
// screen.
#include "DeviceDriver.h"

#include <gtest/gtest.h>

#include <chrono>

#include "ButtonSession.h"
#include "ScreenTapper.h"
#include "vuna/base/Timer.h"
#include "vuna/device/DeviceClock.h"
#include "vuna/ui/controls/Form.h"
#include "vuna/ui/controls/Frame.h"

namespace VunaSim { namespace {

using std::chrono::milliseconds;
using VunaDevice::DeviceClock;

class TimerCount : public Osp::Base::Runtime::ITimerEventListener {
public:
    void OnTimerExpired(Osp::Base::Runtime::Timer&) override { ++expired; }
    int expired = 0;
};

class DeviceDriverTest : public ButtonSession {
protected:
    // Starts the button app with the paced clock on the test's real-time source.
    DeviceDriver* StartPaced()
    {
        if (StartButtonSession() == nullptr) {
            return nullptr;
        }
        m_session->GetDriver().SetRealTimeSource([this] { return m_realNow; });
        return &m_session->GetDriver();
    }
    // One paced slice after ms of real time; slices wait 0 ms for I/O.
    void Pace(DeviceDriver& driver, int ms, double speed)
    {
        m_realNow += milliseconds(ms);
        driver.RunRealTime(0, speed);
    }

    std::chrono::steady_clock::time_point m_realNow;
};

TEST_F(DeviceDriverTest, ThePacedClockMovesByRealTimeTimesTheSpeed)
{
    const struct {
        double speed;
        int realStepMs;
        int steps;
        std::int64_t advancedMs;
    } cases[] = {
        {1, 40, 3, 120},   // real time
        {0, 40, 3, 0},     // paused
        {10, 25, 4, 1000}, // ten times faster
        {0.5, 3, 4, 6},    // half speed: the half milliseconds add up
        {-2, 40, 2, 0},    // no speed below a pause
    };
    for (const auto& c : cases) {
        DeviceDriver* pDriver = StartPaced();
        ASSERT_NE(nullptr, pDriver);
        Pace(*pDriver, 500, c.speed);  // the first slice only sets the start
        const std::int64_t start = DeviceClock::GetTicks();
        for (int i = 0; i < c.steps; ++i) {
            Pace(*pDriver, c.realStepMs, c.speed);
        }
        EXPECT_EQ(c.advancedMs, DeviceClock::GetTicks() - start) << "speed " << c.speed;
    }
}

TEST_F(DeviceDriverTest, TheAppsTimersFireWhenThePacedClockReachesThem)
{
    DeviceDriver* pDriver = StartPaced();
    ASSERT_NE(nullptr, pDriver);
    TimerCount count;
    Osp::Base::Runtime::Timer timer;
    ASSERT_EQ(E_SUCCESS, timer.Construct(count));
    Pace(*pDriver, 0, 10);
    ASSERT_EQ(E_SUCCESS, timer.Start(1000));
    for (int i = 0; i < 9; ++i) {
        Pace(*pDriver, 10, 10);
    }
    EXPECT_EQ(0, count.expired) << "fired after 900 ms of a 1000 ms timer";
    Pace(*pDriver, 10, 10);
    EXPECT_EQ(1, count.expired);
    // Paused, a due time is never reached, however long the wait.
    ASSERT_EQ(E_SUCCESS, timer.Start(1));
    Pace(*pDriver, 60000, 0);
    EXPECT_EQ(1, count.expired);
    timer.Cancel();
}

TEST_F(DeviceDriverTest, OnTheRealClockAnySpeedButOneSwitchesToVirtualTime)
{
    m_options.clock = ClockChoice::Real;
    DeviceDriver* pDriver = StartPaced();
    ASSERT_NE(nullptr, pDriver);
    Pace(*pDriver, 0, 1);
    EXPECT_EQ(VunaDevice::ClockMode::Real, DeviceClock::GetMode());
    Pace(*pDriver, 0, 4);
    ASSERT_EQ(VunaDevice::ClockMode::Virtual, DeviceClock::GetMode());
    const std::int64_t start = DeviceClock::GetTicks();
    Pace(*pDriver, 10, 4);
    Pace(*pDriver, 10, 1);
    EXPECT_EQ(50, DeviceClock::GetTicks() - start);
}

TEST_F(DeviceDriverTest, TouchesReachTheAppOnlyWhileItRuns)
{
    ButtonHost* pHost = StartButtonSession();
    ASSERT_NE(nullptr, pHost);
    DeviceDriver& driver = m_session->GetDriver();
    const Osp::Ui::Control* pButton = driver.GetFrame()->GetCurrentForm()->GetControl(L"pressButton", false);
    ASSERT_NE(nullptr, pButton);
    const Osp::Graphics::Point centre = ScreenTapper::CentreOf(*pButton);

    // A finger that slides off the button before it lifts presses nothing.
    EXPECT_TRUE(driver.Touch(Osp::Ui::TOUCH_PRESSED, centre));
    EXPECT_TRUE(driver.Touch(Osp::Ui::TOUCH_MOVED, Osp::Graphics::Point(centre.x, 700)));
    EXPECT_TRUE(driver.Touch(Osp::Ui::TOUCH_RELEASED, Osp::Graphics::Point(centre.x, 700)));
    EXPECT_EQ(0, pHost->GetPresses());
    EXPECT_TRUE(driver.Touch(Osp::Ui::TOUCH_PRESSED, centre));
    EXPECT_TRUE(driver.Touch(Osp::Ui::TOUCH_RELEASED, centre));
    EXPECT_EQ(1, pHost->GetPresses());
    EXPECT_TRUE(driver.PressSoftkey(Osp::Ui::Controls::SOFTKEY_0));
    EXPECT_TRUE(driver.IsAppEnded());

    driver.Finish();
    EXPECT_FALSE(driver.Tap(centre));
    EXPECT_FALSE(driver.PressOptionkey());
    std::string png;
    EXPECT_EQ(E_INVALID_STATE, driver.EncodeScreen(png));
    EXPECT_TRUE(png.empty());
}

}}  // namespace VunaSim
