/*
 * Checks the device page's web server end to end over loopback. It covers which paths it serves
 * and with which content type, which Host and Origin values it accepts, and how text and binary
 * messages travel between the server's channel and open pages. It also covers how the server ends
 * an oversized, malformed or lagging connection while the others go on. Results appear only while
 * RunUntil drives the server's io_context, and the RecordingListener shows what the server passed
 * on.
 */
#include "DeviceWebServerFixture.h"

namespace VunaSim { namespace {

using namespace WebServerTesting;

TEST_F(DeviceWebServerTest, ServesThePageFilesAndTheScreen)
{
    struct Case {
        const char* target;
        const char* contentType;
        std::string body;
    };
    // The page files come from the fixture's temporary folder and the screen from the listener's
    // fixed text. A query string after /screen.png still gives the screen.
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
    // Fetching device.js again after rewriting it shows that the answer follows the file's current
    // content.
    EXPECT_EQ("// edited", Get("/device.js", host).body());
}

TEST_F(DeviceWebServerTest, AnswersNotFoundForEveryOtherPath)
{
    // Besides the served paths, these all get 404: index.html under its own name, plain or encoded
    // parent steps, doubled or trailing slashes, a subfolder, the WebSocket path over plain HTTP,
    // and a target that is not a path.
    for (const char* target : {"/secret.txt", "/../secret.txt", "/..%2Fsecret.txt", "/index.html", "//device.js",
                               "/device.js/", "/web/device.js", "/ws", "/%2e%2e/etc/passwd", "*"}) {
        const http::response<http::string_body> response = Get(target, host);
        EXPECT_EQ(http::status::not_found, response.result()) << target;
        // The body is checked too, so an error page that quoted the file would still fail.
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
        // Both a page file and the screen are requested, so the Host rule is checked on both kinds
        // of path.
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
    // A missing Origin, or one equal to the server's own http address, is accepted. Another
    // scheme, port or site, the literal null, or a good Origin sent with a foreign Host is
    // refused.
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
    // A refused handshake must fail as upgrade_declined and carry a 403 answer.
    for (const Case& c : cases) {
        PageClient& page = Connect(c.origin, c.hostHeader);
        EXPECT_EQ(c.accepted, !page.handshakeError) << "Origin: " << c.origin << ", Host: " << c.hostHeader;
        if (!c.accepted) {
            EXPECT_EQ(websocket::error::upgrade_declined, page.handshakeError) << page.handshakeError.message();
            EXPECT_EQ(http::status::forbidden, page.handshakeAnswer.result()) << "Origin: " << c.origin;
        }
    }
    // Three rows are accepted and their pages stay open in the fixture, so the listener should
    // hear of exactly three.
    EXPECT_TRUE(RunUntil([&] { return listener.opened.size() == 3; }));
}

TEST_F(DeviceWebServerTest, CarriesTextBothWaysAndBinaryFramesToEveryPage)
{
    // The test takes opened[0] as the first page's id and opened[1] as the second's.
    PageClient& first = Open();
    PageClient& second = Open();
    ASSERT_EQ(2u, listener.opened.size());
    EXPECT_EQ(2u, server->GetChannel().GetPageCount());

    ASSERT_TRUE(Write(first, R"({"type":"rotate"})"));
    ASSERT_TRUE(Write(second, R"({"type":"form"})"));
    // Each message reaches the listener prefixed with the id of the page that sent it.
    ASSERT_TRUE(RunUntil([&] { return listener.messages.size() == 2; }));
    EXPECT_EQ(std::to_string(listener.opened[0]) + R"(:{"type":"rotate"})", listener.messages[0]);
    EXPECT_EQ(std::to_string(listener.opened[1]) + R"(:{"type":"form"})", listener.messages[1]);

    // SendText goes to the second page only, while both broadcasts go to both pages. So the first
    // page expects two messages and the second three, in the order they were sent.
    server->GetChannel().SendText(listener.opened[1], R"({"type":"result","id":1,"ok":true})");
    // The length is given explicitly so that the embedded zero byte stays in the string.
    server->GetChannel().BroadcastBinary(std::make_shared<const std::string>(std::string("\x89PNG\0\1", 6)));
    server->GetChannel().BroadcastText(R"({"type":"ended"})");
    ASSERT_TRUE(RunUntil([&] { return first.received.size() == 2 && second.received.size() == 3; }));
    EXPECT_EQ((std::vector<std::string>{"binary:" + std::string("\x89PNG\0\1", 6), R"(text:{"type":"ended"})"}),
              first.received);
    // The second page's first message is the one addressed to it alone.
    EXPECT_EQ(R"(text:{"type":"result","id":1,"ok":true})", second.received[0]);
}

TEST_F(DeviceWebServerTest, APageGetsWhatIsSentToItFromTheMomentItOpensInOrder)
{
    // With pGreeter set, the listener answers each opening with a text and a binary frame to the
    // new page, plus a broadcast that names it.
    listener.pGreeter = &server->GetChannel();
    PageClient& first = Open();
    PageClient& second = Open();
    const std::string firstId = std::to_string(listener.opened[0]);
    const std::string secondId = std::to_string(listener.opened[1]);
    // The first page also gets the second page's welcome broadcast, hence four messages against
    // three. Each page sees its own greeting before any later broadcast.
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
    // A message of exactly MAX_MESSAGE_BYTES is still delivered; the next one is a byte over.
    ASSERT_TRUE(Write(sender, std::string(WebSocketSession::MAX_MESSAGE_BYTES, 'a')));
    ASSERT_TRUE(RunUntil([&] { return listener.messages.size() == 1; }));

    // The result of this write is not checked; the test looks only at how the sender's read side
    // ends.
    Write(sender, std::string(WebSocketSession::MAX_MESSAGE_BYTES + 1, 'b'));
    ASSERT_TRUE(RunUntil([&] { return !sender.reading; }));
    // The sender's reads end with closed and close code too_big, and the oversized message never
    // reaches the listener.
    EXPECT_EQ(websocket::error::closed, sender.readError) << sender.readError.message();
    EXPECT_EQ(websocket::close_code::too_big, sender.ws.reason().code);
    EXPECT_EQ(1u, listener.messages.size());

    // The other page stays counted and can still send, and a new page can still open afterwards.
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
    // opened[0] is the leaving page's id, so this frame is queued for that page alone.
    server->GetChannel().SendBinary(listener.opened[0], frame);
    Context().restart();
    // poll runs the handlers that are ready without blocking, which starts the write before the
    // socket is closed under it.
    Context().poll();
    // Closing the raw socket skips the WebSocket close handshake, so the server learns of it only
    // through its pending write or read.
    beast::get_lowest_layer(leaving.ws).socket().close();
    ASSERT_TRUE(RunUntil([&] { return server->GetChannel().GetPageCount() == 1; }));

    // A broadcast after the drop still reaches the remaining page, so the failed write did not
    // stop the channel.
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
    // The count is checked without running the context, so the page must already be dropped during
    // the broadcasts themselves.
    EXPECT_EQ(0u, server->GetChannel().GetPageCount());
    ASSERT_TRUE(RunUntil([&] { return !page.reading; }));
    EXPECT_TRUE(page.readError);
    // A new page can open once the dropped one is gone.
    Open();
    EXPECT_EQ(1u, server->GetChannel().GetPageCount());
}

TEST_F(DeviceWebServerTest, AnOversizedOrMalformedRequestIsAnsweredWithItsStatusAndTheServerGoesOn)
{
    struct Case {
        std::string request;
        const char* statusLine;
    };
    // Oversized headers, a 9000-byte body (declared by length or sent chunked), a line that is not
    // a request, and a non-numeric Content-Length each get their own status.
    const Case cases[] = {
        {"GET / HTTP/1.1\r\nHost: " + host + "\r\nX-Filler: " + std::string(9000, 'f') + "\r\n\r\n",
         "HTTP/1.1 431 Request Header Fields Too Large\r\n"},
        {"POST / HTTP/1.1\r\nHost: " + host + "\r\nContent-Length: 9000\r\n\r\n" + std::string(9000, 'b'),
         "HTTP/1.1 413 Payload Too Large\r\n"},
        {"POST / HTTP/1.1\r\nHost: " + host + "\r\nTransfer-Encoding: chunked\r\n\r\n2328\r\n" +
             std::string(9000, 'c') + "\r\n0\r\n\r\n",
         "HTTP/1.1 413 Payload Too Large\r\n"},
        {"HELLO THERE\r\n\r\n", "HTTP/1.1 400 Bad Request\r\n"},
        {"GET / HTTP/1.1\r\nHost: " + host + "\r\nContent-Length: x\r\n\r\n", "HTTP/1.1 400 Bad Request\r\n"},
    };
    for (const Case& c : cases) {
        beast::error_code readError;
        const std::string answer = Exchange(c.request, readError);
        // The status line must come first, the answer must say Connection: close, and the server
        // must then close, which the client sees as eof.
        EXPECT_EQ(0u, answer.find(c.statusLine)) << c.request.substr(0, 60) << "\ngave: " << answer;
        EXPECT_NE(std::string::npos, answer.find("Connection: close\r\n")) << answer;
        EXPECT_EQ(boost::asio::error::eof, readError) << readError.message();
    }

    // A plain request afterwards shows the server still answers after refusing the others.
    beast::error_code readError;
    const std::string plain = "GET /device.css HTTP/1.1\r\nHost: " + host + "\r\nConnection: close\r\n\r\n";
    const std::string answer = Exchange(plain, readError);
    EXPECT_EQ(0u, answer.find("HTTP/1.1 200 OK")) << answer;
    EXPECT_NE(std::string::npos, answer.find("body { margin: 0 }"));
}

TEST_F(DeviceWebServerTest, NothingReachesTheListenerOnceItIsRemoved)
{
    PageClient& page = Open();
    // Once the listener is removed, neither the later message nor the second page's opening is
    // recorded, and the screen, which comes from the listener, is answered 503.
    server->SetListener(nullptr);
    ASSERT_TRUE(Write(page, "unheard"));
    Open();
    EXPECT_EQ(1u, listener.opened.size());
    EXPECT_TRUE(listener.messages.empty());
    EXPECT_EQ(http::status::service_unavailable, Get("/screen.png", host).result());
}

}}  // namespace VunaSim
