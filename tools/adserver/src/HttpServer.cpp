#include "HttpServer.h"

#include "HttpSession.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/socket_base.hpp>

#include <list>
#include <stdexcept>

namespace adserver {

using boost::asio::ip::tcp;

struct HttpServer::Impl : std::enable_shared_from_this<HttpServer::Impl> {
    explicit Impl(boost::asio::io_context& io) : acceptor(io) {}

    void DoAccept();
    void OnAccept(boost::system::error_code ec, tcp::socket socket);

    tcp::acceptor acceptor;
    std::shared_ptr<SessionContext> context;
    std::size_t maxSessions = 0;
    std::list<std::weak_ptr<HttpSession>> sessions;
    bool stopped = false;
};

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
    m_pImpl->context = std::make_shared<SessionContext>();
    m_pImpl->context->service = &service;
    m_pImpl->context->idleTimeout = settings.idleTimeout;
    m_pImpl->context->headerLimit = settings.headerLimit;
    m_pImpl->context->log = settings.log;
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
        sessions.remove_if([](const std::weak_ptr<HttpSession>& weak) { return weak.expired(); });
        if (context->activeSessions >= maxSessions) {
            boost::system::error_code ignored;
            socket.close(ignored);
        } else {
            auto session = std::make_shared<HttpSession>(std::move(socket), context);
            sessions.push_back(session);
            session->Start();
        }
    }
    DoAccept();
}

}  // namespace adserver
