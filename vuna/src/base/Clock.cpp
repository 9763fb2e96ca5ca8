#include "base/Clock.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <exception>
#include <limits>
#include <map>
#include <new>
#include <unordered_map>
#include <utility>

#include <boost/asio/steady_timer.hpp>

#include "vuna/base/EventLoop.h"
#include "vuna/base/Log.h"

namespace Osp { namespace Base { namespace Runtime {

namespace {

typedef std::pair<std::int64_t, Clock::TimerId> QueueKey;  // deadline, then schedule order

struct ClockState {
    // Taking the context here constructs it first, so it outlives this state
    // and the asio timer can still be torn down at exit.
    ClockState() : asioTimer(EventLoop::GetContext()) {}

    ClockMode mode = ClockMode::Real;
    // Added to the steady clock so that ticks run on where virtual time left them.
    std::int64_t realTickOffset = 0;
    // Seconds by which SetWallTime moved the real wall clock.
    std::int64_t realWallOffset = 0;

    std::int64_t virtualTicks = 0;
    DateTime virtualWallBase;  // the virtual wall clock at virtualWallBaseTicks
    std::int64_t virtualWallBaseTicks = 0;

    Clock::TimerId lastId = 0;  // ids grow with every Schedule: they are the sequence numbers
    std::map<QueueKey, std::function<void()>> queue;
    std::unordered_map<Clock::TimerId, std::int64_t> deadlineById;

