#include "TestClient.h"

#include <boost/asio/write.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>

#include <sys/socket.h>
#include <sys/time.h>

namespace ToolsTest {

Client::Client(unsigned short port) : m_socket(m_io), m_host("127.0.0.1:" + std::to_string(port))
{
    m_socket.connect(tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), port));
    timeval limit{10, 0};
    setsockopt(m_socket.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    setsockopt(m_socket.native_handle(), SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
}

http::response<http::string_body> Client::Get(const std::string& target)
{
    http::request<http::empty_body> request{http::verb::get, target, 11};
    request.set(http::field::host, m_host);
    http::write(m_socket, request);
    return Read();
}

http::response<http::string_body> Client::SendRaw(const std::string& bytes)
{
    boost::asio::write(m_socket, boost::asio::buffer(bytes));
    return Read();
}

http::response<http::string_body> Client::Read()
{
    http::response<http::string_body> response;
    http::read(m_socket, m_buffer, response);
    return response;
}

bool Client::ClosedByServer()
{
    char byte;
    boost::system::error_code ec;
    // If the server sends data instead of closing, one byte is consumed here and the result is
    // false.
    m_socket.read_some(boost::asio::buffer(&byte, 1), ec);
    return ec == boost::asio::error::eof || ec == boost::asio::error::connection_reset;
}

}  // namespace ToolsTest
