/*
 * Holds idle connections in a vector, oldest first, for later requests to the same key. TakeIdle
 * searches from the newest end, removes each match it meets, and destroys matches the server has
 * closed. PutIdle appends and evicts the oldest entry beyond eight. After Close, nothing more is
 * kept. The TLS context is built once and cached, and transactions are tracked as pointers the
 * pool does not own.
 */
#include "HttpConnectionPool.h"

#include <algorithm>

#include "HttpConnection.h"
#include "vuna/base/Log.h"
#include "net/HttpSettings.h"

namespace Osp { namespace Net { namespace Http {

namespace {

// Enough for the few servers an app talks to; each idle connection holds a
// socket and, for https, a TLS session.
constexpr std::size_t MAX_IDLE_CONNECTIONS = 8;

}  // namespace

HttpConnectionPool::HttpConnectionPool() = default;

HttpConnectionPool::~HttpConnectionPool() = default;

std::unique_ptr<HttpConnection> HttpConnectionPool::TakeIdle(const std::string& key)
{
    // Counting down with i-- > 0 reaches index 0 without unsigned wrap-around, and erasing at i
    // leaves every lower index valid for the next step.
    for (std::size_t i = m_idle.size(); i-- > 0;) {
        if (m_idle[i]->GetKey() != key) {
            continue;
        }
        std::unique_ptr<HttpConnection> connection = std::move(m_idle[i]);
        m_idle.erase(m_idle.begin() + static_cast<std::ptrdiff_t>(i));
        // A match that fails this test is already erased, so it is destroyed when the iteration
        // ends and the search moves on to older entries.
        if (connection->IsIdleUsable()) {
            return connection;
        }
        AppLogDebug("An idle connection to %s was closed by the server.", key.c_str());
    }
    return nullptr;
}

void HttpConnectionPool::PutIdle(std::unique_ptr<HttpConnection> connection)
{
    if (m_closed || !connection) {
        return;
    }
    try {
        m_idle.push_back(std::move(connection));
    } catch (const std::bad_alloc&) {
        return;  // the connection is simply not kept
    }
    // With eight kept, a ninth push makes the size 9 and the front, which is the oldest, is
    // erased.
    if (m_idle.size() > MAX_IDLE_CONNECTIONS) {
        m_idle.erase(m_idle.begin());
    }
}

std::shared_ptr<boost::asio::ssl::context> HttpConnectionPool::GetTlsContext()
{
    if (!m_tls) {
        // A failed creation leaves m_tls null, so the next call tries again.
        m_tls = HttpConnection::CreateTlsContext(DeviceNetwork::Settings());
    }
    return m_tls;
}

void HttpConnectionPool::AddTransaction(HttpTransaction& transaction)
{
    m_transactions.push_back(&transaction);
}

void HttpConnectionPool::RemoveTransaction(HttpTransaction& transaction)
{
    // Every entry with this address goes; an absent transaction changes nothing.
    m_transactions.erase(std::remove(m_transactions.begin(), m_transactions.end(), &transaction), m_transactions.end());
}

void HttpConnectionPool::Close()
{
    // The flag makes later PutIdle calls drop their connection; the transaction list is left as it
    // is.
    m_closed = true;
    m_idle.clear();
}

}}}  // namespace Osp::Net::Http
