/*
 * Implements the web-server fixture's clients, which all run on the server's own io_context, so
 * nothing happens until RunUntil (or a direct run of Context()) drives it. SetUp writes the page
 * files into a fresh temporary folder and starts a server. Restart replaces that server. TearDown
 * detaches the listener, destroys the page clients before the server, then removes the files.
 * Exchange, Get, Connect and Write each start asynchronous work, then wait on a flag through
 * RunUntil, which gives up five seconds after it is called.
 */
#include "DeviceWebServerFixture.h"

#include <boost/beast/core/buffers_to_string.hpp>

namespace VunaSim { namespace WebServerTesting {

void PageClient::ReadNext()
{
    // reading stays true while a read is pending; tests wait for it to turn false to learn that
    // the socket has failed.
    reading = true;
    ws.async_read(buffer, [this](beast::error_code ec, std::size_t) {
        reading = false;
        if (ec) {
            readError = ec;
            return;
        }
        // Each message is tagged with its frame kind so a test can tell text from binary. The
        // buffer is then emptied, or the next read would add to this message.
        received.push_back((ws.got_text() ? "text:" : "binary:") + beast::buffers_to_string(buffer.data()));
        buffer.consume(buffer.size());
        // Reading again at once keeps a read pending until the first error, which is stored and
        // ends the chain.
        ReadNext();
    });
}

void DeviceWebServerTest::SetUp()
{
    // mkdtemp replaces the trailing X's in place, so the template must be a writable array, not a
    // string literal.
    char folder[] = "/tmp/vuna-web-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(folder));
    webDir = folder;
    std::ofstream(webDir + "/index.html") << "<!doctype html><title>device</title>";
    std::ofstream(webDir + "/device.js") << "// the page's script";
    std::ofstream(webDir + "/device.css") << "body { margin: 0 }";
    // secret.txt sits in the served folder but is not a served path, so tests can check that its
    // text never appears in an answer.
    std::ofstream(webDir + "/secret.txt") << "not for the browser";
    Restart(ServerLimits());
}

void DeviceWebServerTest::Restart(const ServerLimits& limits)
{
    // Resetting first destroys the old server before the new one is built, so the two never exist
    // at the same time.
    server.reset();
    server.reset(new DeviceWebServer(webDir, limits, log));
    server->SetListener(&listener);
    std::string error;
    // The port is read back after listening, and host is built from it, so every request names the
    // port actually in use.
    ASSERT_TRUE(server->Listen(0, error)) << error;
    port = server->GetPort();
    host = "127.0.0.1:" + std::to_string(port);
}

void DeviceWebServerTest::TearDown()
{
    // The listener is detached first. The page clients, whose sockets use the server's io_context,
    // are destroyed before the server that provides it.
    server->SetListener(nullptr);
    pages.clear();
    server.reset();
    for (const char* name : {"index.html", "device.js", "device.css", "secret.txt"}) {
        unlink((webDir + "/" + name).c_str());
    }
    rmdir(webDir.c_str());
}

bool DeviceWebServerTest::RunUntil(const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            // The deadline is fixed when RunUntil is called, so it bounds the whole wait, not just
            // a quiet spell.
            return false;
        }
        // restart is needed because run_one_for leaves the context stopped once it runs out of
        // work. Each turn runs at most one handler or waits up to 10 ms, then checks the condition
        // again.
        Context().restart();
        Context().run_one_for(std::chrono::milliseconds(10));
    }
    return true;
}

std::string DeviceWebServerTest::Exchange(const std::string& raw, beast::error_code& readError)
{
    tcp::socket socket(Context());
    socket.connect(tcp::endpoint(boost::asio::ip::address_v4::loopback(), port));
    boost::asio::write(socket, boost::asio::buffer(raw));
    std::string answer;
    std::vector<char> chunk(4096);
    bool done = false;
    // readMore is a std::function so that the completion handler can call it again and chain the
    // reads.
    std::function<void()> readMore = [&] {
        socket.async_read_some(boost::asio::buffer(chunk), [&](beast::error_code ec, std::size_t n) {
            // Bytes are appended before the error check, so nothing from a read that also reports
            // an error is lost.
            answer.append(chunk.data(), n);
            if (ec) {
                // The error that ends the reads goes back to the caller; tests expect eof from a
                // server that closes after answering.
                readError = ec;
                done = true;
                return;
            }
            readMore();
        });
    };
    readMore();
    // The answer is whatever arrived before the connection ended. A failure message shows only the
    // first 80 characters of the request.
    EXPECT_TRUE(RunUntil([&] { return done; })) << "no end to the answer to " << raw.substr(0, 80);
    return answer;
}

