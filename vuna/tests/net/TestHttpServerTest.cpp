// The shared test server's long-run mode: finished connections and recorded
// requests can go, so that a run of many thousands of exchanges (the soak)
// stays flat in memory. And what it takes from a client that oversteps.

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include "RunLoop.h"
#include "TestHttpServer.h"
#include "vuna/base/EventLoop.h"

namespace VunaTest { namespace {

namespace asio = boost::asio;
using asio::ip::tcp;

// One request on a connection of its own; done once the server's answer
// has been read to its end and the client has closed.
struct OneShotClient {
    // Connect, write and read are chained callbacks on the event loop's context, so nothing
    // happens until the loop runs. A failed connect sets done with an empty answer. Write and read
    // errors are ignored, and the read keeps going until the server closes or fails, so answer
    // holds everything sent.
    explicit OneShotClient(int port, std::string sent = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n")
        : socket(Osp::Base::Runtime::EventLoop::GetContext()), request(std::move(sent))
    {
        const tcp::endpoint server(asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port));
        socket.async_connect(server, [this](const boost::system::error_code& ec) {
            if (ec) {
                done = true;
                return;
            }
            asio::async_write(socket, asio::buffer(request), [this](const boost::system::error_code&, std::size_t) {
                asio::async_read(socket, asio::dynamic_buffer(answer),
                                 [this](const boost::system::error_code&, std::size_t) {
                                     boost::system::error_code ignored;
                                     socket.close(ignored);
                                     done = true;
                                 });
            });
        });
    }

