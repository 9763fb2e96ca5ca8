#pragma once
// The platform's time source. In real mode it follows the machine's clocks.
// In virtual mode (tests, the simulator's fast-forward) time stands still
// until Advance moves it; due timers then fire in deadline order, each at its
// own deadline, through the same dispatch as in real mode.

#include <cstddef>
#include <cstdint>
#include <functional>

#include "vuna/base/DateTime.h"

namespace Osp { namespace Base { namespace Runtime {

enum class ClockMode { Real, Virtual };

class Clock {
public:
    typedef std::uint64_t TimerId;  // 0 is never a valid id

    static ClockMode GetMode();
    // Switches to virtual time: ticks continue from their current value and
    // the wall clock reads wallStart. Pending timers keep their deadlines.
    static void UseVirtualTime(const DateTime& wallStart);
    static void UseRealTime();

    // Milliseconds on a monotonic scale (since the process started, in real mode).
    static std::int64_t GetTicks();
    // Local wall-clock time. In virtual mode it moves with the ticks, a
    // second for every 1000 ms, counting the milliseconds in between.
    static DateTime GetWallTime();
    // Universal time, shifted by as much as SetWallTime shifted the wall
    // clock; in virtual mode the virtual wall clock itself.
    static DateTime GetUtcTime();
    // Sets the wall clock of the current mode; ticks and timer deadlines are
    // unaffected. Real mode keeps the shift for as long as the process runs.
    static void SetWallTime(const DateTime& wallTime);

    // Virtual mode only (ignored in real mode): moves time forward by ms,
    // firing every timer that falls due on the way, in order, including
    // timers that those callbacks start within the window. A negative ms
    // counts as 0, which fires what is due now. A callback that keeps
    // rescheduling itself with delay 0 never lets Advance return.
    static void Advance(std::int64_t ms);
    // Virtual mode only: jumps to the earliest deadline and fires what is due
    // then. False when no timer is pending.
    static bool AdvanceToNextTimer();
    // Ticks at which the earliest timer falls due, or -1 when none is pending.
    static std::int64_t GetNextDeadline();
    static std::size_t GetPendingTimerCount();

    // Platform-internal scheduling. fn runs on the event thread when the
    // delay has passed; timers with the same deadline run in the order they
    // were scheduled. A negative delay counts as 0. Cancel returns false when
    // the timer already ran or was cancelled; it is safe from inside any callback.
    // A timer scheduled by a callback waits for the next dispatch pass even
    // when it is already due, so in real mode other events get their turn.
    // Returns 0 (and logs) for an empty fn or when memory runs out.
    static TimerId Schedule(std::int64_t delayMs, std::function<void()> fn);
    static bool Cancel(TimerId id);

    // Test isolation: drops every pending timer without running it, returns
    // to real time and removes any shift of the real wall clock. Ticks keep
    // running on from where they are. A Timer that was armed still reports
    // IsRunning until it is cancelled or started again.
    static void ResetForTests();

    Clock() = delete;
};

}}}  // namespace Osp::Base::Runtime
