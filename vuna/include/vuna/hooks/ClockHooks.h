#pragma once
// The clock's hooks for the device. In real mode the clock follows the
// machine's clocks. In virtual mode (tests, a driver's fast-forward) time
// stands still until Advance moves it; due timers then fire in deadline
// order, each at its own deadline, through the same dispatch as in real
// mode. Everything here runs on the event thread. Part of the device's side
// of the platform: drivers and tests use it, an app never does.

#include <cstddef>
#include <cstdint>

#include "vuna/base/DateTime.h"

namespace Osp { namespace Hooks {

enum class ClockMode { Real, Virtual };

class ClockHooks {
public:
    static ClockMode GetMode();
    // Switches to virtual time: ticks continue from their current value and
    // the wall clock reads wallStart. Pending timers keep their deadlines.
    static void UseVirtualTime(const Osp::Base::DateTime& wallStart);
    static void UseRealTime();

    // Milliseconds on a monotonic scale (since the process started, in real mode).
    static std::int64_t GetTicks();
    // Local wall-clock time; in virtual mode it moves with the ticks.
    static Osp::Base::DateTime GetWallTime();
    // Sets the wall clock of the current mode; ticks and timer deadlines are
    // unaffected. Real mode keeps the shift for as long as the process runs.
    static void SetWallTime(const Osp::Base::DateTime& wallTime);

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

    // Test isolation: drops every pending timer without running it, returns
    // to real time and removes any shift of the real wall clock. Ticks keep
    // running on from where they are. A Timer that was armed still reports
    // IsRunning until it is cancelled or started again.
    static void Reset();

    ClockHooks() = delete;
};

}}  // namespace Osp::Hooks
