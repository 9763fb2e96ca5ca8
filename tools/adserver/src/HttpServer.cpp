#include "HttpServer.h"

#include "HttpSession.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/socket_base.hpp>
#include <boost/asio/steady_timer.hpp>

#include <sys/resource.h>
#include <unistd.h>

#include <list>
#include <stdexcept>

namespace adserver {

using boost::asio::ip::tcp;

struct HttpServer::Impl : std::enable_shared_from_this<HttpServer::Impl> {
    explicit Impl(boost::asio::io_context& io) : acceptor(io) {}

    void DoAccept();
    void OnAccept(boost::system::error_code ec, tcp::socket socket);
    void MakeRoom();

    tcp::acceptor acceptor;
    std::shared_ptr<SessionContext> context;
    std::size_t maxSessions = 0;
    std::list<std::weak_ptr<HttpSession>> sessions;
    std::unique_ptr<boost::asio::thread_pool> worker;
    bool stopped = false;
};

namespace {

// The SlowWorkRunner of a server: one worker thread, at most limit jobs planned or queued.
SlowWorkRunner WorkerRunner(boost::asio::thread_pool& worker, boost::asio::io_context& io, std::size_t limit)
{
    auto waiting = std::make_shared<std::size_t>(0);  // touched on the io_context's thread only
    return [&worker, &io, limit, waiting](std::function<HttpAnswer()> work, std::function<void(HttpAnswer)> done) {
        if (*waiting >= limit) {
            return false;
        }
        ++*waiting;
        boost::asio::post(worker, [&io, waiting, work = std::move(work), done = std::move(done)]() mutable {
            HttpAnswer answer = work();
            boost::asio::post(io, [waiting, done = std::move(done), answer = std::move(answer)] {
                --*waiting;
                done(answer);
            });
        });
        return true;
    };
}

// Which session gives way first: one draining after a refusal, then the one waiting longest
// for its next request, then the longest-running answer.
int Rank(const HttpSession& session)
{
    switch (session.GetPhase()) {
    case HttpSession::Phase::Draining:
        return 0;
    case HttpSession::Phase::Reading:
        return 1;
    default:
        return 2;
    }
}

}  // namespace

HttpServer::HttpServer(boost::asio::io_context& io, AdService& service, const std::string& address, unsigned short port,
                       const HttpServerSettings& settings)
    : m_pImpl(std::make_shared<Impl>(io))
{
    boost::system::error_code ec;
    const boost::asio::ip::address ip = boost::asio::ip::make_address(address, ec);
    if (ec) {
        throw std::runtime_error("not an IP address: " + address);
    }
    // A development server with no authentication worth the name: never reachable from
    // another machine.
    if (!ip.is_loopback()) {
        throw std::runtime_error("refusing to listen on " + address + ": only loopback addresses are served");
    }
    const tcp::endpoint endpoint(ip, port);
    tcp::acceptor& acceptor = m_pImpl->acceptor;
    acceptor.open(endpoint.protocol(), ec);
    if (!ec) {
        acceptor.set_option(boost::asio::socket_base::reuse_address(true), ec);
    }
    if (!ec) {
        acceptor.bind(endpoint, ec);
    }
    if (!ec) {
        acceptor.listen(boost::asio::socket_base::max_listen_connections, ec);
    }
    if (ec) {
        throw std::runtime_error("cannot listen on " + address + ":" + std::to_string(port) + ": " + ec.message());
    }
    auto context = std::make_shared<SessionContext>();
    context->service = &service;
    context->idleTimeout = settings.idleTimeout;
    context->headerTimeout = settings.headerTimeout;
    context->drainTimeout = settings.drainTimeout;
    context->headerLimit = settings.headerLimit;
    context->maxRequests = settings.maxRequestsPerConnection;
    context->hosts = HostCheck(Port(), settings.allowedHosts);
    context->log = settings.log;
    if (settings.routesOnWorker) {
        m_pImpl->worker = std::make_unique<boost::asio::thread_pool>(1);
        // On a busy machine the connection thread comes first: planning waits, answers do not.
        boost::asio::post(*m_pImpl->worker, [] { setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10); });
        context->slowWork = WorkerRunner(*m_pImpl->worker, io, settings.maxWaitingRoutes);
    }
    m_pImpl->context = context;
    m_pImpl->maxSessions = settings.maxSessions;
}