http::response<http::string_body> DeviceWebServerTest::Get(const std::string& target, const std::string& hostHeader)
{
    beast::tcp_stream stream(Context());
    stream.connect(tcp::endpoint(boost::asio::ip::address_v4::loopback(), port));
    http::request<http::string_body> request(http::verb::get, target, 11);
    // An empty hostHeader sends the request with no Host field at all, which the tests treat as a
    // case of its own.
    if (!hostHeader.empty()) {
        request.set(http::field::host, hostHeader);
    }
    http::response<http::string_body> response;
    beast::flat_buffer buffer;
    bool done = false;
    http::async_write(stream, request, [&](beast::error_code ec, std::size_t) {
        ASSERT_FALSE(ec) << ec.message();
        // The read starts only once the write has completed. done is set when the response is
        // parsed or the read fails.
        http::async_read(stream, buffer, response, [&](beast::error_code readEc, std::size_t) {
            EXPECT_FALSE(readEc) << target << ": " << readEc.message();
            done = true;
        });
    });
    EXPECT_TRUE(RunUntil([&] { return done; })) << target;
    return response;
}

PageClient& DeviceWebServerTest::Connect(const std::string& origin, const std::string& hostHeader)
{
    // Clients are held by unique_ptr, so the returned reference stays valid as more pages are
    // added, and each socket lives until TearDown.
    pages.emplace_back(new PageClient(Context()));
    PageClient& page = *pages.back();
    beast::get_lowest_layer(page.ws).connect(tcp::endpoint(boost::asio::ip::address_v4::loopback(), port));
    // The decorator adds an Origin header only when one is given, so an empty origin tests a
    // handshake without one.
    page.ws.set_option(websocket::stream_base::decorator([origin](websocket::request_type& request) {
        if (!origin.empty()) {
            request.set(http::field::origin, origin);
        }
    }));
    // An empty hostHeader falls back to the fixture's own host. The handshake answer is kept so
    // that the HTTP status of a refused upgrade can be checked.
    page.ws.async_handshake(page.handshakeAnswer, hostHeader.empty() ? host : hostHeader, "/ws",
                            [&page](beast::error_code ec) {
                                page.handshakeError = ec;
                                page.handshakeDone = true;
                            });
    EXPECT_TRUE(RunUntil([&page] { return page.handshakeDone; }));
    return page;
}

PageClient& DeviceWebServerTest::Open()
{
    // The count is taken before connecting, so Open can wait until the server has counted this
    // page, not just until the handshake has finished.
    const std::size_t before = server->GetChannel().GetPageCount();
    PageClient& page = Connect("http://127.0.0.1:" + std::to_string(port));
    EXPECT_FALSE(page.handshakeError) << page.handshakeError.message();
    EXPECT_TRUE(RunUntil([&] { return server->GetChannel().GetPageCount() > before; }));
    // Reading starts only after the server counts the page.
    page.ReadNext();
    return page;
}

bool DeviceWebServerTest::Write(PageClient& page, const std::string& text)
{
    bool done = false;
    beast::error_code error;
    // Every write goes out as a text frame, the kind the listener records as a message.
    page.ws.text(true);
    page.ws.async_write(boost::asio::buffer(text), [&](beast::error_code ec, std::size_t) {
        error = ec;
        done = true;
    });
    // Returns true only if the write completed within the wait and without an error.
    return RunUntil([&] { return done; }) && !error;
}

}}  // namespace VunaSim::WebServerTesting
