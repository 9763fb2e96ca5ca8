/*
 * Tests StatsClient in two ways. CountReports is checked on plain strings, and FetchAsync against
 * a StandInStatsServer running on the test's own io_context. Each fetch test starts the fetch and
 * passes a callback that copies the StatsResult and sets a flag. RunUntilDone then turns the loop
 * until that flag is set. Nothing completes until the loop runs, because the client and the server
 * share the one io_context.
 */
#include "StatsClient.h"

#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <chrono>
#include <functional>

#include "StandInStatsServer.h"

namespace VunaSim { namespace {

using std::chrono::milliseconds;

// Runs io until the fetch is done (false after 5 s without that).
bool RunUntilDone(boost::asio::io_context& io, const bool& done)
{
    // run_one_for waits at most 10 ms, so the 5 s deadline is checked even while the loop has
    // nothing to do.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done && std::chrono::steady_clock::now() < deadline) {
        // restart is needed because run_one_for leaves the context stopped once it runs out of
        // work, and a stopped context returns at once from later runs.
        io.restart();
        io.run_one_for(milliseconds(10));
    }
    return done;
}

TEST(StatsClientTest, ReportsAreCountedByTheirActionType)
{
    const std::string body =
        "{\"reports\":[{\"id\":1,\"kind\":\"action\",\"actionType\":\"IMPRESSION\",\"campaignId\":\"3\"},"
        "{\"id\":2,\"kind\":\"action\",\"actionType\":\"LANDINGPAGE\"},"
        "{\"id\":3,\"kind\":\"action\",\"actionType\":\"IMPRESSION\"}],\"requests\":{\"checkin\":4}}";
    const std::map<std::string, int> expected = {{"IMPRESSION", 2}, {"LANDINGPAGE", 1}};
    // Only actionType values inside "reports" are counted: the campaignId and the "requests"
    // checkin count add nothing.
    EXPECT_EQ(expected, StatsClient::CountReports(body));
}

TEST(StatsClientTest, NoReportsOrACutOffBodyCountWhatIsWhole)
{
    EXPECT_TRUE(StatsClient::CountReports("{\"reports\":[]}").empty());
    EXPECT_TRUE(StatsClient::CountReports("").empty());
    const std::map<std::string, int> expected = {{"MAP", 1}};
    // The second report breaks off inside its type, so only the whole MAP report is counted.
    EXPECT_EQ(expected, StatsClient::CountReports("[{\"actionType\":\"MAP\"},{\"actionType\":\"ROU"));
}

TEST(StatsClientTest, AnAnswerOverTheCapIsCutThereAndSaidToBeCut)
{
    boost::asio::io_context io;
    StandInStatsServer server(io, StandInStatsServer::Answer::Huge, 64 * 1024 * 1024);
    StatsLimits limits;
    // The server promises 64 MiB, and the client is capped at 256 KiB.
    limits.maxBytes = 256 * 1024;
    limits.timeout = milliseconds(4000);
    StatsResult result;
    bool done = false;
    StatsClient::FetchAsync(io, server.GetUrl(), limits, [&](const StatsResult& answer) {
        result = answer;
        done = true;
    });
    // The callback must wait for the loop and never run inside the call.
    EXPECT_FALSE(done) << "called from inside FetchAsync";
    ASSERT_TRUE(RunUntilDone(io, done));
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_TRUE(result.cut);
    EXPECT_EQ(limits.maxBytes, result.body.size());
    // Every report is the same 28 bytes, so the cut body of 262144 bytes holds 262144 / 28 = 9362
    // whole reports, with 8 bytes of a partial one after them.
    const std::size_t whole = limits.maxBytes / StandInStatsServer::Report("IMPRESSION").size();
    EXPECT_EQ(whole, static_cast<std::size_t>(StatsClient::CountReports(result.body)["IMPRESSION"]));
    // The connection is closed at the cap: the server cannot push the rest.
    for (int i = 0; i < 200 && server.IsWriting(); ++i) {
        io.restart();
        io.run_one_for(milliseconds(10));
    }
    EXPECT_FALSE(server.IsWriting());
    // A client that kept reading would let the server push far more than 16 MiB of the 64 MiB.
    EXPECT_LT(server.GetBytesSent(), 16u * 1024 * 1024) << "the client went on reading past its cap";
}

TEST(StatsClientTest, AServerThatStallsIsGivenUpAtTheTimeLimitForTheWholeExchange)
{
    // One server never answers, and the other sends a header and part of the body, then stops.
    // Both must hit the one limit, which covers the whole exchange.
    for (const auto answer : {StandInStatsServer::Answer::Silence, StandInStatsServer::Answer::HeaderThenSilence}) {
        boost::asio::io_context io;
        StandInStatsServer server(io, answer);
        StatsLimits limits;
        limits.timeout = milliseconds(150);
        StatsResult result;
        bool done = false;
        const auto start = std::chrono::steady_clock::now();
        StatsClient::FetchAsync(io, server.GetUrl(), limits, [&](const StatsResult& answer) {
            result = answer;
            done = true;
        });
        ASSERT_TRUE(RunUntilDone(io, done));
        // The fetch must not give up before the full 150 ms has passed.
        EXPECT_GE(std::chrono::steady_clock::now() - start, milliseconds(150));
        EXPECT_FALSE(result.ok);
        EXPECT_NE(std::string::npos, result.error.find("no whole answer within 150 ms")) << result.error;
        EXPECT_TRUE(result.body.empty());
    }
}

TEST(StatsClientTest, AWholeAnswerIsReadAndAnErrorStatusOrNoServerIsAFailure)
{
    boost::asio::io_context io;
    StandInStatsServer good(io, StandInStatsServer::Answer::Reports);
    StandInStatsServer failing(io, StandInStatsServer::Answer::ServerError);
    struct Case {
        std::string url;
        bool ok;
        const char* errorPart;
    };
    // The path in the address does not change the result. An errorPart of "" is always found at
    // position 0, so the error check applies only to the failing cases.
    const Case cases[] = {
        {good.GetUrl(), true, ""},
        {good.GetUrl() + "/ignored/path", true, ""},
        {failing.GetUrl(), false, "answered /stats with 500"},
        {"https://127.0.0.1:1", false, "need an http:// server address"},
        {"http://:80", false, "no host"},
    };
    for (const Case& c : cases) {
        StatsResult result;
        bool done = false;
        // Both servers and every fetch share one io_context, which is reused from case to case.
        StatsClient::FetchAsync(io, c.url, StatsLimits(), [&](const StatsResult& answer) {
            result = answer;
            done = true;
        });
        ASSERT_TRUE(RunUntilDone(io, done)) << c.url;
        EXPECT_EQ(c.ok, result.ok) << c.url << ": " << result.error;
        EXPECT_NE(std::string::npos, result.error.find(c.errorPart)) << c.url << ": " << result.error;
        if (c.ok) {
            EXPECT_FALSE(result.cut);
            const std::map<std::string, int> expected = {{"MAP", 2}, {"ROUTE", 1}};
            EXPECT_EQ(expected, StatsClient::CountReports(result.body));
        }
    }
}

}}  // namespace VunaSim
