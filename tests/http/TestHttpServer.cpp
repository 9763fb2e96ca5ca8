/*
 * Serves scripted HTTP answers over loopback TCP on the platform's asio event loop for the
 * transport tests. Accept keeps one accept pending at a time and makes a per-connection State;
 * ReadRequest parses one request's head and body, and Dispatch records it and hands it to the
 * test's handler wrapped in an Exchange. Exchange calls queue bytes that WriteNext sends one write
 * at a time, and Finish ends the socket, cleanly or with a reset, once the queue drains and an
 * ending was chosen. Every callback holds shared_ptrs to State and Core, so both live while any
 * operation is pending, and Stop cuts all of them off through the stopped flag and the closed
 * sockets.
 */
#include "http/TestHttpServer.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <deque>

#include <boost/asio/buffer.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/write.hpp>

#include "vuna/base/EventLoop.h"

namespace TavroTest {

using boost::asio::ip::tcp;
using Osp::Base::Runtime::EventLoop;
typedef boost::system::error_code ErrorCode;

// Shared by the server object and every connection's State, so pending callbacks can still reach
// the handler and request log; exchanges holds weak pointers only, so Stop can close live
// connections without keeping finished ones alive.
struct TestHttpServer::Core {
    explicit Core(boost::asio::io_context& context) : acceptor(context) {}

    tcp::acceptor acceptor;
    Handler handler;
    std::vector<ReceivedRequest> requests;
    std::vector<std::weak_ptr<Exchange::State>> exchanges;
    bool stopped = false;
};

// One accepted connection; the async handlers capture a shared_ptr to it, which keeps it alive
// until its last operation completes.
struct TestHttpServer::Exchange::State : std::enable_shared_from_this<State> {
    enum class Ending { None, Close, Reset };

    State(boost::asio::io_context& context, std::shared_ptr<Core> owner) : socket(context), core(std::move(owner)) {}

