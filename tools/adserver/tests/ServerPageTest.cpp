// The server's own page over HTTP: what it shows of the store, how it is sent, and whom to.
#include "AdService.h"
#include "StatusPage.h"

#include "ServerFixture.h"
#include "TestClient.h"
#include "TestRequests.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <regex>

namespace adserver { namespace {

using namespace adserver_test;

// Runs a real server from ServerFixture. The helpers below pull single figures out of the HTML
// with regular expressions, so any change to the page's markup must be matched here.
class ServerPageTest : public ServerFixture {
protected:
    // The figure in the row of a campaign in the table of reports per campaign and type.
    static std::string Tally(const std::string& page, const std::string& campaign, const std::string& type)
    {
        std::smatch found;
        // Matches the row whose data-campaign is campaign, then skips characters up to the cell
        // tagged with type. The negative lookahead stops the skip at the row's closing tag, so the
        // match stays inside one row. A missing cell gives "none", which never equals a count.
        const std::regex cell("<tr data-campaign=\"" + campaign + "\">(?:(?!</tr>).)*data-type=\"" + type +
                              "\">([0-9]+)</td>");
        return std::regex_search(page, found, cell) ? found[1].str() : "none";
    }

    // The reports the chart counts, in all.
    static std::string ChartTotal(const std::string& page)
    {
        std::smatch found;
        // Reads the total that the chart's svg element carries in its data-reports attribute.
        return std::regex_search(page, found, std::regex("<svg id=\"report-chart\"[^>]* data-reports=\"([0-9]+)\""))
                   ? found[1].str()
                   : "none";
    }
};

TEST_F(ServerPageTest, ShowsTheSampleCampaignsWithStrictHeaders)
{
    StartServer();
    Client client(m_server->Port());
    const auto response = client.Get("/");
    ASSERT_EQ(response.result_int(), 200u) << response.body();
    // The page must carry these four headers; the policy is compared with StatusPage's own
    // constant, so the test follows any change to it.
    EXPECT_EQ(response[http::field::content_type], "text/html; charset=utf-8");
    EXPECT_EQ(response["Content-Security-Policy"], StatusPage::CONTENT_SECURITY_POLICY);
    EXPECT_EQ(response["X-Content-Type-Options"], "nosniff");
    EXPECT_EQ(response[http::field::cache_control], "no-store");

    const std::string& page = response.body();
    EXPECT_NE(page.find("<h1>tavro-adserver at http://127.0.0.1:" + std::to_string(m_server->Port()) + "</h1>"),
              std::string::npos);
    // Each campaign in the sample file the store was seeded from must have its row under the
    // account demo, with the advertiser escaped by the same function the page uses.
    std::ifstream file(SeededStore::SampleCampaignsPath());
    const nlohmann::json sample = nlohmann::json::parse(file);
    ASSERT_FALSE(sample.at("campaigns").empty());
    for (const nlohmann::json& campaign : sample.at("campaigns")) {
        const std::string id = campaign.at("id");
        const std::string advertiser = campaign.at("advertiser");
        EXPECT_NE(page.find("<tr data-campaign=\"" + id + "\"><td><code>" + id + "</code></td><td>demo</td><td>" +
                            campaign.at("type").get<std::string>() + "</td><td>" + StatusPage::Escape(advertiser) +
                            "</td>"),
                  std::string::npos)
            << id;
    }
    // The page holds no script element at all.
    EXPECT_EQ(page.find("<script"), std::string::npos);
}

TEST_F(ServerPageTest, CountsReportsPerCampaignAndTypeAndChartsThem)
{
    StartServer();
    Client client(m_server->Port());
    const std::string before = client.Get("/").body();
    // A fresh store shows the empty-state text and a chart total of zero.
    EXPECT_NE(before.find("No reports yet."), std::string::npos);
    EXPECT_EQ(ChartTotal(before), "0");

    // A default ActionReport is a phone call for campaign 3, and impression and other differ from
    // it only in flag and campaign. The four requests therefore give campaign 3 two phone calls
    // and one impression, and campaign 1 one impression.
    ActionReport phoneCall;  // campaign 3, the Halvex ad in Philadelphia
    ActionReport impression;
    impression.impression = true;
    ActionReport other = impression;
    other.campaignId = "1";
    for (const ActionReport* report : {&phoneCall, &phoneCall, &impression, &other}) {
        ASSERT_EQ(client.Get(ActionTarget(*report)).result_int(), 200u);
    }
    // A report arrived: the page is built anew at once, not after its second in the cache.
    const std::string after = client.Get("/").body();
    // A type with no reports shows 0, the all column sums a row (2 + 1 = 3), and the totals' row
    // is the one with an empty data-campaign.
    EXPECT_EQ(Tally(after, "3", "PHONECALL"), "2");
    EXPECT_EQ(Tally(after, "3", "IMPRESSION"), "1");
    EXPECT_EQ(Tally(after, "3", "all"), "3");
    EXPECT_EQ(Tally(after, "1", "PHONECALL"), "0");
    EXPECT_EQ(Tally(after, "1", "IMPRESSION"), "1");
    EXPECT_EQ(Tally(after, "", "all"), "4") << "the totals' row";
    // The server's clock says 22:14:20: all four in that minute's bar.
    EXPECT_EQ(ChartTotal(after), "4");
    // The minute's bar titles impressions and other actions separately: 2 of each.
    EXPECT_NE(after.find("<g data-minute=\"2023-11-14T22:14\" data-reports=\"4\"><title>22:14 UTC: 2 impressions, "
                         "2 actions</title>"),
              std::string::npos);
    EXPECT_NE(after.find("<li><b>4</b> reports recorded</li>"), std::string::npos);
}

TEST_F(ServerPageTest, EscapesWhatClientsSent)
{
    // With open stats the page lists reports and check-ins, so text sent by clients reaches the
    // page and its escaping can be checked.
    m_service.SetOpenStats(true);
    StartServer();
    Client client(m_server->Port());
    ActionReport report;
    report.partner = "<script>alert(1)</script>";
    report.device = "<img src=x>";
    ASSERT_EQ(client.Get(ActionTarget(report)).result_int(), 200u);
    Checkin checkin;
    checkin.latitude = 39.9526;
    checkin.longitude = -75.1652;
    checkin.keywords = "coffee <script>";
    ASSERT_EQ(client.Get(CheckinTarget(checkin)).result_int(), 200u);

    const std::string page = client.Get("/").body();
    EXPECT_EQ(page.find("<script"), std::string::npos) << page;
    EXPECT_EQ(page.find("<img"), std::string::npos);
    // Device and partner appear escaped, in adjacent cells in that order.
    EXPECT_NE(page.find("<td>&lt;img src=x&gt;</td><td>&lt;script&gt;alert(1)&lt;/script&gt;</td>"),
              std::string::npos);
    EXPECT_NE(page.find("<td>coffee &lt;script&gt;</td>"), std::string::npos);
}

TEST_F(ServerPageTest, IsRefusedToForeignHostsAndToClientsElsewhere)
{
    StartServer();
    // These are three Host values that must get 421: a foreign name, the right address with
    // another port, and a name that only begins with localhost.
    const std::string hosts[] = {"evil.example", "127.0.0.1:" + std::to_string(m_server->Port() + 1),
                                 "localhost.evil.example:" + std::to_string(m_server->Port())};
    for (const std::string& host : hosts) {
        Client client(m_server->Port());
        const auto refused = client.SendRaw("GET / HTTP/1.1\r\nHost: " + host + "\r\n\r\n");
        EXPECT_EQ(refused.result_int(), 421u) << host;
        EXPECT_EQ(refused.body().find("campaign"), std::string::npos);
    }
    // Every client of this server is on this machine; were one not, it would get no page.
    StopServer();
    // With the server stopped, Handle is called directly so the peer can be marked as not on this
    // machine; only the peer kind differs between the 403 and the 200.
    const HttpAnswer elsewhere = m_service.Handle("/", OwnHost(), AdService::Peer::Other);
    EXPECT_EQ(elsewhere.status, 403u);
    EXPECT_EQ(elsewhere.Body().find("campaign"), std::string::npos);
    EXPECT_EQ(m_service.Handle("/", OwnHost(), AdService::Peer::Loopback).status, 200u);
}

TEST_F(ServerPageTest, IsBuiltAsSeldomAsStatsAndSharedMeanwhile)
{
    // All within one second of the builds' clock.
    const auto now = std::chrono::steady_clock::now();
    // A frozen build clock keeps every call below within one second.
    m_service.SetBuildClock([now] { return now; });
    const HttpAnswer first = m_service.Handle("/", "127.0.0.1:8123", AdService::Peer::Loopback);
    const HttpAnswer again = m_service.Handle("/", "127.0.0.1:8123", AdService::Peer::Loopback);
    ASSERT_EQ(first.status, 200u);
    // Two requests in the same second get the same shared body, not two builds.
    EXPECT_EQ(first.sharedBody, again.sharedBody) << "one body for both";
    // The page and /stats draw on the same builds a second.
    for (int limit = 1; limit < AdService::STATS_BUILDS_PER_SECOND; ++limit) {
        EXPECT_EQ(m_service.Handle("/stats?limit=" + std::to_string(limit), "127.0.0.1:8123").status, 200u) << limit;
    }
    // A new report makes the cached page stale, so the next page would need a build the budget no
    // longer allows.
    ASSERT_EQ(m_service.Handle(ActionTarget(ActionReport{}), "127.0.0.1:8123").status, 200u);
    EXPECT_EQ(m_service.Handle("/", "127.0.0.1:8123", AdService::Peer::Loopback).status, 503u)
        << "a new page would be one build too many";
    EXPECT_EQ(m_service.Handle("/stats?limit=20", "127.0.0.1:8123").status, 503u);

    // Moving the clock on one second renews the budget; the rebuilt page then counts the one
    // report recorded.
    m_service.SetBuildClock([now] { return now + std::chrono::seconds(1); });
    const HttpAnswer next = m_service.Handle("/", "127.0.0.1:8123", AdService::Peer::Loopback);
    ASSERT_EQ(next.status, 200u) << "a second later";
    EXPECT_NE(next.Body().find("<li><b>1</b> reports recorded</li>"), std::string::npos);
}

}}  // namespace adserver
