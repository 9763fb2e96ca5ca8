// What a browser connection may cost the device page's server (ServerLimits),
// with the limits made small so that nothing waits long: deadlines that
// count a whole request or a whole write, the caps on connections, pages
// and requests, and accepting when the process is out of descriptors.
#include <sys/resource.h>

#include <algorithm>
#include <boost/asio/steady_timer.hpp>

#include "DeviceWebServerFixture.h"

namespace VunaSim { namespace {

using namespace WebServerTesting;
using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

class DeviceWebServerLimitsTest : public DeviceWebServerTest {
protected:
    tcp::endpoint Endpoint() const { return tcp::endpoint(boost::asio::ip::address_v4::loopback(), port); }

    // Everything the server sends on socket until it closes, read in the background.
    struct Reader {
        std::string received;
        bool closed = false;
        std::vector<char> chunk = std::vector<char>(64 * 1024);
    };
    void ReadAll(tcp::socket& socket, Reader& reader)
    {
        socket.async_read_some(boost::asio::buffer(reader.chunk), [&](beast::error_code ec, std::size_t n) {
            reader.received.append(reader.chunk.data(), n);
            if (ec) {
                reader.closed = true;
                return;
            }
            ReadAll(socket, reader);
        });
    }

    // Runs the server for this long of real time (a short, fixed span).
    void RunFor(milliseconds span)
    {
        const Clock::time_point until = Clock::now() + span;
        while (Clock::now() < until) {
            Context().restart();
            Context().run_one_until(until);
        }
    }

