/*
 * Exposes the platform's Osp::Base::Runtime::Clock to the device: switching between virtual and
 * real time, reading and setting wall time, and stepping virtual time through pending timers. Each
 * method forwards one call, so all clock state is the platform clock's own.
 */
#include "vuna/device/DeviceClock.h"

#include "base/Clock.h"

namespace VunaDevice {

using Osp::Base::Runtime::Clock;

ClockMode DeviceClock::GetMode()
{
    // Any platform mode other than Virtual is reported as Real.
    return Clock::GetMode() == Osp::Base::Runtime::ClockMode::Virtual ? ClockMode::Virtual : ClockMode::Real;
}

void DeviceClock::UseVirtualTime(const Osp::Base::DateTime& wallStart)
{
    Clock::UseVirtualTime(wallStart);
}

void DeviceClock::UseRealTime()
{
    Clock::UseRealTime();
}

std::int64_t DeviceClock::GetTicks()
{
    return Clock::GetTicks();
}

Osp::Base::DateTime DeviceClock::GetWallTime()
{
    return Clock::GetWallTime();
}

void DeviceClock::SetWallTime(const Osp::Base::DateTime& wallTime)
{
    Clock::SetWallTime(wallTime);
}

void DeviceClock::Advance(std::int64_t ms)
{
    Clock::Advance(ms);
}

bool DeviceClock::AdvanceToNextTimer()
{
    return Clock::AdvanceToNextTimer();
}

std::int64_t DeviceClock::GetNextDeadline()
{
    return Clock::GetNextDeadline();
}

std::size_t DeviceClock::GetPendingTimerCount()
{
    return Clock::GetPendingTimerCount();
}

// Forwards to the platform clock's test reset.
void DeviceClock::Reset()
{
    Clock::ResetForTests();
}

}  // namespace VunaDevice
