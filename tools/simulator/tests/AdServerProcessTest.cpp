#include "AdServerProcess.h"

#include <gtest/gtest.h>

#include "StatsClient.h"

namespace VunaSim { namespace {

TEST(AdServerProcessTest, OnlyTheListeningLineGivesTheAddress)
{
    EXPECT_EQ("http://127.0.0.1:40123", adserver::AdServerProcess::UrlOfLine("listening on http://127.0.0.1:40123"));
    // A trailing carriage return is dropped. The line must begin with the prefix at its first
    // character, and the scheme must be http; otherwise the result is "".
    EXPECT_EQ("http://127.0.0.1:40123", adserver::AdServerProcess::UrlOfLine("listening on http://127.0.0.1:40123\r"));
    EXPECT_EQ("", adserver::AdServerProcess::UrlOfLine("tavro-adserver: new database"));
    EXPECT_EQ("", adserver::AdServerProcess::UrlOfLine("listening on ftp://x"));
    EXPECT_EQ("", adserver::AdServerProcess::UrlOfLine(" listening on http://x"));
}

TEST(AdServerProcessTest, StartsTheServerWhichAnswersUntilStopped)
{
    adserver::AdServerProcess server;
    std::string error;
    ASSERT_TRUE(server.Start(TAVRO_ADSERVER_PATH, 15000, error)) << error;
    const std::string url = server.GetUrl();
    // The server listens on loopback at a port of its own choosing.
    ASSERT_EQ(0u, url.find("http://127.0.0.1:"));

    const StatsResult stats = StatsClient::Fetch(url, StatsLimits());
    ASSERT_TRUE(stats.ok) << stats.error;
    // A newly started server holds no reports yet.
    EXPECT_NE(std::string::npos, stats.body.find("\"reportCount\":0")) << stats.body;

    server.Stop();
    EXPECT_FALSE(StatsClient::Fetch(url, StatsLimits()).ok);
}

TEST(AdServerProcessTest, AProgramThatCannotRunIsReported)
{
    adserver::AdServerProcess server;
    std::string error;
    // Each way of failing has its own message: a program that cannot be executed, and one that
    // exits without printing its listening line.
    EXPECT_FALSE(server.Start("/nonexistent/tavro-adserver", 1000, error));
    EXPECT_NE(std::string::npos, error.find("cannot run the ad server")) << error;

    // A program that ends without saying where it listens.
    EXPECT_FALSE(server.Start("/bin/true", 5000, error));
    EXPECT_NE(std::string::npos, error.find("ended before it listened")) << error;
}

}}  // namespace VunaSim
