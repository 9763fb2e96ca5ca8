#pragma once
// An ad server's /stats as a hostile or broken one answers it, on
// 127.0.0.1 and on the test's io_context: a body far larger than any cap,
// a header and then silence, or an error status. It counts what it sent,
// so a test can tell that the client stopped reading.

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace VunaSim {

class StandInStatsServer {
public:
    enum class Answer { Reports, Huge, HeaderThenSilence, Silence, ServerError };

    // A Reports answer lists two MAP reports and a ROUTE one; a Huge one
    // lists reports until hugeBytes.
    StandInStatsServer(boost::asio::io_context& io, Answer answer, std::size_t hugeBytes = 64 * 1024 * 1024)
        : m_acceptor(io, {boost::asio::ip::address_v4::loopback(), 0}), m_answer(answer), m_hugeBytes(hugeBytes)
    {
        DoAccept();
    }

    std::string GetUrl() const { return "http://127.0.0.1:" + std::to_string(m_acceptor.local_endpoint().port()); }
    int GetConnections() const { return m_connections; }
    std::size_t GetBytesSent() const { return m_sent; }
    bool IsWriting() const { return m_writing; }

    static std::string Report(const char* type) { return std::string("{\"actionType\":\"") + type + "\"},"; }

private:
    void DoAccept()
    {
        m_acceptor.async_accept([this](boost::system::error_code ec, boost::asio::ip::tcp::socket socket) {
            if (ec) {
                return;
            }
            ++m_connections;
            m_socket = std::make_shared<boost::asio::ip::tcp::socket>(std::move(socket));
            Respond(m_socket);
            DoAccept();
        });
    }

    void Respond(const std::shared_ptr<boost::asio::ip::tcp::socket>& socket)
    {
        switch (m_answer) {
        case Answer::Reports:
        {
            const std::string body = "[" + Report("MAP") + Report("MAP") + Report("ROUTE") + "]";
            Write(socket, Header(200, body.size()) + body);
            break;
        }
        case Answer::Huge:
            for (std::size_t i = 0; i < 64; ++i) {
                m_chunk += Report("IMPRESSION");
            }
            Write(socket, Header(200, m_hugeBytes), [this, socket] { WriteHugeBody(socket, 0); });
            break;
        case Answer::HeaderThenSilence:
            Write(socket, Header(200, 1000) + "[" + Report("MAP"));
            break;
        case Answer::Silence:
            break;
        case Answer::ServerError:
            Write(socket, Header(500, 5) + "oops!");
            break;
        }
    }

    static std::string Header(int status, std::size_t length)
    {
        return "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Type: application/json\r\nContent-Length: " +
               std::to_string(length) + "\r\n\r\n";
    }

    void Write(const std::shared_ptr<boost::asio::ip::tcp::socket>& socket, const std::string& bytes,
               std::function<void()> then = nullptr)
    {
        auto text = std::make_shared<std::string>(bytes);
        boost::asio::async_write(*socket, boost::asio::buffer(*text),
                                 [this, socket, text, then](boost::system::error_code ec, std::size_t n) {
                                     m_sent += n;
                                     if (!ec && then) {
                                         then();
                                     }
                                 });
    }

    // Chunk after chunk until hugeBytes or the client goes away.
    void WriteHugeBody(const std::shared_ptr<boost::asio::ip::tcp::socket>& socket, std::size_t written)
    {
        if (written >= m_hugeBytes) {
            m_writing = false;
            return;
        }
        m_writing = true;
        const std::size_t size = std::min(m_chunk.size(), m_hugeBytes - written);
        boost::asio::async_write(*socket, boost::asio::buffer(m_chunk.data(), size),
                                 [this, socket, written](boost::system::error_code ec, std::size_t n) {
                                     m_sent += n;
                                     if (ec) {
                                         m_writing = false;
                                         return;
                                     }
                                     WriteHugeBody(socket, written + n);
                                 });
    }

    boost::asio::ip::tcp::acceptor m_acceptor;
    Answer m_answer;
    std::size_t m_hugeBytes;
    std::shared_ptr<boost::asio::ip::tcp::socket> m_socket;  // the last one, kept open
    std::string m_chunk;
    int m_connections = 0;
    std::size_t m_sent = 0;
    bool m_writing = false;
};

}  // namespace VunaSim
