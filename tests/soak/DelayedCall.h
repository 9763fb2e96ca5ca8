#pragma once
// A call made once after a delay on the platform's clock (virtual in the
// soak), through the app's own Timer; destroying it before then cancels it.

#include <functional>
#include <memory>

#include "vuna/base/Timer.h"

namespace TavroSoak {

class DelayedCall : public Osp::Base::Runtime::ITimerEventListener, public std::enable_shared_from_this<DelayedCall> {
public:
    static std::shared_ptr<DelayedCall> Start(int delayMs, std::function<void()> call);
    DelayedCall(const DelayedCall&) = delete;
    DelayedCall& operator=(const DelayedCall&) = delete;

    void Cancel();
    void OnTimerExpired(Osp::Base::Runtime::Timer& timer) override;

private:
    explicit DelayedCall(std::function<void()> call) : m_call(std::move(call)) {}

    Osp::Base::Runtime::Timer m_timer;
    std::function<void()> m_call;
};

}  // namespace TavroSoak
