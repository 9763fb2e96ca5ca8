#pragma once

// A blocking HTTP client for the tools' tests, talking to a server the test started on
// 127.0.0.1 (in the test or as a program of its own). Beast's reading and writing are
// compiled once, in TestClient.cpp, not in every test that talks HTTP.

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>

#include <string>

namespace ToolsTest {

namespace http = boost::beast::http;
using boost::asio::ip::tcp;

// A blocking client. Its socket gives up after ten seconds, so a server that never answers
// fails the test instead of hanging it.
class Client {
public:
    explicit Client(unsigned short port);

    http::response<http::string_body> Get(const std::string& target);
    http::response<http::string_body> SendRaw(const std::string& bytes);
    http::response<http::string_body> Read();

    // The Host a request to this server names.
    const std::string& Host() const { return m_host; }

    // True when the server has closed the connection (a read ends at once, without data).
    bool ClosedByServer();

private:
    boost::asio::io_context m_io;
    tcp::socket m_socket;
    std::string m_host;  // the server's own address, which it answers to
    boost::beast::flat_buffer m_buffer;
};

}  // namespace ToolsTest
