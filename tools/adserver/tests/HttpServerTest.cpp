/*
 * Drives a running HttpServer over real loopback connections made with the test Client, and checks
 * status codes, headers, bodies and whether the server closes the connection. Each test calls
 * StartServer from ServerFixture, which supplies m_server, m_io and m_service, and then connects
 * to m_server->Port(). The first test runs config, checkin, picture fetch, action report and stats
 * in order on one kept-alive connection, so each step also proves the connection survived the one
 * before. The malformed-request table pairs each raw request with the status it must get and with
 * whether the connection must be closed afterwards.
 */
#include "HttpServer.h"

#include "AdService.h"
#include "ClientReader.h"
#include "PngInfo.h"
#include "SeededStore.h"
#include "TestRequests.h"

#include "ServerFixture.h"
#include "TestClient.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

namespace adserver { namespace {

namespace http = boost::beast::http;
using namespace adserver_test;
using namespace ToolsTest;

using HttpServerTest = ServerFixture;

TEST_F(HttpServerTest, OneConnectionCarriesTheWholeProtocol)
{
    StartServer();
    // A zero port would leave every later Client aimed at nothing, so the test stops here instead
    // of failing confusingly further on.
    ASSERT_NE(m_server->Port(), 0);
    EXPECT_EQ(m_server->BaseAddress(), "http://127.0.0.1:" + std::to_string(m_server->Port()));
    Client client(m_server->Port());

    const auto config = client.Get(ConfigTarget());
    EXPECT_EQ(config.result_int(), 200);
    EXPECT_EQ(config[http::field::content_type], "text/xml; charset=utf-8");
    EXPECT_TRUE(config.keep_alive());
    // The config body carries the polling interval as text, and the value comes from the seeded
    // store.
    EXPECT_EQ(ClientReader::ConfigInterval(config.body()), "30");

    Checkin checkin;
    checkin.latitude = 39.9526;
    checkin.longitude = -75.1652;
    checkin.keywords = "bike";
    // These coordinates and the keyword must select an image ad, because the rest of the test
    // follows that ad's picture address.
    const auto ad = client.Get(CheckinTarget(checkin));
    EXPECT_EQ(ad.result_int(), 200);
    ASSERT_EQ(ClientReader::AdType(ad.body()), "image");
    const std::string url = ClientReader::PlainField(ad.body(), "url");
    // The Host header the client sent names the server in the picture's address.
    const std::string prefix = "http://" + OwnHost() + "/images/";
    ASSERT_EQ(url.rfind(prefix, 0), 0u) << url;

    const auto picture = client.Get(url.substr(std::string("http://" + OwnHost()).size()));
    EXPECT_EQ(picture.result_int(), 200);
    EXPECT_EQ(picture[http::field::content_type], "image/png");
    EXPECT_EQ(DecodePng(picture.body()).width, 300);

    // A default ActionReport carries nothing, yet the reply must still hold a non-empty enduserid.
    const auto report = client.Get(ActionTarget(ActionReport{}));
    EXPECT_FALSE(ClientReader::CdataField(report.body(), "enduserid").empty());

    const auto stats = client.Get("/stats");
    EXPECT_EQ(stats[http::field::content_type], "application/json");
    // The JSON is matched as one exact substring, so key order and spacing must stay as written;
    // the counts match the one config, checkin and action call made above.
    EXPECT_NE(stats.body().find("\"requests\":{\"config\":1,\"checkin\":1,\"actions\":1}"), std::string::npos);
}

TEST_F(HttpServerTest, RefusesMalformedRequestsAndKeepsServing)
{
    StartServer();
    struct Case {
        std::string raw;
        int status;
        bool closes;
    };
    const std::string x = OwnHost();
    // Where closes is false, the test sends a config request afterwards on the same connection;
    // where it is true, the server must have closed it after answering.
    const Case cases[] = {
        {"POST /rest/ad/xml HTTP/1.1\r\nHost: x\r\n\r\n", 405, false},
        {"DELETE /stats HTTP/1.1\r\nHost: x\r\n\r\n", 405, false},
        {"GET /nowhere HTTP/1.1\r\nHost: x\r\n\r\n", 404, false},
        {"GET http://127.0.0.1/stats HTTP/1.1\r\nHost: x\r\n\r\n", 400, false},
        {"GET /stats HTTP/1.1\r\nHost: x\r\nContent-Length: 10\r\n\r\n0123456789", 413, true},
        {"GET /stats HTTP/1.1\r\nHost: x\r\nX-Filler: " + std::string(20000, 'a') + "\r\n\r\n", 431, true},
        {"GET /" + std::string(17000, 'a') + " HTTP/1.1\r\nHost: x\r\n\r\n", 431, true},
        {"HELLO\r\n\r\n", 400, true},
        {"GET /stats HTTP/9.9\r\nHost: x\r\n\r\n", 400, true},
        {"GET /stats HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n", 413, true},
        {"GET /stats HTTP/1.0\r\nHost: x\r\n\r\n", 200, true},  // HTTP/1.0 without keep-alive
        {"GET /stats HTTP/1.1\r\nBad Header\r\n\r\n", 400, true},
    };
    for (const Case& c : cases) {
        Client client(m_server->Port());
        std::string raw = c.raw;
        // "Host: x\r\n" is 9 characters, which is the span replaced; cases without that exact
        // header, such as the HELLO and Bad Header requests, are sent unchanged.
        if (const std::size_t at = raw.find("Host: x\r\n"); at != std::string::npos) {
            raw.replace(at, 9, "Host: " + x + "\r\n");
        }
        const auto response = client.SendRaw(raw);
        EXPECT_EQ(response.result_int(), c.status) << c.raw.substr(0, 60);
        // Every 405 must name the one method these paths accept in its Allow header.
        if (c.status == 405) {
            EXPECT_EQ(response[http::field::allow], "GET");
        }
        if (c.closes) {
            EXPECT_TRUE(client.ClosedByServer()) << c.raw.substr(0, 60);
        } else {
            EXPECT_EQ(client.Get(ConfigTarget()).result_int(), 200) << c.raw.substr(0, 60);
        }
    }
    // A fresh connection after the whole table shows that no malformed request left the server
    // unable to serve.
    Client after(m_server->Port());
    EXPECT_EQ(after.Get(ConfigTarget()).result_int(), 200);
}

TEST_F(HttpServerTest, TheLocationServiceTakesPostedBodies)
{
    StartServer();
    // The password is wrong on purpose, so the expected answer is a refusal, not a map.
    const std::string body = "<XLS xmlns=\"http://www.opengis.net/xls\"><RequestHeader clientName=\"demo\" "
                             "clientPassword=\"wrong\"/><Request><PortrayMapRequest/></Request></XLS>";
    Client client(m_server->Port());
    const auto refused = client.SendRaw("POST /openls HTTP/1.1\r\nHost: " + OwnHost() + "\r\nContent-Type: text/xml\r\n"
                                        "Content-Length: " +
                                        std::to_string(body.size()) + "\r\n\r\n" + body);
    EXPECT_EQ(refused.result_int(), 403);
    EXPECT_NE(refused.body().find("SecurityFailure"), std::string::npos);
    EXPECT_EQ(client.Get(ConfigTarget()).result_int(), 200) << "the connection stays usable";

    // /openls is the mirror of the GET-only paths: GET is refused and Allow names POST.
    const auto get = client.Get("/openls");
    EXPECT_EQ(get.result_int(), 405);
    EXPECT_EQ(get[http::field::allow], "POST");

    Client large(m_server->Port());
    // Only the headers are sent, declaring one byte more than AdService::MAX_POST_BYTES, so the
    // 413 comes from the declared length alone.
    const auto tooLarge = large.SendRaw("POST /openls HTTP/1.1\r\nHost: " + OwnHost() + "\r\nContent-Length: " +
                                        std::to_string(AdService::MAX_POST_BYTES + 1) + "\r\n\r\n");
    EXPECT_EQ(tooLarge.result_int(), 413);
}

TEST_F(HttpServerTest, StopClosesOpenConnections)
{
    StartServer();
    Client client(m_server->Port());
    EXPECT_EQ(client.Get("/stats").result_int(), 200);
    StopServer();
    // The connection opened before StopServer must be seen as closed from the server's side.
    EXPECT_TRUE(client.ClosedByServer());
}

TEST_F(HttpServerTest, ListensOnlyOnLoopback)
{
    // Wildcard IPv4, a non-loopback IPv4, wildcard IPv6 and text that is no address must each make
    // the constructor throw std::runtime_error.
    for (const char* address : {"0.0.0.0", "192.0.2.1", "::", "not-an-address"}) {
        EXPECT_THROW(HttpServer(m_io, m_service, address, 0), std::runtime_error) << address;
    }
}

}}  // namespace adserver
