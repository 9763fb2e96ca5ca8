#pragma once
// The device page's web server under test: a folder of page files, a
// listener that records what it hears, and clients on the server's own
// io_context (raw requests, HTTP requests, pages' WebSockets), each wait
// bounded. The fixture's clients are compiled once, in
// DeviceWebServerFixture.cpp.

#include "DeviceWebServer.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "WebSocketSession.h"

namespace VunaSim {
namespace WebServerTesting {

namespace beast = boost::beast;
namespace http = boost::beast::http;
namespace websocket = boost::beast::websocket;
using boost::asio::ip::tcp;

const char* const SCREEN = "\x89PNG the screen";

// Records what the server tells it; the screen is a fixed text. With a
// channel, it greets each page as the front-end does.
class RecordingListener : public PageListener {
public:
    void OnPageOpened(std::uint64_t socketId) override
    {
        opened.push_back(socketId);
        if (pGreeter != nullptr) {
            pGreeter->SendText(socketId, "hello");
            pGreeter->SendBinary(socketId, std::make_shared<const std::string>("frame"));
            pGreeter->BroadcastText("welcome " + std::to_string(socketId));
        }
    }
    void OnPageMessage(std::uint64_t socketId, const std::string& text) override
    {
        messages.push_back(std::to_string(socketId) + ":" + text);
    }
    bool ReadScreen(std::string& png) override
    {
        png = screen;
        return true;
    }

    std::vector<std::uint64_t> opened;
    std::vector<std::string> messages;
    PageChannel* pGreeter = nullptr;
    std::string screen = SCREEN;
};

// A page's socket on the test's side: connected, handshaken and read
// asynchronously on the server's own io_context, which the test runs.
struct PageClient {
    explicit PageClient(boost::asio::io_context& context) : ws(context) {}

    websocket::stream<beast::tcp_stream> ws;
    websocket::response_type handshakeAnswer;
    beast::error_code handshakeError;
    bool handshakeDone = false;
    beast::flat_buffer buffer;
    std::vector<std::string> received;  // "text:..." or "binary:..."
    beast::error_code readError;
    bool reading = false;

    // Reads messages until the socket fails, each into received.
    void ReadNext();
};

class DeviceWebServerTest : public ::testing::Test {
protected:
    void SetUp() override;

    // A new server with these limits (before any client is made).
    void Restart(const ServerLimits& limits);

    void TearDown() override;

    boost::asio::io_context& Context() { return server->GetContext(); }

    // Runs the server and the clients until done says so (false after 5 s of
    // nothing more happening than that).
    bool RunUntil(const std::function<bool()>& done);

    // One request on a connection of its own; raw is written as it is.
    std::string Exchange(const std::string& raw, beast::error_code& readError);

    http::response<http::string_body> Get(const std::string& target, const std::string& hostHeader);

    // A page's socket, handshaken (or refused) with these headers.
    PageClient& Connect(const std::string& origin, const std::string& hostHeader = std::string());

    PageClient& Open();

    bool Write(PageClient& page, const std::string& text);

    std::string webDir;
    std::ostringstream log;  // the server's own lines
    RecordingListener listener;
    std::unique_ptr<DeviceWebServer> server;
    std::uint16_t port = 0;
    std::string host;
    std::vector<std::unique_ptr<PageClient>> pages;
};

}  // namespace WebServerTesting
}  // namespace VunaSim