    boost::asio::steady_timer asioTimer;
    std::int64_t armedDeadline = -1;  // what asioTimer waits for; -1 when idle
    // Bumped on every re-arm: a completion of an older wait is stale and ignored.
    std::uint64_t armGeneration = 0;
};

ClockState& State()
{
    static ClockState state;
    return state;
}

std::chrono::steady_clock::time_point ProcessStart()
{
    static const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    return start;
}

// Pins the start of the tick scale to start-up rather than to the first reading.
[[maybe_unused]] const std::chrono::steady_clock::time_point g_pinnedStart = ProcessStart();

std::int64_t SteadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - ProcessStart())
        .count();
}

DateTime FromBrokenDownTime(const std::tm& tm)
{
    DateTime value;
    // A leap second (tm_sec 60) has no place on this calendar.
    value.SetValue(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, std::min(tm.tm_sec, 59));
    return value;
}

DateTime MachineLocalTime()
{
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    localtime_r(&now, &tm);
    return FromBrokenDownTime(tm);
}

DateTime MachineUtcTime()
{
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    gmtime_r(&now, &tm);
    return FromBrokenDownTime(tm);
}

DateTime Shifted(DateTime value, std::int64_t seconds)
{
    value.AddSeconds(seconds);  // past year 9999 the unshifted value is the best answer left
    return value;
}

std::int64_t CurrentTicks(const ClockState& s)
{
    return s.mode == ClockMode::Virtual ? s.virtualTicks : SteadyMs() + s.realTickOffset;
}

void LogCallbackFailure()
{
    try {
        throw;
    } catch (const std::exception& e) {
        AppLogException("A timer callback failed: %s", e.what());
    } catch (...) {
        AppLogException("A timer callback failed with an unknown exception.");
    }
}

// Runs, in deadline order, the timers due at now that were scheduled before
// this pass began; later ones wait for the next pass. The queue is re-read
// after every callback, since a callback may cancel or schedule timers.
void RunDue(ClockState& s, std::int64_t now)
{
    const Clock::TimerId lastBeforePass = s.lastId;
    while (!s.queue.empty()) {
        auto it = s.queue.begin();
        if (it->first.first > now || it->first.second > lastBeforePass) {
            break;
        }
        std::function<void()> fn = std::move(it->second);
        s.deadlineById.erase(it->first.second);
        s.queue.erase(it);
        try {
            fn();
        } catch (...) {
            LogCallbackFailure();
        }
    }
}

void Rearm(ClockState& s);

void OnAsioTimer(std::uint64_t generation, const boost::system::error_code& ec)
{
    ClockState& s = State();
    if (generation != s.armGeneration || ec == boost::asio::error::operation_aborted) {
        return;
    }
    s.armedDeadline = -1;
    if (s.mode == ClockMode::Real) {
        RunDue(s, CurrentTicks(s));
    }
    Rearm(s);
}

// Points the one asio timer at the earliest deadline. It stays idle in
// virtual mode and when nothing is pending, so that EventLoop::Run can run
// out of work.
void Rearm(ClockState& s)
{
    const std::int64_t next = s.queue.empty() ? -1 : s.queue.begin()->first.first;
    const std::int64_t wanted = s.mode == ClockMode::Real ? next : -1;
    if (wanted == s.armedDeadline) {
        return;
    }
    ++s.armGeneration;
    s.armedDeadline = -1;
    try {
        if (wanted < 0) {
            s.asioTimer.cancel();
            return;
        }
        // Far deadlines would overflow the nanosecond time point.
        constexpr std::int64_t FAR_MS = std::int64_t(1) << 40;
        const std::int64_t steadyMs = wanted - s.realTickOffset;
        if (steadyMs > FAR_MS) {
            s.asioTimer.expires_at(boost::asio::steady_timer::time_point::max());
        } else {
            s.asioTimer.expires_at(ProcessStart() + std::chrono::milliseconds(steadyMs));
        }
        const std::uint64_t generation = s.armGeneration;
        s.asioTimer.async_wait([generation](const boost::system::error_code& ec) { OnAsioTimer(generation, ec); });
        s.armedDeadline = wanted;
    } catch (const std::exception& e) {
        AppLogException("Arming the event loop timer failed: %s", e.what());
    }
}

}  // namespace

ClockMode Clock::GetMode()
{
    return State().mode;
}

void Clock::UseVirtualTime(const DateTime& wallStart)
{
    ClockState& s = State();
    s.virtualTicks = CurrentTicks(s);
    s.mode = ClockMode::Virtual;
    s.virtualWallBase = wallStart;
    s.virtualWallBaseTicks = s.virtualTicks;
    Rearm(s);
}

void Clock::UseRealTime()
{
    ClockState& s = State();
    if (s.mode == ClockMode::Real) {
        return;
    }
    s.realTickOffset = s.virtualTicks - SteadyMs();
    s.mode = ClockMode::Real;
    Rearm(s);
}

std::int64_t Clock::GetTicks()
{
    return CurrentTicks(State());
}

DateTime Clock::GetWallTime()
{
    const ClockState& s = State();
    if (s.mode == ClockMode::Virtual) {
        return Shifted(s.virtualWallBase, (s.virtualTicks - s.virtualWallBaseTicks) / 1000);
    }
    return Shifted(MachineLocalTime(), s.realWallOffset);
}

DateTime Clock::GetUtcTime()
{
    const ClockState& s = State();
    if (s.mode == ClockMode::Virtual) {
        return GetWallTime();
    }
    return Shifted(MachineUtcTime(), s.realWallOffset);
}

void Clock::SetWallTime(const DateTime& wallTime)
{
    ClockState& s = State();
    if (s.mode == ClockMode::Virtual) {
        s.virtualWallBase = wallTime;
        s.virtualWallBaseTicks = s.virtualTicks;
    } else {
        s.realWallOffset = wallTime.ToUnixSeconds() - MachineLocalTime().ToUnixSeconds();
    }
}

void Clock::Advance(std::int64_t ms)
{
    ClockState& s = State();
    if (s.mode != ClockMode::Virtual) {
        return;
    }
    const std::int64_t target = s.virtualTicks + std::max<std::int64_t>(ms, 0);
    // Deadline by deadline, so that each callback sees the time it was due at
    // and timers it starts within the window fire in their turn.
    while (s.mode == ClockMode::Virtual && !s.queue.empty()) {
        const std::int64_t next = s.queue.begin()->first.first;
        if (next > target) {
            break;
        }
        s.virtualTicks = std::max(s.virtualTicks, next);
        RunDue(s, s.virtualTicks);
    }
    // A callback may have switched to real time, or advanced further itself.
    if (s.mode == ClockMode::Virtual) {
        s.virtualTicks = std::max(s.virtualTicks, target);
    }
}

bool Clock::AdvanceToNextTimer()
{
    ClockState& s = State();
    if (s.mode != ClockMode::Virtual || s.queue.empty()) {
        return false;
    }
    Advance(s.queue.begin()->first.first - s.virtualTicks);
    return true;
}

std::int64_t Clock::GetNextDeadline()
{
    const ClockState& s = State();
    return s.queue.empty() ? -1 : s.queue.begin()->first.first;
}

std::size_t Clock::GetPendingTimerCount()
{
    return State().queue.size();
}

Clock::TimerId Clock::Schedule(std::int64_t delayMs, std::function<void()> fn)
{
    if (!fn) {
        AppLogException("A timer needs a callback.");
        return 0;
    }
    ClockState& s = State();
    const std::int64_t now = CurrentTicks(s);
    const std::int64_t delay = std::max<std::int64_t>(delayMs, 0);
    const std::int64_t deadline =
        delay > std::numeric_limits<std::int64_t>::max() - now ? std::numeric_limits<std::int64_t>::max() : now + delay;
    const TimerId id = ++s.lastId;
    const QueueKey key(deadline, id);
    try {
        s.queue.emplace(key, std::move(fn));
        s.deadlineById.emplace(id, deadline);
    } catch (const std::bad_alloc&) {
        s.queue.erase(key);
        AppLogException("Out of memory scheduling a timer.");
        return 0;
    }
    Rearm(s);
    return id;
}

bool Clock::Cancel(TimerId id)
{
    ClockState& s = State();
    const auto found = s.deadlineById.find(id);
    if (found == s.deadlineById.end()) {
        return false;
    }
    const auto entry = s.queue.find(QueueKey(found->second, id));
    // Destroyed only once the queue is consistent again: its captures may call back in here.
    std::function<void()> dropped = std::move(entry->second);
    s.queue.erase(entry);
    s.deadlineById.erase(found);
    Rearm(s);
    return true;
}

void Clock::ResetForTests()
{
    ClockState& s = State();
    std::map<QueueKey, std::function<void()>> dropped;
    dropped.swap(s.queue);
    s.deadlineById.clear();
    UseRealTime();
    s.realWallOffset = 0;
    Rearm(s);
}

}}}  // namespace Osp::Base::Runtime
