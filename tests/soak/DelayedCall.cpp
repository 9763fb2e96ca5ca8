#include "DelayedCall.h"

namespace TavroSoak {

std::shared_ptr<DelayedCall> DelayedCall::Start(int delayMs, std::function<void()> call)
{
    std::shared_ptr<DelayedCall> delayed(new DelayedCall(std::move(call)));
    delayed->m_timer.Construct(*delayed);
    delayed->m_timer.Start(delayMs);
    return delayed;
}

void DelayedCall::Cancel()
{
    m_timer.Cancel();
    m_call = nullptr;
}

void DelayedCall::OnTimerExpired(Osp::Base::Runtime::Timer&)
{
    // The call may drop the last other owner of this object.
    const std::shared_ptr<DelayedCall> keep = shared_from_this();
    const std::function<void()> call = std::move(m_call);
    m_call = nullptr;
    if (call) {
        call();
    }
}

}  // namespace TavroSoak
