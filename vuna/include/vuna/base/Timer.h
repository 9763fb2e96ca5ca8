#pragma once
// A one-shot timer. Start arms it for a number of milliseconds; when they
// have passed (on the platform clock), OnTimerExpired is called once on the
// event thread; timers due at the same moment expire in the order they were
// started. The timer is no longer running during that call, so the listener
// may Start it again, or delete it. Cancel and destruction guarantee that no
// expiry is delivered afterwards.

#include "vuna/base/Clock.h"
#include "vuna/base/Object.h"
#include "vuna/base/Result.h"

namespace Osp { namespace Base { namespace Runtime {

class Timer;

class ITimerEventListener {
public:
    virtual ~ITimerEventListener() = default;
    virtual void OnTimerExpired(Timer& timer) = 0;
};

class Timer : public Object {
public:
    Timer() = default;
    ~Timer() override;
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    // The listener is not owned and must outlive the timer (or Cancel it).
    // E_INVALID_STATE when already constructed.
    result Construct(ITimerEventListener& listener);
    // E_INVALID_STATE before Construct, E_INVALID_ARG for a negative timeout.
    // Starting a running timer re-arms it from now.
    result Start(int timeoutMs);
    // E_INVALID_STATE before Construct; succeeds whether or not it was running.
    result Cancel();
    bool IsRunning() const { return m_id != 0; }

private:
    void Expire();

    ITimerEventListener* m_pListener = nullptr;  // not owned
    Clock::TimerId m_id = 0;
};

}}}  // namespace Osp::Base::Runtime
