// An ad server's problems are told once per server, in words a developer
// can act on.
#include "NetworkProblems.h"

#include <gtest/gtest.h>

#include "vuna/device/Network.h"

namespace VunaSim { namespace {

// Each test gets a fresh NetworkProblems, so servers already told in one test are not remembered
// in the next.
class NetworkProblemsTest : public testing::Test {
protected:
    // Tests change the device's network settings, such as host routes; resetting after each test
    // keeps them from reaching later tests.
    void TearDown() override { VunaDevice::Network::ResetSettings(); }

    NetworkProblems problems;
};

TEST_F(NetworkProblemsTest, AServerThatCannotBeReachedIsToldOnceWithItsAddressAndTheReason)
{
    const std::string checkin = "http://127.0.0.1:9/rest/ad/xml?a=endusercheckin&clientPassword=secret";
    // The message gives only the origin, not the path and query, followed by the reason text for
    // E_HOST_UNREACHABLE.
    EXPECT_EQ("cannot reach the ad server at http://127.0.0.1:9: nothing answers there (the connection was "
              "refused, or the host is unreachable)",
              problems.OnFailure("config", "http://127.0.0.1:9/rest/ad/xml?a=sdkconfigxml",
                                 NetworkProblems::ReasonText(E_HOST_UNREACHABLE)));
    // The same server again, for any request and any reason: nothing more.
    EXPECT_EQ("", problems.OnFailure("checkin", checkin, NetworkProblems::ReasonText(E_TIMEOUT)));
    // Silence is per origin: neither a new request kind nor a new reason brings a second message.
    EXPECT_EQ("", problems.OnFailure("download", "http://127.0.0.1:9/images/1.png",
                                     NetworkProblems::ReasonText(E_NO_RESPONSE)));
    // Another server is told, and a picture's server is not called the ad server.
    EXPECT_EQ("cannot reach http://pictures.example.com: the host name does not resolve, or the network is down",
              problems.OnFailure("download", "http://pictures.example.com/a.png",
                                 NetworkProblems::ReasonText(E_NETWORK_UNAVAILABLE)));
}

TEST_F(NetworkProblemsTest, ANameTheDeviceRoutesIsToldWithWhereItLeads)
{
    VunaDevice::Network::Settings().hostRoutes["ads.tavro.test"] = VunaDevice::HostRoute{"127.0.0.1", 1};
    // The request spells the host in upper case, yet the route is found and the origin is printed
    // in lower case, with where the route leads.
    EXPECT_EQ("cannot reach the ad server at http://ads.tavro.test (the device's name for 127.0.0.1:1): the "
              "server did not answer in time",
              problems.OnFailure("checkin", "http://ADS.tavro.test/rest/ad/xml?a=endusercheckin",
                                 NetworkProblems::ReasonText(E_NO_RESPONSE)));
}

TEST_F(NetworkProblemsTest, AServerThatRefusesTheAccountIsToldOncePerStatusWithItsMessage)
{
    const std::string refusal = "<?xml version=\"1.0\"?>\n<ad type=\"error\"><message>Unknown client name or "
                                "password.</message></ad>\n";
    const std::string config = "http://127.0.0.1:8/rest/ad/xml?a=sdkconfigxml";
    // A 403 is told with the text of the message element taken from the XML body, plus a hint
    // about the account.
    EXPECT_EQ("the ad server at http://127.0.0.1:8 answered the configuration request with status 403: Unknown "
              "client name or password. (are the client name and password an account of this server?)",
              problems.OnAnswer("config", config, 403, refusal));
    // A second 403 from the same server stays silent even for another request kind, since the rule
    // is once per status.
    EXPECT_EQ("", problems.OnAnswer("checkin", config, 403, refusal));
    // Status 500 is new, so it is told; the body has no message element, so the sentence ends at
    // the status.
    EXPECT_EQ("the ad server at http://127.0.0.1:8 answered the check-in with status 500",
              problems.OnAnswer("checkin", config, 500, "internal server error\n"));
    // Good answers, and the answers to pictures and reports, are no problem of this kind.
    EXPECT_EQ("", problems.OnAnswer("checkin", config, 200, "<ad type=\"text\">"));
    // Only configuration and check-in answers are judged: downloads and actions give nothing,
    // whatever their status.
    EXPECT_EQ("", problems.OnAnswer("download", config, 404, "no such picture"));
    EXPECT_EQ("", problems.OnAnswer("action", config, 400, refusal));
}

TEST_F(NetworkProblemsTest, TheServersMessageReachesTheTerminalAsPrintableTextOnly)
{
    const std::string hostile = std::string("<message>\x1b[2Jgone\r\n") + "</message>";
    // The escape, carriage return and line feed each become ?, so the server's text cannot clear
    // the terminal or break the line.
    EXPECT_EQ("the ad server at http://h answered the check-in with status 400: ?[2Jgone??",
              problems.OnAnswer("checkin", "http://h/x", 400, hostile));
}

TEST(NetworkProblemsOriginTest, OriginIsSchemeHostAndPortOnly)
{
    // Scheme and host are lowered and the port is kept, while path, query and fragment are
    // dropped; IPv6 brackets survive, and with no scheme the text up to the first slash is the
    // origin.
    const std::pair<const char*, const char*> cases[] = {
        {"http://127.0.0.1:80/rest/ad/xml?a=1&clientPassword=x", "http://127.0.0.1:80"},
        {"HTTPS://Ads.Example.com?x=1", "https://ads.example.com"},
        {"http://[::1]:8080/#frag", "http://[::1]:8080"},
        {"no-scheme/path", "no-scheme"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.second, NetworkProblems::OriginOf(c.first)) << c.first;
    }
}

}}  // namespace VunaSim
