/*
 * Drives the platform event loop from a test. RunUntil checks its condition, runs at most one
 * event with RunOne(10) when the condition is false, and checks again until the deadline passes.
 * DrainEventLoop runs only work that is already pending.
 */
#include "RunLoop.h"

#include <chrono>

#include "vuna/base/EventLoop.h"

namespace VunaTest {

using Osp::Base::Runtime::EventLoop;

// The deadline is fixed once, before the first check, so slow events cannot stretch the total
// wait.
bool RunUntil(const std::function<bool()>& done, int maxWaitMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxWaitMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            // The condition is checked once more at the deadline, so an event handled during the
            // last RunOne still counts as success.
            return done();
        }
        EventLoop::RunOne(10);
    }
    return true;
}

void DrainEventLoop()
{
    // The empty body is intended: the condition does all the work, running rounds until one finds
    // nothing pending. The cap of 100 rounds stops work that keeps posting more work from spinning
    // forever.
    for (int round = 0; round < 100 && EventLoop::RunPending() > 0; ++round) {
    }
}

}  // namespace VunaTest
