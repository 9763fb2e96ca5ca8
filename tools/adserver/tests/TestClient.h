#pragma once

// A blocking HTTP client for talking to a server the test started.

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>

#include <sys/socket.h>
#include <sys/time.h>

#include <string>

namespace adserver_test {

namespace http = boost::beast::http;
using boost::asio::ip::tcp;

// A blocking client. Its socket gives up after ten seconds, so a server that never answers
// fails the test instead of hanging it.
class Client {
public:
    explicit Client(unsigned short port) : m_socket(m_io), m_host("127.0.0.1:" + std::to_string(port))
    {
        m_socket.connect(tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), port));
        timeval limit{10, 0};
        setsockopt(m_socket.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        setsockopt(m_socket.native_handle(), SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    }

    http::response<http::string_body> Get(const std::string& target)
    {
        http::request<http::empty_body> request{http::verb::get, target, 11};
        request.set(http::field::host, m_host);
        http::write(m_socket, request);
        return Read();
    }

    http::response<http::string_body> SendRaw(const std::string& bytes)
    {
        boost::asio::write(m_socket, boost::asio::buffer(bytes));
        return Read();
    }

    http::response<http::string_body> Read()
    {
        http::response<http::string_body> response;
        http::read(m_socket, m_buffer, response);
        return response;
    }

    // The Host a request to this server names.
    const std::string& Host() const { return m_host; }

    // True when the server has closed the connection (a read ends at once, without data).
    bool ClosedByServer()
    {
        char byte;
        boost::system::error_code ec;
        m_socket.read_some(boost::asio::buffer(&byte, 1), ec);
        return ec == boost::asio::error::eof || ec == boost::asio::error::connection_reset;
    }

private:
    boost::asio::io_context m_io;
    tcp::socket m_socket;
    std::string m_host;  // the server's own address, which it answers to
    boost::beast::flat_buffer m_buffer;
};

}  // namespace adserver_test