    std::string Request(const std::string& target, const char* connection = "keep-alive") const
    {
        return "GET " + target + " HTTP/1.1\r\nHost: " + host + "\r\nConnection: " + connection + "\r\n\r\n";
    }
};

// A client that sends nothing, or its header a byte at a time, is held to
// one deadline for the whole request, not one per read.
TEST_F(DeviceWebServerLimitsTest, ARequestMustArriveWholeWithinOneDeadline)
{
    ServerLimits limits;
    limits.requestTimeout = milliseconds(300);
    Restart(limits);
    const std::string slowHeader = "GET / HTTP/1.1\r\nHost: " + host + "\r\nX-Slow: " + std::string(1000, 's');
    for (const bool trickle : {false, true}) {
        tcp::socket socket(Context());
        socket.connect(Endpoint());
        Reader reader;
        ReadAll(socket, reader);
        std::size_t sent = 0;
        boost::asio::steady_timer timer(Context());
        std::function<void()> sendByte = [&] {
            timer.expires_after(milliseconds(20));
            timer.async_wait([&](beast::error_code ec) {
                beast::error_code writeError;
                if (ec || reader.closed || sent == slowHeader.size()) {
                    return;
                }
                socket.write_some(boost::asio::buffer(&slowHeader[sent], 1), writeError);
                if (!writeError) {
                    ++sent;
                    sendByte();
                }
            });
        };
        if (trickle) {
            sendByte();
        }
        const Clock::time_point start = Clock::now();
        ASSERT_TRUE(RunUntil([&] { return reader.closed; })) << "never closed; sent " << sent << " bytes";
        EXPECT_GE(Clock::now() - start, milliseconds(250));
        EXPECT_EQ("", reader.received);
        timer.cancel();
        RunUntil([&] { return server->GetConnectionCount() == 0; });
    }
    // A kept-alive connection idle after its answer ends the same way.
    tcp::socket socket(Context());
    socket.connect(Endpoint());
    boost::asio::write(socket, boost::asio::buffer(Request("/device.css")));
    Reader reader;
    ReadAll(socket, reader);
    ASSERT_TRUE(RunUntil([&] { return reader.closed; }));
    EXPECT_EQ(0u, reader.received.find("HTTP/1.1 200 OK")) << reader.received;
    EXPECT_TRUE(RunUntil([&] { return server->GetConnectionCount() == 0; }));
}

// Connections that hold their slots doing nothing, or trickling a header,
// cannot keep a client that asks out: the one that has waited longest
// gives way. Only pages (and answers being written) are never pushed out.
TEST_F(DeviceWebServerLimitsTest, AtTheConnectionCapTheConnectionWaitingLongestGivesWay)
{
    ServerLimits limits;
    limits.maxConnections = 3;
    limits.maxPages = 3;
    Restart(limits);
    std::vector<std::unique_ptr<tcp::socket>> holders;
    std::vector<std::unique_ptr<Reader>> held;
    for (int i = 0; i < 3; ++i) {
        holders.emplace_back(new tcp::socket(Context()));
        holders.back()->connect(Endpoint());
        held.emplace_back(new Reader);
        ReadAll(*holders.back(), *held.back());
        ASSERT_TRUE(RunUntil([&] { return server->GetConnectionCount() == holders.size(); }));
    }
    boost::asio::write(*holders[1], boost::asio::buffer(std::string("GET / HTTP/1.1\r\nHo")));

    // Each one asked is kept alive after its answer, so the cap stays reached.
    std::vector<std::unique_ptr<tcp::socket>> askers;
    std::vector<std::unique_ptr<Reader>> answers;
    for (std::size_t asker = 0; asker < 3; ++asker) {
        askers.emplace_back(new tcp::socket(Context()));
        askers.back()->connect(Endpoint());
        boost::asio::write(*askers.back(), boost::asio::buffer(Request("/device.css")));
        answers.emplace_back(new Reader);
        Reader& reader = *answers.back();
        ReadAll(*askers.back(), reader);
        ASSERT_TRUE(RunUntil([&] { return reader.received.find("body { margin: 0 }") != std::string::npos; }));
        EXPECT_EQ(0u, reader.received.find("HTTP/1.1 200 OK")) << reader.received;
        // The holders go in the order they came, the trickling one too.
        EXPECT_TRUE(RunUntil([&] { return held[asker]->closed; })) << "holder " << asker;
        EXPECT_EQ("", held[asker]->received);
        EXPECT_TRUE(RunUntil([&] { return server->GetConnectionCount() == 3; }));
        for (std::size_t later = asker + 1; later < held.size(); ++later) {
            EXPECT_FALSE(held[later]->closed) << "holder " << later << " went before its turn";
        }
    }
    askers.clear();

    // Three pages fill every slot: a new connection is told 503 at once.
    ASSERT_TRUE(RunUntil([&] { return server->GetConnectionCount() == 0; }));
    for (int i = 0; i < 3; ++i) {
        Open();
    }
    ASSERT_TRUE(RunUntil([&] { return server->GetConnectionCount() == 3; }));
    tcp::socket late(Context());
    late.connect(Endpoint());
    Reader reader;
    ReadAll(late, reader);
    ASSERT_TRUE(RunUntil([&] { return reader.closed; }));
    EXPECT_EQ(0u, reader.received.find("HTTP/1.1 503 Service Unavailable")) << reader.received;
    EXPECT_EQ(3u, server->GetChannel().GetPageCount());
}

TEST_F(DeviceWebServerLimitsTest, APageOverThePageCapIsAnswered503)
{
    ServerLimits limits;
    limits.maxPages = 2;
    Restart(limits);
    PageClient& first = Open();
    Open();
    PageClient& refused = Connect("http://127.0.0.1:" + std::to_string(port));
    EXPECT_EQ(websocket::error::upgrade_declined, refused.handshakeError) << refused.handshakeError.message();
    EXPECT_EQ(http::status::service_unavailable, refused.handshakeAnswer.result());
    EXPECT_EQ(2u, server->GetChannel().GetPageCount());

    beast::get_lowest_layer(first.ws).close();
    ASSERT_TRUE(RunUntil([&] { return server->GetChannel().GetPageCount() == 1; }));
    Open();
    EXPECT_EQ(2u, server->GetChannel().GetPageCount());
}

// A client that asks and never reads holds its connection only as long as
// the write time-out; a page that stops reading is dropped the same way.
TEST_F(DeviceWebServerLimitsTest, AnAnswerOrAPageMessageNotTakenEndsItsConnectionAtTheWriteTimeout)
{
    ServerLimits limits;
    limits.writeTimeout = milliseconds(200);
    Restart(limits);
    listener.screen = std::string(64 * 1024 * 1024, 's');
    tcp::socket reader(Context());
    reader.connect(Endpoint());
    boost::asio::write(reader, boost::asio::buffer(Request("/screen.png")));
    ASSERT_TRUE(RunUntil([&] { return server->GetConnectionCount() == 1; }));
    EXPECT_TRUE(RunUntil([&] { return server->GetConnectionCount() == 0; }));

    PageClient& page = Connect("http://127.0.0.1:" + std::to_string(port));  // handshaken, never reading
    ASSERT_FALSE(page.handshakeError) << page.handshakeError.message();
    ASSERT_TRUE(RunUntil([&] { return server->GetChannel().GetPageCount() == 1; }));
    // Under the queue's cap, and more than the sockets' buffers hold.
    server->GetChannel().BroadcastBinary(std::make_shared<const std::string>(15 * 1024 * 1024, 'f'));
    EXPECT_TRUE(RunUntil([&] { return server->GetChannel().GetPageCount() == 0; }));
    EXPECT_TRUE(RunUntil([&] { return server->GetConnectionCount() == 0; }));
}

TEST_F(DeviceWebServerLimitsTest, AConnectionMakesABoundedNumberOfRequests)
{
    ServerLimits limits;
    limits.maxRequestsPerConnection = 2;
    Restart(limits);
    tcp::socket socket(Context());
    socket.connect(Endpoint());
    boost::asio::write(socket, boost::asio::buffer(Request("/device.css") + Request("/device.css") +
                                                   Request("/device.css")));
    Reader reader;
    ReadAll(socket, reader);
    ASSERT_TRUE(RunUntil([&] { return reader.closed; }));
    const std::string& answers = reader.received;
    const std::size_t second = answers.find("HTTP/1.1 200 OK", 1);
    ASSERT_NE(std::string::npos, second) << answers;
    EXPECT_EQ(std::string::npos, answers.find("HTTP/1.1", second + 1)) << "a third answer:\n" << answers;
    EXPECT_EQ(std::string::npos, answers.substr(0, second).find("Connection: close"));
    EXPECT_NE(std::string::npos, answers.find("Connection: close", second));
}

// Out of descriptors, accepting fails for as long as the connection waits
// in the listen queue. The server tries again after growing pauses (not at
// once, in a spin), says so once, and serves the connection once
// descriptors are there again.
TEST_F(DeviceWebServerLimitsTest, OutOfDescriptorsAcceptingBacksOffSaysSoOnceAndRecovers)
{
    ServerLimits limits;
    limits.acceptRetryFirst = milliseconds(5);
    limits.acceptRetryLast = milliseconds(40);
    Restart(limits);
    tcp::socket client(Context());
    client.open(tcp::v4());  // its descriptor, while there are some

    rlimit before{};
    ASSERT_EQ(0, getrlimit(RLIMIT_NOFILE, &before));
    // Every number below the lowest free one is in use: no new descriptor at all.
    const int lowestFree = dup(0);
    ASSERT_GE(lowestFree, 0);
    close(lowestFree);
    rlimit none = before;
    none.rlim_cur = static_cast<rlim_t>(lowestFree);
    // Nothing below may need a descriptor of its own. The undefined-behaviour
    // sanitizer opens a pipe to check the type behind a call it has not seen
    // before: no calls on the fixture, and the log's stream checked once now.
    std::ostream& logStream = log;
    logStream.flush();
    const tcp::endpoint endpoint = Endpoint();
    const std::string request = Request("/device.css", "close");
    boost::asio::io_context& io = Context();
    DeviceWebServer& web = *server;
    ASSERT_EQ(0, setrlimit(RLIMIT_NOFILE, &none));
    beast::error_code connectError;
    client.connect(endpoint, connectError);
    if (!connectError) {
        boost::asio::write(client, boost::asio::buffer(request), connectError);
    }
    const Clock::time_point until = Clock::now() + milliseconds(400);
    while (Clock::now() < until) {
        io.restart();
        io.run_one_until(until);
    }
    const std::uint64_t failures = web.GetAcceptFailureCount();
    ASSERT_EQ(0, setrlimit(RLIMIT_NOFILE, &before));
    ASSERT_FALSE(connectError) << connectError.message();

    // 5, 10, 20, then 40 ms apart: some 12 tries in 400 ms, where a spin makes thousands.
    EXPECT_GE(failures, 3u);
    EXPECT_LE(failures, 20u);
    const std::string told = log.str();
    EXPECT_EQ(1, std::count(told.begin(), told.end(), '\n')) << told;
    EXPECT_NE(std::string::npos, told.find("accepting a browser connection failed: Too many open files")) << told;

    Reader reader;
    ReadAll(client, reader);
    ASSERT_TRUE(RunUntil([&] { return reader.closed; }));
    EXPECT_EQ(0u, reader.received.find("HTTP/1.1 200 OK")) << reader.received;
    EXPECT_NE(std::string::npos, log.str().find("accepting browser connections works again")) << log.str();
}

}}  // namespace VunaSim
