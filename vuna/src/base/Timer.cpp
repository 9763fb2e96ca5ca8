/*
 * Runs one pending countdown at a time through Clock and reports its end to the listener set once
 * by Construct. m_id holds the scheduled id while a countdown is pending and 0 otherwise; Start
 * replaces a pending one, and Cancel, Expire and the destructor clear it.
 */
#include "vuna/base/Timer.h"

#include "base/LastResult.h"
#include "vuna/base/Log.h"

namespace Osp { namespace Base { namespace Runtime {

Timer::~Timer()
{
    if (m_id != 0) {
        Clock::Cancel(m_id);
    }
}

result Timer::Construct(ITimerEventListener& listener)
{
    if (m_pListener != nullptr) {
        AppLogException("The timer is already constructed.");
        return Recorded(E_INVALID_STATE);
    }
    m_pListener = &listener;
    return Recorded(E_SUCCESS);
}

result Timer::Start(int timeoutMs)
{
    if (m_pListener == nullptr) {
        AppLogException("The timer is not constructed.");
        return Recorded(E_INVALID_STATE);
    }
    if (timeoutMs < 0) {
        AppLogException("A timer cannot run for %d ms.", timeoutMs);
        return Recorded(E_INVALID_ARG);
    }
    if (m_id != 0) {
        Clock::Cancel(m_id);
        m_id = 0;
    }
    m_id = Clock::Schedule(timeoutMs, [this] { Expire(); });
    // Clock::Schedule returning 0 is reported as out of memory, and the timer is left idle.
    return Recorded(m_id != 0 ? E_SUCCESS : E_OUT_OF_MEMORY);
}

result Timer::Cancel()
{
    if (m_pListener == nullptr) {
        AppLogException("The timer is not constructed.");
        return Recorded(E_INVALID_STATE);
    }
    if (m_id != 0) {
        Clock::Cancel(m_id);
        m_id = 0;
    }
    return Recorded(E_SUCCESS);
}

void Timer::Expire()
{
    // Cleared first, so a Start made by the listener keeps its new id.
    m_id = 0;
    // The listener may start this timer again or delete it: nothing of this
    // object is touched once the call has begun.
    m_pListener->OnTimerExpired(*this);
}

}}}  // namespace Osp::Base::Runtime
