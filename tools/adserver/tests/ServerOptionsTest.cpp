/*
 * Checks ServerOptions::Parse. It fills a ServerOptions from a list of argument strings and
 * returns false, with a message in the error string, when it refuses an argument. The tests go
 * through the defaults from an empty list, then every option in both its "--name value" and
 * "--name=value" spellings, then the loopback forms --listen accepts, and last a table of command
 * lines that must each fail.
 */
#include "ServerOptions.h"

#include <gtest/gtest.h>

namespace adserver { namespace {

TEST(ServerOptionsTest, DefaultsListenOnAFreeLoopbackPort)
{
    ServerOptions options;
    std::string error;
    // Parsing no arguments must succeed and leave every field at its default; the error text is
    // printed only if it does not.
    ASSERT_TRUE(ServerOptions::Parse({}, options, error)) << error;
    EXPECT_EQ(options.listenAddress, "127.0.0.1");
    EXPECT_EQ(options.port, 0);
    EXPECT_TRUE(options.dbPath.empty());
    EXPECT_TRUE(options.campaignsPath.empty());  // the sample catalog's file
    EXPECT_EQ(options.sample.clientName, "demo");
    EXPECT_EQ(options.sample.intervalSeconds, 30);
    EXPECT_TRUE(options.allowedHosts.empty());
    EXPECT_FALSE(options.openStats) << "every account's reports are shown only when asked for";
}

TEST(ServerOptionsTest, ReadsEveryOption)
{
    ServerOptions options;
    std::string error;
    ASSERT_TRUE(
        ServerOptions::Parse({"--listen", "127.0.0.1:8080", "--db=/tmp/x.sqlite", "--interval", "45", "--client-name",
                              "alice", "--client-password=s3cret", "--idle-timeout", "5", "--header-timeout=3",
                              "--allow-host", "ads.tavro.test", "--allow-host=dev.example", "--open-stats", "--quiet",
                              "--campaigns", "ads.json"},
                             options, error))
        << error;
    EXPECT_EQ(options.listenAddress, "127.0.0.1");
    EXPECT_EQ(options.port, 8080);
    EXPECT_EQ(options.dbPath, "/tmp/x.sqlite");
    EXPECT_EQ(options.sample.intervalSeconds, 45);
    EXPECT_EQ(options.sample.clientName, "alice");
    EXPECT_EQ(options.sample.clientPassword, "s3cret");
    EXPECT_EQ(options.idleTimeoutSeconds, 5);
    EXPECT_EQ(options.headerTimeoutSeconds, 3);
    EXPECT_EQ(options.allowedHosts, (std::vector<std::string>{"ads.tavro.test", "dev.example"}));
    EXPECT_TRUE(options.openStats);
    EXPECT_TRUE(options.quiet);
    EXPECT_EQ(options.campaignsPath, "ads.json");
    EXPECT_FALSE(options.help);
}

TEST(ServerOptionsTest, AcceptsLoopbackSpellings)
{
    const std::pair<const char*, const char*> cases[] = {
        {"localhost:0", "127.0.0.1"}, {"127.0.0.2:1", "127.0.0.2"}, {"[::1]:9000", "::1"}};
    for (const auto& c : cases) {
        ServerOptions options;
        std::string error;
        ASSERT_TRUE(ServerOptions::Parse({"--listen", c.first}, options, error)) << c.first << ": " << error;
        EXPECT_EQ(options.listenAddress, c.second);
    }
}

TEST(ServerOptionsTest, RefusesBadCommandLines)
{
    // Each case must fail on its own. They cover non-loopback or wildcard addresses, a missing or
    // out-of-range port (65536, -1), and a zero or non-numeric interval. Then come options missing
    // their value, empty paths and names, and the client name "test". Last are timeouts out of
    // range, host values with a port or a wildcard, an unknown option and a bare word.
    const std::vector<std::vector<std::string>> cases = {
        {"--listen", "0.0.0.0:8080"},
        {"--listen", "192.168.1.10:80"},
        {"--listen", "[::]:80"},
        {"--listen", "example.com:80"},
        {"--listen", "127.0.0.1"},
        {"--listen", "127.0.0.1:65536"},
        {"--listen", "127.0.0.1:-1"},
        {"--listen", ":80"},
        {"--interval", "0"},
        {"--interval", "ten"},
        {"--interval"},
        {"--db", ""},
        {"--campaigns", ""},
        {"--campaigns"},
        {"--client-name="},
        {"--client-name", "test"},  // the test ads' account
        {"--idle-timeout", "99999"},
        {"--header-timeout", "0"},
        {"--allow-host", "ads.tavro.test:80"},
        {"--allow-host", "*"},
        {"--allow-host="},
        {"--verbose"},
        {"stray"},
    };
    for (const std::vector<std::string>& args : cases) {
        ServerOptions options;
        std::string error;
        // A refusal must also leave a message in error, so no case may fail without saying why.
        EXPECT_FALSE(ServerOptions::Parse(args, options, error)) << args[0];
        EXPECT_FALSE(error.empty());
    }
}

}}  // namespace adserver