    // The callbacks capture this, so the client must stay in place until done is set.
    tcp::socket socket;
    const std::string request;
    std::string answer;
    bool done = false;
};

// RunUntil must see done before client goes out of scope, since its callbacks refer to it.
std::string Exchange(TestHttpServer& server)
{
    OneShotClient client(server.GetPort());
    EXPECT_TRUE(RunUntil([&client] { return client.done; }));
    return client.answer;
}

std::string Exchange(TestHttpServer& server, const std::string& request)
{
    OneShotClient client(server.GetPort(), request);
    EXPECT_TRUE(RunUntil([&client] { return client.done; }));
    return client.answer;
}

// Connection 1 is held by the handler through shared_from_this. Connection 0 is dropped once it
// has ended, so looking it up throws out_of_range.
TEST(TestHttpServerTest, DropsFinishedConnectionsButKeepsTheOnesATestHolds)
{
    TestServerOptions options;
    options.dropFinishedConnections = true;
    TestHttpServer server(options);
    std::vector<std::shared_ptr<ServerConnection>> kept;
    server.SetHandler([&kept](ServerConnection& connection, const ReceivedRequest&) {
        if (connection.GetIndex() == 1) {
            kept.push_back(connection.shared_from_this());
        }
        connection.Respond(200, "ok");
    });
    for (int i = 0; i < 3; ++i) {
        // The body "ok" follows straight after the blank line that ends the head.
        EXPECT_NE(std::string::npos, Exchange(server).find("\r\n\r\nok")) << i;
        // The server sees the client's close before the next connection comes.
        ASSERT_TRUE(RunUntil([&server, i] { return server.GetEndedCount() == i + 1; })) << i;
    }
    EXPECT_EQ(3, server.GetAcceptedCount());
    // Requests stay recorded even though their connections are dropped.
    EXPECT_THROW(server.GetConnection(0), std::out_of_range);
    EXPECT_TRUE(server.GetConnection(1).IsPeerClosed());  // held by the test
    EXPECT_EQ(2, server.GetConnection(2).GetIndex());     // the newest one has not been looked at yet
    EXPECT_EQ(3u, server.GetRequests().size());
}

// Without dropFinishedConnections, ended connections stay reachable by index.
TEST(TestHttpServerTest, KeepsEveryConnectionByDefault)
{
    TestHttpServer server;
    server.SetHandler([](ServerConnection& connection, const ReceivedRequest&) { connection.Respond(200, "ok"); });
    for (int i = 0; i < 2; ++i) {
        Exchange(server);
        ASSERT_TRUE(RunUntil([&server, i] { return server.GetEndedCount() == i + 1; })) << i;
    }
    EXPECT_TRUE(server.GetConnection(0).IsPeerClosed());
    EXPECT_TRUE(server.GetConnection(1).IsPeerClosed());
}

TEST(TestHttpServerTest, ForgottenRequestsAreGoneAndNewOnesAreRecorded)
{
    TestHttpServer server;
    server.SetHandler([](ServerConnection& connection, const ReceivedRequest&) { connection.Respond(200, "ok"); });
    Exchange(server);
    ASSERT_EQ(1u, server.GetRequests().size());
    // After forgetting, the next request is recorded from an empty list at index 0.
    server.ForgetRequests();
    EXPECT_TRUE(server.GetRequests().empty());
    Exchange(server);
    ASSERT_EQ(1u, server.GetRequests().size());
    EXPECT_EQ("/", server.GetRequests()[0].target);
}

TEST(TestHttpServerTest, ARequestOverItsLimitsEndsTheConnectionWithoutReachingTheHandler)
{
    const std::string post = "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    const struct {
        const char* name;
        std::string request;
        bool handled;
    } cases[] = {
        {"a body within the limit", post + "Content-Length: 2\r\n\r\nhi", true},
        {"a head that never ends", post + "X-Long: " + std::string(MAX_HEAD_BYTES, 'h') + "\r\n\r\n", false},
        {"a length that is not a number", post + "Content-Length: 2x\r\n\r\nhi", false},
        {"a negative length", post + "Content-Length: -1\r\n\r\n", false},
        {"a body over the limit", post + "Content-Length: " + std::to_string(MAX_BODY_BYTES + 1) + "\r\n\r\n", false},
        {"a length past any number", post + "Content-Length: 99999999999999999999999\r\n\r\n", false},
    };
    for (const auto& c : cases) {
        TestHttpServer server;
        server.SetHandler([](ServerConnection& connection, const ReceivedRequest&) { connection.Respond(200, "ok"); });
        const std::string answer = Exchange(server, c.request);
        // Waiting for the server to end the connection makes the request count final before it is
        // checked.
        EXPECT_TRUE(RunUntil([&server] { return server.GetEndedCount() == 1; })) << c.name;
        ASSERT_EQ(c.handled ? 1u : 0u, server.GetRequests().size()) << c.name;
        if (c.handled) {
            EXPECT_EQ("hi", server.GetRequests()[0].body);
            EXPECT_NE(std::string::npos, answer.find("\r\n\r\nok")) << answer;
        } else {
            // A rejected request gets no answer at all, only a closed connection.
            EXPECT_EQ("", answer) << c.name;
        }
    }
}

TEST(TestHttpServerTest, ARepeatedPieceIsWrittenUpToItsTotalThenTheConnectionCloses)
{
    TestHttpServer server;
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 10\r\nConnection: close\r\n\r\n";
    server.SetHandler([&head](ServerConnection& connection, const ReceivedRequest&) {
        connection.Send(head);
        // The piece repeats until 10 bytes are sent: "abc" three times, then one "a".
        connection.SendRepeated("abc", 10);
        // The write is still pending right after queueing, and Close does not drop the queued
        // bytes, because the client still receives the full output.
        EXPECT_TRUE(connection.IsWriting());
        connection.Close();
    });
    EXPECT_EQ(head + "abcabcabca", Exchange(server));
    EXPECT_FALSE(server.GetConnection(0).IsWriting());
    // Bytes written count the head as well: head.size() plus the 10 body bytes.
    EXPECT_EQ(head.size() + 10, server.GetConnection(0).GetBytesWritten());
}

}}  // namespace VunaTest
