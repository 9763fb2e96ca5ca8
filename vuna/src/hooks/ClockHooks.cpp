/*
 * Passes each call straight to the runtime Clock: choosing virtual or real time, reading and
 * setting wall time and ticks, advancing time, inspecting pending timers and resetting the clock.
 */
#include "vuna/hooks/ClockHooks.h"

#include "base/Clock.h"

namespace Osp { namespace Hooks {

using Osp::Base::Runtime::Clock;

ClockMode ClockHooks::GetMode()
{
    // Any mode other than Virtual is reported as Real.
    return Clock::GetMode() == Osp::Base::Runtime::ClockMode::Virtual ? ClockMode::Virtual : ClockMode::Real;
}

void ClockHooks::UseVirtualTime(const Osp::Base::DateTime& wallStart)
{
    Clock::UseVirtualTime(wallStart);
}

void ClockHooks::UseRealTime()
{
    Clock::UseRealTime();
}

std::int64_t ClockHooks::GetTicks()
{
    return Clock::GetTicks();
}

Osp::Base::DateTime ClockHooks::GetWallTime()
{
    return Clock::GetWallTime();
}

void ClockHooks::SetWallTime(const Osp::Base::DateTime& wallTime)
{
    Clock::SetWallTime(wallTime);
}

void ClockHooks::Advance(std::int64_t ms)
{
    Clock::Advance(ms);
}

bool ClockHooks::AdvanceToNextTimer()
{
    return Clock::AdvanceToNextTimer();
}

std::int64_t ClockHooks::GetNextDeadline()
{
    return Clock::GetNextDeadline();
}

std::size_t ClockHooks::GetPendingTimerCount()
{
    return Clock::GetPendingTimerCount();
}

void ClockHooks::Reset()
{
    // Reset maps onto Clock::ResetForTests, the only hook here whose name differs from the call it
    // makes.
    Clock::ResetForTests();
}

}}  // namespace Osp::Hooks