    tcp::socket socket;
    std::shared_ptr<Core> core;
    boost::asio::streambuf input;
    ReceivedRequest request;
    std::deque<std::string> queue;
    // True while an async_write is pending, so at most one write is in flight and the queued
    // pieces keep their order.
    bool writing = false;
    Ending ending = Ending::None;
    // Set before any close this side makes, so a read error that follows is not taken for the
    // client leaving, and later writes are dropped.
    bool closedByUs = false;
    // Counts bytes of completed writes only; a write that fails adds nothing.
    std::size_t written = 0;
    bool peerClosed = false;
    // Scratch space for WatchPeer; whatever the client sends after its request lands here and is
    // thrown away.
    char probe[64];
};

namespace {

typedef TestHttpServer::Exchange::State State;

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    return text;
}

// Finds the header after a CRLF so the request line is never matched; Lower keeps every offset, so
// the index found in the lowered copy also points into head. 17 is the length of the searched
// text, and strtoul skips the spaces after the colon, so "Content-Length: 7" gives 7. No such
// header gives 0.
std::size_t ContentLength(const std::string& head)
{
    const std::string lower = Lower(head);
    const std::string::size_type at = lower.find("\r\ncontent-length:");
    if (at == std::string::npos) {
        return 0;
    }
    return static_cast<std::size_t>(std::strtoul(head.c_str() + at + 17, nullptr, 10));
}

// Runs only once the queue is empty and Close or Reset chose an ending; closedByUs makes it act at
// most once.
void Finish(const std::shared_ptr<State>& state)
{
    if (state->ending == State::Ending::None || state->closedByUs) {
        return;
    }
    state->closedByUs = true;
    ErrorCode ignored;
    if (state->ending == State::Ending::Reset) {
        // Linger 0 makes close send a reset instead of a clean end.
        state->socket.set_option(boost::asio::socket_base::linger(true, 0), ignored);
    } else {
        // Sends the end of stream after the queued bytes, so the client reads the whole answer
        // before the close.
        state->socket.shutdown(tcp::socket::shutdown_send, ignored);
    }
    state->socket.close(ignored);
}

// The buffer refers to queue.front(), which is popped only after its write completes; pushing to
// the back of a deque leaves references to existing elements valid, so Write may queue more during
// the write.
void WriteNext(const std::shared_ptr<State>& state)
{
    if (state->writing || state->closedByUs) {
        return;
    }
    if (state->queue.empty()) {
        Finish(state);
        return;
    }
    state->writing = true;
    boost::asio::async_write(state->socket, boost::asio::buffer(state->queue.front()),
                             [state](const ErrorCode& error, std::size_t count) {
                                 state->writing = false;
                                 // Stop may have emptied the queue while the write was under way.
                                 if (error || state->queue.empty()) {
                                     state->queue.clear();
                                     return;
                                 }
                                 // A partial write never counts here, because async_write
                                 // completes only when the whole piece is sent or an error occurs.
                                 state->written += count;
                                 state->queue.pop_front();
                                 WriteNext(state);
                             });
}

// Watches for the client closing its end while the test decides what to send.
void WatchPeer(const std::shared_ptr<State>& state)
{
    // Keeps one read pending on the connection; data is ignored and the read re-armed, while end
    // of stream or a reset marks peerClosed. operation_aborted and closedByUs are excluded,
    // because those come from this side's own close.
    state->socket.async_read_some(boost::asio::buffer(state->probe), [state](const ErrorCode& error, std::size_t) {
        if (!error) {
            WatchPeer(state);
            return;
        }
        if (!state->closedByUs && error != boost::asio::error::operation_aborted) {
            state->peerClosed = true;
        }
    });
}

// The request is logged before the handler runs, so a test that holds the connection unanswered
// still finds it in GetRequests; with no handler set, it gets 200 and an empty body.
void Dispatch(const std::shared_ptr<State>& state)
{
    const std::shared_ptr<TestHttpServer::Core>& core = state->core;
    if (core->stopped) {
        return;
    }
    core->requests.push_back(state->request);
    WatchPeer(state);
    const std::shared_ptr<TestHttpServer::Exchange> exchange = std::make_shared<TestHttpServer::Exchange>(state);
    if (core->handler) {
        core->handler(exchange);
    } else {
        exchange->Respond(200, "");
    }
}

// async_read_until may read past the blank line into input, and headSize includes the blank line.
// For "GET /ad?x=1 HTTP/1.1" the two spaces give method "GET" and target "/ad?x=1". Only one
// request is read per connection; nothing re-arms ReadRequest after Dispatch.
void ReadRequest(const std::shared_ptr<State>& state)
{
    boost::asio::async_read_until(
        state->socket, state->input, "\r\n\r\n", [state](const ErrorCode& error, std::size_t headSize) {
            if (error) {
                return;
            }
            const char* data = static_cast<const char*>(state->input.data().data());
            std::string head(data, headSize);
            state->input.consume(headSize);

            ReceivedRequest& request = state->request;
            request.head = head;
            const std::string::size_type space = head.find(' ');
            const std::string::size_type secondSpace = head.find(' ', space + 1);
            request.method = head.substr(0, space);
            request.target = head.substr(space + 1, secondSpace - space - 1);

            const std::size_t length = ContentLength(head);
            const std::size_t buffered = state->input.size();
            // Part or all of the body may already be in input from the head read: with
            // Content-Length 7 and 3 bytes buffered, transfer_exactly reads the 4 still missing,
            // and the body is then taken as the first 7 bytes.
            if (buffered >= length) {
                request.body.assign(static_cast<const char*>(state->input.data().data()), length);
                state->input.consume(length);
                Dispatch(state);
                return;
            }
            boost::asio::async_read(state->socket, state->input, boost::asio::transfer_exactly(length - buffered),
                                    [state, length](const ErrorCode& bodyError, std::size_t) {
                                        if (bodyError) {
                                            return;
                                        }
                                        state->request.body.assign(static_cast<const char*>(state->input.data().data()),
                                                                   length);
                                        state->input.consume(length);
                                        Dispatch(state);
                                    });
        });
}

// The State and its socket exist before the accept, which fills the socket in; on success the loop
// re-arms itself, so one accept is always pending until an error or Stop ends it.
void Accept(const std::shared_ptr<TestHttpServer::Core>& core)
{
    auto state = std::make_shared<State>(EventLoop::GetContext(), core);
    core->acceptor.async_accept(state->socket, [core, state](const ErrorCode& error) {
        if (error || core->stopped) {
            return;
        }
        // A long run (the soak) accepts many thousands of connections.
        core->exchanges.erase(std::remove_if(core->exchanges.begin(), core->exchanges.end(),
                                             [](const std::weak_ptr<State>& weak) { return weak.expired(); }),
                              core->exchanges.end());
        core->exchanges.push_back(state);
        ReadRequest(state);
        Accept(core);
    });
}

}  // namespace

