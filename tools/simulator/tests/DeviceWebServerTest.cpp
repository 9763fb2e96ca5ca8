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
#include <string>
#include <vector>

#include "WebSocketSession.h"

namespace VunaSim { namespace {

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
        png = SCREEN;
        return true;
    }

    std::vector<std::uint64_t> opened;
    std::vector<std::string> messages;
    PageChannel* pGreeter = nullptr;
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
        server.reset(new DeviceWebServer(webDir));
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
    RecordingListener listener;
    std::unique_ptr<DeviceWebServer> server;
    std::uint16_t port = 0;
    std::string host;
    std::vector<std::unique_ptr<PageClient>> pages;
};

TEST_F(DeviceWebServerTest, ServesThePageFilesAndTheScreen)
{
    struct Case {
        const char* target;
        const char* contentType;
        std::string body;
    };
    const Case cases[] = {
        {"/", "text/html; charset=utf-8", "<!doctype html><title>device</title>"},
        {"/device.js", "text/javascript; charset=utf-8", "// the page's script"},
        {"/device.css", "text/css; charset=utf-8", "body { margin: 0 }"},
        {"/screen.png", "image/png", SCREEN},
        {"/screen.png?t=1700000000", "image/png", SCREEN},
    };
    for (const Case& c : cases) {
        const http::response<http::string_body> response = Get(c.target, host);
        EXPECT_EQ(http::status::ok, response.result()) << c.target;
        EXPECT_EQ(c.contentType, response[http::field::content_type]) << c.target;
        EXPECT_EQ(c.body, response.body()) << c.target;
    }
    // An edited page is served at once.
    std::ofstream(webDir + "/device.js") << "// edited";
    EXPECT_EQ("// edited", Get("/device.js", host).body());
}

TEST_F(DeviceWebServerTest, AnswersNotFoundForEveryOtherPath)
{
    for (const char* target : {"/secret.txt", "/../secret.txt", "/..%2Fsecret.txt", "/index.html", "//device.js",
                               "/device.js/", "/web/device.js", "/ws", "/%2e%2e/etc/passwd", "*"}) {
        const http::response<http::string_body> response = Get(target, host);
        EXPECT_EQ(http::status::not_found, response.result()) << target;
        EXPECT_EQ(std::string::npos, response.body().find("not for the browser")) << target;
    }
}

TEST_F(DeviceWebServerTest, RefusesRequestsThatDoNotNameTheLoopbackAddress)
{
    struct Case {
        std::string hostHeader;
        http::status status;
    };
    const std::string portText = std::to_string(port);
    const Case cases[] = {
        {"127.0.0.1:" + portText, http::status::ok},
        {"localhost:" + portText, http::status::ok},
        {"LocalHost:" + portText, http::status::ok},
        {"evil.example:" + portText, http::status::forbidden},
        {"127.0.0.1", http::status::forbidden},
        {"127.0.0.1:" + std::to_string(port + 1), http::status::forbidden},
        {"localhost.evil.example:" + portText, http::status::forbidden},
        {"", http::status::forbidden},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.status, Get("/", c.hostHeader).result()) << "Host: " << c.hostHeader;
        EXPECT_EQ(c.status, Get("/screen.png", c.hostHeader).result()) << "Host: " << c.hostHeader;
    }
}

TEST_F(DeviceWebServerTest, RefusesWebSocketsFromOtherSitesPages)
{
    const std::string portText = std::to_string(port);
    struct Case {
        std::string origin;
        std::string hostHeader;
        bool accepted;
    };
    const Case cases[] = {
        {"", "", true},
        {"http://127.0.0.1:" + portText, "", true},
        {"http://localhost:" + portText, "localhost:" + portText, true},
        {"http://evil.example", "", false},
        {"http://127.0.0.1:" + std::to_string(port + 1), "", false},
        {"https://127.0.0.1:" + portText, "", false},
        {"null", "", false},
        {"http://127.0.0.1:" + portText, "evil.example:" + portText, false},
    };
    for (const Case& c : cases) {
        PageClient& page = Connect(c.origin, c.hostHeader);
        EXPECT_EQ(c.accepted, !page.handshakeError) << "Origin: " << c.origin << ", Host: " << c.hostHeader;
        if (!c.accepted) {
            EXPECT_EQ(websocket::error::upgrade_declined, page.handshakeError) << page.handshakeError.message();
            EXPECT_EQ(http::status::forbidden, page.handshakeAnswer.result()) << "Origin: " << c.origin;
        }
    }
    EXPECT_TRUE(RunUntil([&] { return listener.opened.size() == 3; }));
}

TEST_F(DeviceWebServerTest, CarriesTextBothWaysAndBinaryFramesToEveryPage)
{
    PageClient& first = Open();
    PageClient& second = Open();
    ASSERT_EQ(2u, listener.opened.size());
    EXPECT_EQ(2u, server->GetChannel().GetPageCount());

    ASSERT_TRUE(Write(first, R"({"type":"rotate"})"));
    ASSERT_TRUE(Write(second, R"({"type":"form"})"));
    ASSERT_TRUE(RunUntil([&] { return listener.messages.size() == 2; }));
    EXPECT_EQ(std::to_string(listener.opened[0]) + R"(:{"type":"rotate"})", listener.messages[0]);
    EXPECT_EQ(std::to_string(listener.opened[1]) + R"(:{"type":"form"})", listener.messages[1]);

    server->GetChannel().SendText(listener.opened[1], R"({"type":"result","id":1,"ok":true})");
    server->GetChannel().BroadcastBinary(std::make_shared<const std::string>(std::string("\x89PNG\0\1", 6)));
    server->GetChannel().BroadcastText(R"({"type":"ended"})");
    ASSERT_TRUE(RunUntil([&] { return first.received.size() == 2 && second.received.size() == 3; }));
    EXPECT_EQ((std::vector<std::string>{"binary:" + std::string("\x89PNG\0\1", 6), R"(text:{"type":"ended"})"}),
              first.received);
    EXPECT_EQ(R"(text:{"type":"result","id":1,"ok":true})", second.received[0]);
}

