/*
 * Accepts browser connections on the loopback address and gives each to an HttpSession under the
 * hub's connection cap, or refuses it with a 503 when the hub has no slot. Listen opens the
 * acceptor and starts the accept chain; each completion starts the next accept, or waits on the
 * retry timer after a failure. The hub is shared with the sessions, and the destructor stops the
 * acceptor and the timer before it closes the hub's connections and drops it. Poll and RunUntil
 * call restart because an io_context that ran out of work stays stopped and would run nothing
 * more.
 */
#include "DeviceWebServer.h"

#include <boost/asio/ip/address_v4.hpp>
#include <algorithm>

#include "HttpSession.h"
#include "WebSessionHub.h"

namespace VunaSim {

using boost::asio::ip::tcp;

// The retry delay starts at acceptRetryFirst and goes back to it when accepting works again after
// a spell of failures.
DeviceWebServer::DeviceWebServer(const std::string& webFolder, const ServerLimits& limits, std::ostream& log)
    : m_acceptor(m_context),
      m_retryTimer(m_context),
      m_limits(limits),
      m_log(log),
      m_pHub(std::make_shared<WebSessionHub>(WebFiles(webFolder), limits)),
      m_retryDelay(limits.acceptRetryFirst)
{}

DeviceWebServer::~DeviceWebServer()
{
    // Closing the acceptor first makes a pending accept end with operation_aborted. Cancelling the
    // timer makes a pending retry end with an error. Either way no new accept starts.
    boost::system::error_code ignored;
    m_acceptor.close(ignored);
    m_retryTimer.cancel();
    m_pHub->CloseAll();
    // Sessions still in their handlers find the hub gone and tell no one.
    m_pHub.reset();
}

bool DeviceWebServer::Listen(std::uint16_t port, std::string& error)
{
    // Bound to loopback only, so other hosts cannot connect at all.
    const tcp::endpoint endpoint(boost::asio::ip::address_v4::loopback(), port);
    boost::system::error_code ec;
    m_acceptor.open(endpoint.protocol(), ec);
    if (!ec) {
        // reuse_address lets the port be bound again while connections from an earlier run linger.
        m_acceptor.set_option(boost::asio::socket_base::reuse_address(true), ec);
    }
    if (!ec) {
        m_acceptor.bind(endpoint, ec);
    }
    if (!ec) {
        m_acceptor.listen(boost::asio::socket_base::max_listen_connections, ec);
    }
    // One message covers whichever step failed. The acceptor is closed so that a later Listen can
    // open it afresh.
    if (ec) {
        error = "cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + ec.message();
        boost::system::error_code ignored;
        m_acceptor.close(ignored);
        return false;
    }
    // The port is read back from the bound endpoint, so Listen(0) records the port the system
    // chose. The hub keeps it for GetPort and for the host and origin checks.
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

std::size_t DeviceWebServer::GetConnectionCount() const
{
    return m_pHub->GetConnectionCount();
}

void DeviceWebServer::DoAccept()
{
    m_acceptor.async_accept(m_context, [this](boost::system::error_code ec, tcp::socket socket) {
        OnAccept(ec, std::move(socket));
    });
}

void DeviceWebServer::OnAccept(boost::system::error_code ec, tcp::socket socket)
{
    // A closed acceptor ends the accept chain here; nothing more is accepted.
    if (ec == boost::asio::error::operation_aborted || !m_acceptor.is_open()) {
        return;
    }
    if (ec) {
        OnAcceptFailed(ec);
        return;
    }
    // On the first success after a spell of failures, the spell's end is logged once.
    if (m_failing) {
        m_failing = false;
        m_retryDelay = m_limits.acceptRetryFirst;
        m_log << "vuna-sim: accepting browser connections works again (DeviceWebServer::OnAccept, " << __LINE__
              << ")" << std::endl;
    }
    // An empty slot means the cap is reached and no waiting connection could give way.
    WebSessionHub::Slot slot = m_pHub->AdmitConnection();
    if (slot) {
        std::make_shared<HttpSession>(std::move(socket), m_pHub, m_limits, std::move(slot))->Start();
    } else {
        RefuseAtCap(std::move(socket));
    }
    // The next accept starts only after this connection is handled, so at most one accept is
    // pending.
    DoAccept();
}

void DeviceWebServer::OnAcceptFailed(boost::system::error_code ec)
{
    // Out of descriptors, say: the connection stays in the listen queue and
    // accepting again at once would fail again at once. One line per spell.
    ++m_acceptFailures;
    if (!m_failing) {
        m_failing = true;
        m_log << "vuna-sim: accepting a browser connection failed: " << ec.message()
              << "; trying again after growing pauses of up to " << m_limits.acceptRetryLast.count()
              << " ms (DeviceWebServer::OnAcceptFailed, " << __LINE__ << ")" << std::endl;
    }
    m_retryTimer.expires_after(m_retryDelay);
    // The pauses double up to the bound. For example, with a first pause of 50 ms and a last of
    // 1000 ms, they run 50, 100, 200, 400, 800, 1000, 1000 ms.
    m_retryDelay = std::min(m_retryDelay * 2, m_limits.acceptRetryLast);
    m_retryTimer.async_wait([this](boost::system::error_code timerEc) {
        if (!timerEc && m_acceptor.is_open()) {
            DoAccept();
        }
    });
}

void DeviceWebServer::RefuseAtCap(tcp::socket socket)
{
    // Told without waiting: a short answer fits the socket's buffer, and a
    // client that cannot take it loses nothing it could have had.
    static const std::string BODY = "The device has too many connections; try again.\n";
    // Built once; Content-Length is taken from the body's size.
    static const std::string BUSY =
        "HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain\r\nConnection: close\r\nContent-Length: " +
        std::to_string(BODY.size()) + "\r\n\r\n" + BODY;
    boost::system::error_code ignored;
    // Non-blocking, so write_some returns at once instead of waiting on a full buffer; a short
    // write is accepted as it is.
    socket.non_blocking(true, ignored);
    socket.write_some(boost::asio::buffer(BUSY), ignored);
    socket.shutdown(tcp::socket::shutdown_both, ignored);
    socket.close(ignored);
}

}  // namespace VunaSim
