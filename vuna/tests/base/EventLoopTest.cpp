/*
 * Tests the static EventLoop. Handlers queued with Post run only when RunPending, Run or RunOne is
 * called, and they run in posting order. Run returns once the work runs out, and Stop ends it
 * early while leaving queued handlers for later. A handler that throws is logged and the loop
 * carries on. Because the loop is shared, SetUp and TearDown drain it so no test sees another's
 * work.
 */
#include "vuna/base/EventLoop.h"

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vuna/base/Log.h"
#include "vuna/device/DeviceClock.h"
#include "vuna/device/DeviceLog.h"

using Osp::Base::Runtime::EventLoop;

namespace {

class EventLoopTest : public ::testing::Test {
protected:
    // No timer of another test may keep the loop busy.
    void SetUp() override
    {
        VunaDevice::DeviceClock::Reset();
        EventLoop::RunPending();
    }
    // Drains anything a test left queued, such as the handler left over after Stop.
    void TearDown() override { EventLoop::RunPending(); }

    std::function<void()> Note(const std::string& name)
    {
        // name is captured by value because the handler runs after Note has returned.
        return [this, name] { m_ran.push_back(name); };
    }

    std::vector<std::string> m_ran;
};

TEST_F(EventLoopTest, RunPendingRunsPostedHandlersInOrder)
{
    EventLoop::Post(Note("a"));
    EventLoop::Post(Note("b"));
    EventLoop::Post(Note("c"));
    EXPECT_TRUE(m_ran.empty());

    // RunPending returns how many handlers it ran, so a second call with nothing queued returns 0.
    EXPECT_EQ(3u, EventLoop::RunPending());
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), m_ran);
    EXPECT_EQ(0u, EventLoop::RunPending());
}

TEST_F(EventLoopTest, RunReturnsWhenWorkRunsOutAndCanBeRunAgain)
{
    for (const char* round : {"first", "second", "third"}) {
        EventLoop::Post(Note(round));
        // Each Run drains its round and returns, and a later Post and Run work again.
        EventLoop::Run();
    }
    EXPECT_EQ((std::vector<std::string>{"first", "second", "third"}), m_ran);
}

TEST_F(EventLoopTest, StopEndsRunAndLeavesTheRestForLater)
{
    EventLoop::Post([this] {
        m_ran.push_back("stopper");
        EventLoop::Stop();
    });
    EventLoop::Post(Note("left over"));

    EventLoop::Run();
    EXPECT_EQ((std::vector<std::string>{"stopper"}), m_ran);

    // The handler posted after the stopper was never run and is still queued.
    EXPECT_EQ(1u, EventLoop::RunPending());
    EXPECT_EQ((std::vector<std::string>{"stopper", "left over"}), m_ran);
}

TEST_F(EventLoopTest, RunOneRunsAtMostOneHandler)
{
    EventLoop::Post(Note("a"));
    EventLoop::Post(Note("b"));

    EXPECT_EQ(1u, EventLoop::RunOne(100));
    EXPECT_EQ((std::vector<std::string>{"a"}), m_ran);
    EXPECT_EQ(1u, EventLoop::RunOne(0));
    EXPECT_EQ(0u, EventLoop::RunOne(0));
    // Without work it returns 0 (at once: there is nothing to wait for).
    EXPECT_EQ(0u, EventLoop::RunOne(200));
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), m_ran);
}

TEST_F(EventLoopTest, AHandlerThatThrowsIsLoggedAndTheLoopGoesOn)
{
    VunaDevice::LogCapture capture;
    EventLoop::Post([] { throw std::runtime_error("handler exploded"); });
    EventLoop::Post(Note("after"));

    // The count includes the handler that threw.
    EXPECT_EQ(2u, EventLoop::RunPending());
    EXPECT_EQ((std::vector<std::string>{"after"}), m_ran);
    EXPECT_TRUE(capture.Contains("handler exploded"));
}

}  // namespace
