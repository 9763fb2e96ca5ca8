#include "LocalHttpServer.h"

#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <boost/asio/buffer.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/write.hpp>

#include "BenchInputs.h"

namespace bench {

namespace asio = boost::asio;
using asio::ip::tcp;

namespace {

// The whole answer for a request target, made once per target.
class Answers {
public:
    void Serve(const std::string& marker, const std::string& body)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_served.emplace_back(marker, body);
    }

    const std::string& For(const std::string& target)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto found = m_answers.find(target);
        if (found == m_answers.end()) {
            std::string body = "ok";
            const std::string prefix = "/bytes/";
            if (target.compare(0, prefix.size(), prefix) == 0) {
                body = LocalHttpServer::Body(std::strtoul(target.c_str() + prefix.size(), nullptr, 10));
            }
            for (const auto& served : m_served) {
                if (target.find(served.first) != std::string::npos) {
                    body = served.second;
                    break;
                }
            }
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

class Session : public std::enable_shared_from_this<Session> {
public:
    Session(tcp::socket socket, Answers& answers) : m_socket(std::move(socket)), m_answers(answers) {}

    void ReadRequest()
    {
        auto self = shared_from_this();
        asio::async_read_until(m_socket, m_buffer, "\r\n\r\n",
                               [self](const boost::system::error_code& ec, std::size_t head) {
                                   if (!ec) {
                                       self->Answer(head);
                                   }
                               });
    }

private:
    void Answer(std::size_t headBytes)
    {
        std::string head(asio::buffers_begin(m_buffer.data()), asio::buffers_begin(m_buffer.data()) + headBytes);
        m_buffer.consume(headBytes);
        // "GET /target HTTP/1.1": requests carry no body here.
        const std::size_t start = head.find(' ') + 1;
        const std::string target = head.substr(start, head.find(' ', start) - start);
        const std::string& answer = m_answers.For(target);
        auto self = shared_from_this();
        asio::async_write(m_socket, asio::buffer(answer), [self](const boost::system::error_code& ec, std::size_t) {
            if (!ec) {
                self->ReadRequest();
            }
        });
    }

    tcp::socket m_socket;
    asio::streambuf m_buffer;
    Answers& m_answers;
};

}  // namespace

struct LocalHttpServer::Impl {
    Impl() : acceptor(context, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)) {}

    void Accept()
    {
        acceptor.async_accept([this](const boost::system::error_code& ec, tcp::socket socket) {
            if (ec) {
                return;
            }
            boost::system::error_code ignored;
            socket.set_option(tcp::no_delay(true), ignored);
            std::make_shared<Session>(std::move(socket), answers)->ReadRequest();
            Accept();
        });
    }

    asio::io_context context;
    tcp::acceptor acceptor;
    Answers answers;
    std::thread thread;
};

LocalHttpServer::LocalHttpServer() : m_impl(new Impl())
{
    m_impl->Accept();
    Impl* impl = m_impl.get();
    m_impl->thread = std::thread([impl] { impl->context.run(); });
}

LocalHttpServer::~LocalHttpServer()
{
    m_impl->context.stop();
    m_impl->thread.join();
}

void LocalHttpServer::Serve(const std::string& marker, const std::string& body)
{
    m_impl->answers.Serve(marker, body);
}

int LocalHttpServer::GetPort() const
{
    return m_impl->acceptor.local_endpoint().port();
}

std::string LocalHttpServer::Url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(GetPort()) + path;
}

std::string LocalHttpServer::Body(std::size_t size)
{
    return RandomBytes(size);
}

}  // namespace bench
