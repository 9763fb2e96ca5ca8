#include "DeviceWebServer.h"

#include <boost/asio/ip/address_v4.hpp>
#include <iostream>

#include "HttpSession.h"
#include "WebSessionHub.h"

namespace VunaSim {

using boost::asio::ip::tcp;

DeviceWebServer::DeviceWebServer(const std::string& webFolder)
    : m_acceptor(m_context), m_pHub(std::make_shared<WebSessionHub>(WebFiles(webFolder)))
{}

DeviceWebServer::~DeviceWebServer()
{
    boost::system::error_code ignored;
    m_acceptor.close(ignored);
    m_pHub->CloseAll();
    // Sessions still in their handlers find the hub gone and tell no one.
    m_pHub.reset();
}

bool DeviceWebServer::Listen(std::uint16_t port, std::string& error)
{
    const tcp::endpoint endpoint(boost::asio::ip::address_v4::loopback(), port);
    boost::system::error_code ec;
    m_acceptor.open(endpoint.protocol(), ec);
    if (!ec) {
        m_acceptor.set_option(boost::asio::socket_base::reuse_address(true), ec);
    }
    if (!ec) {
        m_acceptor.bind(endpoint, ec);
    }
    if (!ec) {
        m_acceptor.listen(boost::asio::socket_base::max_listen_connections, ec);
    }
    if (ec) {
        error = "cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + ec.message();
        boost::system::error_code ignored;
        m_acceptor.close(ignored);
        return false;
    }
    m_pHub->SetPort(m_acceptor.local_endpoint().port());
    DoAccept();
    return true;
}

std::uint16_t DeviceWebServer::GetPort() const
{
    return m_pHub->GetPort();
}

std::string DeviceWebServer::GetUrl() const
{
    return "http://127.0.0.1:" + std::to_string(GetPort()) + "/";
}

void DeviceWebServer::Poll()
{
    m_context.restart();
    m_context.poll();
}

void DeviceWebServer::RunUntil(std::chrono::steady_clock::time_point deadline)
{
    m_context.restart();
    m_context.run_until(deadline);
}

PageChannel& DeviceWebServer::GetChannel()
{
    return *m_pHub;
}

void DeviceWebServer::SetListener(PageListener* pListener)
{
    m_pHub->SetListener(pListener);
}

void DeviceWebServer::DoAccept()
{
    m_acceptor.async_accept(m_context, [this](boost::system::error_code ec, tcp::socket socket) {
        OnAccept(ec, std::move(socket));
    });
}

void DeviceWebServer::OnAccept(boost::system::error_code ec, tcp::socket socket)
{
    if (ec == boost::asio::error::operation_aborted || !m_acceptor.is_open()) {
        return;
    }
    if (ec) {
        // Out of descriptors, say: this connection is lost, the next may work.
        std::cerr << "vuna-sim: accepting a browser connection failed: " << ec.message()
                  << " (DeviceWebServer::OnAccept, " << __LINE__ << ")\n";
    } else {
        std::make_shared<HttpSession>(std::move(socket), m_pHub)->Start();
    }
    DoAccept();
}

}  // namespace VunaSim
