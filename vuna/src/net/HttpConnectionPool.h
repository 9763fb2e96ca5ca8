#pragma once
// What a session shares between its transactions: idle keep-alive
// connections, the TLS client context, and the list of transactions opened on
// it (so that deleting the session can stop them).

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace boost { namespace asio { namespace ssl {
class context;
}}}  // namespace boost::asio::ssl

namespace Osp { namespace Net { namespace Http {

class HttpConnection;
class HttpTransaction;

class HttpConnectionPool : public std::enable_shared_from_this<HttpConnectionPool> {
public:
    HttpConnectionPool();
    ~HttpConnectionPool();
    HttpConnectionPool(const HttpConnectionPool&) = delete;
    HttpConnectionPool& operator=(const HttpConnectionPool&) = delete;

    // The most recently used idle connection with this key that the server
    // has not closed meanwhile; null when there is none.
    std::unique_ptr<HttpConnection> TakeIdle(const std::string& key);
    // Keeps a connection whose last response is complete; the oldest idle one
    // goes when too many are kept. A closed pool drops it.
    void PutIdle(std::unique_ptr<HttpConnection> connection);
    std::size_t GetIdleCount() const { return m_idle.size(); }

    // Made on first use from the settings of that moment; null when OpenSSL fails.
    std::shared_ptr<boost::asio::ssl::context> GetTlsContext();

    void AddTransaction(HttpTransaction& transaction);
    void RemoveTransaction(HttpTransaction& transaction);
    const std::vector<HttpTransaction*>& GetTransactions() const { return m_transactions; }

    // Drops the idle connections and keeps no more.
    void Close();

private:
    std::vector<std::unique_ptr<HttpConnection>> m_idle;  // oldest first
    std::shared_ptr<boost::asio::ssl::context> m_tls;
    std::vector<HttpTransaction*> m_transactions;  // not owned
    bool m_closed = false;
};

}}}  // namespace Osp::Net::Http
