/*
 * A local HTTP server for the client benchmarks, answering from a table built on first request for
 * each target. Serve adds markers that override a target's body. The handler, on the server's own
 * thread, sends the cached answer and drops the request it kept. A mutex guards the table, since
 * Serve runs on the benchmark's thread.
 */
#include "LocalHttpServer.h"

#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <boost/asio/io_context.hpp>

#include "BenchInputs.h"
#include "TestHttpServer.h"

namespace bench {

namespace {

// The whole answer for a request target, made once per target.
class Answers {
public:
    // Markers keep their order; For takes the first that a target holds, so a later duplicate
    // never wins.
    void Serve(const std::string& marker, const std::string& body)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_served.emplace_back(marker, body);
    }

    // The returned reference stays valid, since std::map nodes do not move when others are added.
    const std::string& For(const std::string& target)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto found = m_answers.find(target);
        if (found == m_answers.end()) {
            std::string body = "ok";
            const std::string prefix = "/bytes/";
            if (target.compare(0, prefix.size(), prefix) == 0) {
                // A marker match below still replaces this body; a target with no digits after the
                // prefix gives strtoul 0, an empty body.
                body = LocalHttpServer::Body(std::strtoul(target.c_str() + prefix.size(), nullptr, 10));
            }
            for (const auto& served : m_served) {
                if (target.find(served.first) != std::string::npos) {
                    body = served.second;
                    break;
                }
            }
            // For "/bytes/122" this gives a header with Content-Length 122 followed by the 122
            // bytes.
            const std::string answer = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                                       std::to_string(body.size()) + "\r\n\r\n" + body;
            found = m_answers.emplace(target, answer).first;
        }
        return found->second;
    }

private:
    std::mutex m_mutex;
    std::map<std::string, std::string> m_answers;
    std::vector<std::pair<std::string, std::string>> m_served;  // marker, body
};

VunaTest::TestServerOptions LongRun(boost::asio::io_context& context)
{
    VunaTest::TestServerOptions options;
    options.context = &context;
    options.dropFinishedConnections = true;
    options.noDelay = true;
    return options;
}

}  // namespace

// The shared test server, on a context and thread of its own; it keeps no
// request once answered, so a long run stays flat in memory.
struct LocalHttpServer::Impl {
    // context is declared before server, so it exists when LongRun takes its address.
    Impl() : server(LongRun(context))
    {
        server.SetHandler([this](VunaTest::ServerConnection& connection, const VunaTest::ReceivedRequest& request) {
            connection.Send(answers.For(request.target));
            // Forgetting each answered request keeps the server's memory flat over a long run.
            server.ForgetRequests();
        });
    }

    boost::asio::io_context context;
    Answers answers;
    VunaTest::TestHttpServer server;
    std::thread thread;
};

LocalHttpServer::LocalHttpServer() : m_impl(new Impl())
{
    Impl* impl = m_impl.get();
    m_impl->thread = std::thread([impl] { impl->context.run(); });
}

LocalHttpServer::~LocalHttpServer()
{
    // Stopping first makes run return, so join does not wait forever.
    m_impl->context.stop();
    m_impl->thread.join();
}

void LocalHttpServer::Serve(const std::string& marker, const std::string& body)
{
    m_impl->answers.Serve(marker, body);
}

int LocalHttpServer::GetPort() const
{
    return m_impl->server.GetPort();
}

std::string LocalHttpServer::Url(const std::string& path) const
{
    return m_impl->server.Url(path);
}

std::string LocalHttpServer::Body(std::size_t size)
{
    return RandomBytes(size);
}

}  // namespace bench
