#pragma once
// The application's one event thread: a single boost::asio::io_context. Every
// platform event (timers, network, image downloads, input) is delivered by
// running this loop; nothing in the platform starts a thread of its own.

#include <cstddef>
#include <functional>

namespace boost { namespace asio {
class io_context;
}}  // namespace boost::asio

namespace Osp { namespace Base { namespace Runtime {

class EventLoop {
public:
    static boost::asio::io_context& GetContext();

    // Runs handlers until Stop() is called or no work is left.
    static void Run();
    static void Stop();
    // Runs every handler that is ready now, without blocking; returns how many ran.
    static std::size_t RunPending();
    // Runs at most one handler, waiting for it at most timeoutMs of real time
    // (network I/O); returns how many ran (0 or 1).
    static std::size_t RunOne(int timeoutMs);
    // Queues fn to run on the event thread.
    static void Post(std::function<void()> fn);

    EventLoop() = delete;
};

}}}  // namespace Osp::Base::Runtime