HttpServer::~HttpServer()
{
    Stop();
}

unsigned short HttpServer::Port() const
{
    boost::system::error_code ec;
    return m_pImpl->acceptor.local_endpoint(ec).port();
}

std::string HttpServer::BaseAddress() const
{
    boost::system::error_code ec;
    const tcp::endpoint endpoint = m_pImpl->acceptor.local_endpoint(ec);
    const std::string host =
        endpoint.address().is_v6() ? "[" + endpoint.address().to_string() + "]" : endpoint.address().to_string();
    return "http://" + host + ":" + std::to_string(endpoint.port());
}

void HttpServer::Start()
{
    m_pImpl->DoAccept();
}

void HttpServer::Stop()
{
    if (m_pImpl->stopped) {
        return;
    }
    m_pImpl->stopped = true;
    // Sessions may outlive the server inside the io_context's queue; with the service
    // cleared they only finish closing.
    m_pImpl->context->service = nullptr;
    boost::system::error_code ignored;
    m_pImpl->acceptor.close(ignored);
    for (const std::weak_ptr<HttpSession>& weak : m_pImpl->sessions) {
        if (std::shared_ptr<HttpSession> session = weak.lock()) {
            session->Close();
        }
    }
    m_pImpl->sessions.clear();
    // A route being planned finishes; its answer finds its session closed.
    if (m_pImpl->worker) {
        m_pImpl->worker->join();
    }
}

void HttpServer::Impl::DoAccept()
{
    acceptor.async_accept([self = shared_from_this()](boost::system::error_code ec, tcp::socket socket) {
        self->OnAccept(ec, std::move(socket));
    });
}

void HttpServer::Impl::OnAccept(boost::system::error_code ec, tcp::socket socket)
{
    // After Stop the acceptor is closed and this completes with operation_aborted; the
    // handler holds the Impl, so that is safe even once the server object is gone.
    if (stopped) {
        return;
    }
    if (!ec) {
        MakeRoom();
        auto session = std::make_shared<HttpSession>(std::move(socket), context);
        sessions.push_back(session);
        session->Start();
        DoAccept();
        return;
    }
    // Out of file descriptors or another failure: wait a moment rather than spin on it.
    auto timer = std::make_shared<boost::asio::steady_timer>(acceptor.get_executor());
    timer->expires_after(std::chrono::milliseconds(100));
    timer->async_wait([self = shared_from_this(), timer](boost::system::error_code) {
        if (!self->stopped) {
            self->DoAccept();
        }
    });
}

void HttpServer::Impl::MakeRoom()
{
    sessions.remove_if([](const std::weak_ptr<HttpSession>& weak) {
        const std::shared_ptr<HttpSession> session = weak.lock();
        return !session || session->GetPhase() == HttpSession::Phase::Closed;
    });
    if (sessions.size() < maxSessions) {
        return;
    }
    std::shared_ptr<HttpSession> victim;
    for (const std::weak_ptr<HttpSession>& weak : sessions) {
        std::shared_ptr<HttpSession> session = weak.lock();
        if (!victim || Rank(*session) < Rank(*victim) ||
            (Rank(*session) == Rank(*victim) && session->PhaseStart() < victim->PhaseStart())) {
            victim = session;
        }
    }
    victim->Close();
    sessions.remove_if([&victim](const std::weak_ptr<HttpSession>& weak) { return weak.lock() == victim; });
}

}  // namespace adserver