TEST_F(DeviceWebServerTest, APageGetsWhatIsSentToItFromTheMomentItOpensInOrder)
{
    listener.pGreeter = &server->GetChannel();
    PageClient& first = Open();
    PageClient& second = Open();
    const std::string firstId = std::to_string(listener.opened[0]);
    const std::string secondId = std::to_string(listener.opened[1]);
    ASSERT_TRUE(RunUntil([&] { return first.received.size() == 4 && second.received.size() == 3; }));
    EXPECT_EQ((std::vector<std::string>{"text:hello", "binary:frame", "text:welcome " + firstId,
                                        "text:welcome " + secondId}),
              first.received);
    EXPECT_EQ((std::vector<std::string>{"text:hello", "binary:frame", "text:welcome " + secondId}),
              second.received);
}

TEST_F(DeviceWebServerTest, AnOversizedMessageEndsOnlyThatPagesConnection)
{
    PageClient& sender = Open();
    PageClient& other = Open();
    ASSERT_TRUE(Write(sender, std::string(WebSocketSession::MAX_MESSAGE_BYTES, 'a')));
    ASSERT_TRUE(RunUntil([&] { return listener.messages.size() == 1; }));

    Write(sender, std::string(WebSocketSession::MAX_MESSAGE_BYTES + 1, 'b'));
    ASSERT_TRUE(RunUntil([&] { return !sender.reading; }));
    EXPECT_EQ(websocket::error::closed, sender.readError) << sender.readError.message();
    EXPECT_EQ(websocket::close_code::too_big, sender.ws.reason().code);
    EXPECT_EQ(1u, listener.messages.size());

    ASSERT_TRUE(RunUntil([&] { return server->GetChannel().GetPageCount() == 1; }));
    ASSERT_TRUE(Write(other, "still here"));
    ASSERT_TRUE(RunUntil([&] { return listener.messages.size() == 2; }));
    Open();
    EXPECT_EQ(2u, server->GetChannel().GetPageCount());
}

TEST_F(DeviceWebServerTest, APageThatGoesAwayMidWriteIsDroppedAndOthersGoOn)
{
    PageClient& leaving = Open();
    PageClient& staying = Open();
    // More than the sockets' buffers hold, so the write is still going when the page goes.
    const auto frame = std::make_shared<const std::string>(8 * 1024 * 1024, 'x');
    server->GetChannel().SendBinary(listener.opened[0], frame);
    Context().restart();
    Context().poll();
    beast::get_lowest_layer(leaving.ws).socket().close();
    ASSERT_TRUE(RunUntil([&] { return server->GetChannel().GetPageCount() == 1; }));

    server->GetChannel().BroadcastText("after");
    ASSERT_TRUE(RunUntil([&] { return staying.received.size() == 1; }));
    EXPECT_EQ("text:after", staying.received[0]);
}

TEST_F(DeviceWebServerTest, APageThatFallsTooFarBehindIsDropped)
{
    PageClient& page = Open();
    // Queued faster than any socket writes: the queue passes its cap at once.
    for (std::size_t i = 0; i <= WebSocketSession::MAX_QUEUED_MESSAGES; ++i) {
        server->GetChannel().BroadcastText("frame " + std::to_string(i));
    }
    EXPECT_EQ(0u, server->GetChannel().GetPageCount());
    ASSERT_TRUE(RunUntil([&] { return !page.reading; }));
    EXPECT_TRUE(page.readError);
    Open();
    EXPECT_EQ(1u, server->GetChannel().GetPageCount());
}

TEST_F(DeviceWebServerTest, AnOversizedRequestIsNotAnsweredAndTheServerGoesOn)
{
    beast::error_code readError;
    const std::string huge = "GET / HTTP/1.1\r\nHost: " + host + "\r\nX-Filler: " + std::string(9000, 'f') +
                             "\r\n\r\n";
    EXPECT_EQ("", Exchange(huge, readError));
    EXPECT_TRUE(readError);

    const std::string bodyTooBig = "POST / HTTP/1.1\r\nHost: " + host + "\r\nContent-Length: 9000\r\n\r\n" +
                                   std::string(9000, 'b');
    EXPECT_EQ("", Exchange(bodyTooBig, readError));

    const std::string plain = "GET /device.css HTTP/1.1\r\nHost: " + host + "\r\nConnection: close\r\n\r\n";
    const std::string answer = Exchange(plain, readError);
    EXPECT_EQ(0u, answer.find("HTTP/1.1 200 OK")) << answer;
    EXPECT_NE(std::string::npos, answer.find("body { margin: 0 }"));
}

TEST_F(DeviceWebServerTest, NothingReachesTheListenerOnceItIsRemoved)
{
    PageClient& page = Open();
    server->SetListener(nullptr);
    ASSERT_TRUE(Write(page, "unheard"));
    Open();
    EXPECT_EQ(1u, listener.opened.size());
    EXPECT_TRUE(listener.messages.empty());
    EXPECT_EQ(http::status::service_unavailable, Get("/screen.png", host).result());
}

}}  // namespace VunaSim