// Port 0 lets the system pick a free port; GetAddress reads the chosen one back from the acceptor.
TestHttpServer::TestHttpServer() : m_core(std::make_shared<Core>(EventLoop::GetContext()))
{
    const tcp::endpoint endpoint(boost::asio::ip::make_address("127.0.0.1"), 0);
    m_core->acceptor.open(endpoint.protocol());
    m_core->acceptor.set_option(tcp::acceptor::reuse_address(true));
    m_core->acceptor.bind(endpoint);
    m_core->acceptor.listen();
    Accept(m_core);
}

TestHttpServer::~TestHttpServer()
{
    Stop();
}

std::string TestHttpServer::GetAddress() const
{
    ErrorCode ignored;
    return "http://127.0.0.1:" + std::to_string(m_core->acceptor.local_endpoint(ignored).port());
}

void TestHttpServer::SetHandler(Handler handler)
{
    m_core->handler = std::move(handler);
}

const std::vector<ReceivedRequest>& TestHttpServer::GetRequests() const
{
    return m_core->requests;
}

void TestHttpServer::ForgetRequests()
{
    m_core->requests.clear();
}

// Safe to call more than once. Clearing the handler releases whatever the test captured in it.
// Emptying each queue makes a write still under way stop at its completion without sending the
// rest, and closedByUs keeps WatchPeer from reporting the close as the client's.
void TestHttpServer::Stop()
{
    if (m_core->stopped) {
        return;
    }
    m_core->stopped = true;
    m_core->handler = Handler();
    ErrorCode ignored;
    m_core->acceptor.close(ignored);
    for (const std::weak_ptr<Exchange::State>& weak : m_core->exchanges) {
        if (std::shared_ptr<Exchange::State> state = weak.lock()) {
            state->closedByUs = true;
            state->queue.clear();
            state->socket.close(ignored);
        }
    }
    m_core->exchanges.clear();
}

const ReceivedRequest& TestHttpServer::Exchange::GetRequest() const
{
    return m_state->request;
}

// Once the connection has been ended by this side, further bytes are dropped silently.
void TestHttpServer::Exchange::Write(const std::string& bytes)
{
    if (m_state->closedByUs) {
        return;
    }
    m_state->queue.push_back(bytes);
    WriteNext(m_state);
}

// Closes right after queueing, so the close waits for the answer to drain; the reason phrase is
// always "Test".
void TestHttpServer::Exchange::Respond(int status, const std::string& body)
{
    Write("HTTP/1.1 " + std::to_string(status) + " Test\r\nContent-Length: " + std::to_string(body.size()) +
          "\r\nConnection: close\r\n\r\n" + body);
    Close();
}

// With nothing queued or writing, WriteNext runs Finish at once; otherwise Finish runs when the
// last queued write completes.
void TestHttpServer::Exchange::Close()
{
    m_state->ending = State::Ending::Close;
    WriteNext(m_state);
}

void TestHttpServer::Exchange::Reset()
{
    m_state->ending = State::Ending::Reset;
    WriteNext(m_state);
}

std::size_t TestHttpServer::Exchange::GetBytesWritten() const
{
    return m_state->written;
}

bool TestHttpServer::Exchange::IsPeerClosed() const
{
    return m_state->peerClosed;
}

// The deadline is on the real steady clock, not the device's virtual clock. done() is checked once
// more after the deadline, so a condition met by the last step still counts.
bool RunUntil(const std::function<bool()>& done, int maxWaitMs)
{
    const std::chrono::steady_clock::time_point deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(maxWaitMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return done();
        }
        EventLoop::RunOne(10);
    }
    return true;
}

// At most 50 rounds, and it stops as soon as RunPending reports nothing run, so handlers that keep
// rescheduling themselves cannot hold it forever.
void DrainEventLoop()
{
    for (int round = 0; round < 50 && EventLoop::RunPending() > 0; ++round) {
    }
}

}  // namespace TavroTest
