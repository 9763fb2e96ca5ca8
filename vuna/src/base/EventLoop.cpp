#include "vuna/base/EventLoop.h"

#include <chrono>
#include <exception>
#include <utility>

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>

#include "vuna/base/Log.h"

namespace Osp { namespace Base { namespace Runtime {

namespace {

// An io_context that ran out of work, or was stopped, refuses to run again
// until restarted; every entry point restarts it so that the loop can be
// driven again and again (one test after another, one frame after another).
boost::asio::io_context& ReadyContext()
{
    boost::asio::io_context& context = EventLoop::GetContext();
    if (context.stopped()) {
        context.restart();
    }
    return context;
}

// A handler that throws must not take the whole event thread down with it:
// the exception is logged and counts as the handler having run.
void LogHandlerFailure()
{
    try {
        throw;
    } catch (const std::exception& e) {
        AppLogException("An event handler failed: %s", e.what());
    } catch (...) {
        AppLogException("An event handler failed with an unknown exception.");
    }
}

template <typename RunFn>
std::size_t RunOnceGuarded(RunFn run)
{
    try {
        return run();
    } catch (...) {
        LogHandlerFailure();
        return 1;
    }
}

// run() and poll() may be called again after a handler threw: they go on
// with the handlers that remain.
template <typename RunFn>
std::size_t RunAllGuarded(RunFn run)
{
    std::size_t count = 0;
    for (;;) {
        try {
            return count + run();
        } catch (...) {
            LogHandlerFailure();
            ++count;
        }
    }
}

}  // namespace

boost::asio::io_context& EventLoop::GetContext()
{
    // One context for the whole process; only the event thread runs it.
    static boost::asio::io_context context(1);
    return context;
}

void EventLoop::Run()
{
    boost::asio::io_context& context = ReadyContext();
    RunAllGuarded([&context] { return context.run(); });
}

void EventLoop::Stop()
{
    GetContext().stop();
}

std::size_t EventLoop::RunPending()
{
    boost::asio::io_context& context = ReadyContext();
    return RunAllGuarded([&context] { return context.poll(); });
}

std::size_t EventLoop::RunOne(int timeoutMs)
{
    boost::asio::io_context& context = ReadyContext();
    if (timeoutMs <= 0) {
        // run_one_for with no time left returns without looking at ready handlers.
        return RunOnceGuarded([&context] { return context.poll_one(); });
    }
    return RunOnceGuarded([&context, timeoutMs] { return context.run_one_for(std::chrono::milliseconds(timeoutMs)); });
}

void EventLoop::Post(std::function<void()> fn)
{
    if (!fn) {
        return;
    }
    try {
        boost::asio::post(GetContext(), std::move(fn));
    } catch (const std::exception& e) {
        AppLogException("Posting to the event thread failed: %s", e.what());
    }
}

}}}  // namespace Osp::Base::Runtime
