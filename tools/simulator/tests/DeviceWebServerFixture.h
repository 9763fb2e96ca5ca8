#pragma once
// The device page's web server under test: a folder of page files, a
// listener that records what it hears, and clients on the server's own
// io_context (raw requests, HTTP requests, pages' WebSockets), each wait
// bounded.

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

    void ReadNext()
    {
        reading = true;
        ws.async_read(buffer, [this](beast::error_code ec, std::size_t) {
            reading = false;
            if (ec) {
                readError = ec;
                return;
            }
            received.push_back((ws.got_text() ? "text:" : "binary:") + beast::buffers_to_string(buffer.data()));
            buffer.consume(buffer.size());
            ReadNext();
        });
    }
};

class DeviceWebServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char folder[] = "/tmp/vuna-web-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(folder));
        webDir = folder;
        std::ofstream(webDir + "/index.html") << "<!doctype html><title>device</title>";
        std::ofstream(webDir + "/device.js") << "// the page's script";
        std::ofstream(webDir + "/device.css") << "body { margin: 0 }";
        std::ofstream(webDir + "/secret.txt") << "not for the browser";
        Restart(ServerLimits());
    }

    // A new server with these limits (before any client is made).
    void Restart(const ServerLimits& limits)
    {
        server.reset();
        server.reset(new DeviceWebServer(webDir, limits, log));
        server->SetListener(&listener);
        std::string error;
        ASSERT_TRUE(server->Listen(0, error)) << error;
        port = server->GetPort();
        host = "127.0.0.1:" + std::to_string(port);
    }

    void TearDown() override
    {
        server->SetListener(nullptr);
        pages.clear();
        server.reset();
        for (const char* name : {"index.html", "device.js", "device.css", "secret.txt"}) {
            unlink((webDir + "/" + name).c_str());
        }
        rmdir(webDir.c_str());
    }

    boost::asio::io_context& Context() { return server->GetContext(); }

    // Runs the server and the clients until done says so (false after 5 s of
    // nothing more happening than that).
    bool RunUntil(const std::function<bool()>& done)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            Context().restart();
            Context().run_one_for(std::chrono::milliseconds(10));
        }
        return true;
    }

    // One request on a connection of its own; raw is written as it is.
    std::string Exchange(const std::string& raw, beast::error_code& readError)
    {
        tcp::socket socket(Context());
        socket.connect(tcp::endpoint(boost::asio::ip::address_v4::loopback(), port));
        boost::asio::write(socket, boost::asio::buffer(raw));
        std::string answer;
        std::vector<char> chunk(4096);
        bool done = false;
        std::function<void()> readMore = [&] {
            socket.async_read_some(boost::asio::buffer(chunk), [&](beast::error_code ec, std::size_t n) {
                answer.append(chunk.data(), n);
                if (ec) {
                    readError = ec;
                    done = true;
                    return;
                }
                readMore();
            });
        };
        readMore();
        EXPECT_TRUE(RunUntil([&] { return done; })) << "no end to the answer to " << raw.substr(0, 80);
        return answer;
    }

    http::response<http::string_body> Get(const std::string& target, const std::string& hostHeader)
    {
        beast::tcp_stream stream(Context());
        stream.connect(tcp::endpoint(boost::asio::ip::address_v4::loopback(), port));
        http::request<http::string_body> request(http::verb::get, target, 11);
        if (!hostHeader.empty()) {
            request.set(http::field::host, hostHeader);
        }
        http::response<http::string_body> response;
        beast::flat_buffer buffer;
        bool done = false;
        http::async_write(stream, request, [&](beast::error_code ec, std::size_t) {
            ASSERT_FALSE(ec) << ec.message();
            http::async_read(stream, buffer, response, [&](beast::error_code readEc, std::size_t) {
                EXPECT_FALSE(readEc) << target << ": " << readEc.message();
                done = true;
            });
        });
        EXPECT_TRUE(RunUntil([&] { return done; })) << target;
        return response;
    }

    // A page's socket, handshaken (or refused) with these headers.
    PageClient& Connect(const std::string& origin, const std::string& hostHeader = std::string())
    {
        pages.emplace_back(new PageClient(Context()));
        PageClient& page = *pages.back();
        beast::get_lowest_layer(page.ws).connect(tcp::endpoint(boost::asio::ip::address_v4::loopback(), port));
        page.ws.set_option(websocket::stream_base::decorator([origin](websocket::request_type& request) {
            if (!origin.empty()) {
                request.set(http::field::origin, origin);
            }
        }));
        page.ws.async_handshake(page.handshakeAnswer, hostHeader.empty() ? host : hostHeader, "/ws",
                                [&page](beast::error_code ec) {
                                    page.handshakeError = ec;
                                    page.handshakeDone = true;
                                });
        EXPECT_TRUE(RunUntil([&page] { return page.handshakeDone; }));
        return page;
    }

    PageClient& Open()
    {
        const std::size_t before = server->GetChannel().GetPageCount();
        PageClient& page = Connect("http://127.0.0.1:" + std::to_string(port));
        EXPECT_FALSE(page.handshakeError) << page.handshakeError.message();
        EXPECT_TRUE(RunUntil([&] { return server->GetChannel().GetPageCount() > before; }));
        page.ReadNext();
        return page;
    }

    bool Write(PageClient& page, const std::string& text)
    {
        bool done = false;
        beast::error_code error;
        page.ws.text(true);
        page.ws.async_write(boost::asio::buffer(text), [&](beast::error_code ec, std::size_t) {
            error = ec;
            done = true;
        });
        return RunUntil([&] { return done; }) && !error;
    }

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
