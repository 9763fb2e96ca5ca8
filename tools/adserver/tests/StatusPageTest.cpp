/*
 * Checks StatusPage::Escape, through which every text from the store or from clients passes. It
 * also checks StatusPage::Write, which renders a StatusPageContent into one HTML document:
 * campaigns, account names and tallies per campaign and report type, plus the reports and
 * check-ins when listed is set. Content builds two campaigns fixed against SEED_TIME, one running
 * and one ended, and Between cuts a single table out of the page so a row is looked for in the
 * right place. The tests cover escaping, the document's frame, each campaign's row, the tally
 * table's columns and totals, the hiding of devices, and the caps on long lists.
 */
#include "StatusPage.h"

#include "SeededStore.h"

#include <gtest/gtest.h>

namespace adserver { namespace {

using adserver_test::SEED_TIME;  // 2023-11-14 22:13:20 UTC

// It holds angle brackets and double quotes, so escaping of both can be counted.
const char* const EVIL = "<script>alert(\"x\")</script>";

Campaign Bagels()
{
    Campaign c;
    c.id = 1;
    c.publicId = "hudson-bagels";
    c.accountId = 1;
    c.kind = AdKind::Halvex;
    // Ends an hour after the page's now, so it is shown without the ended mark.
    c.endsAt = SEED_TIME + 3600;
    c.centre = GeoPosition{40.7359, -74.0036};
    c.radiusMetres = 5000;
    c.keywords = "bagel,breakfast";
    c.advertiserName = "Hudson Bagels";
    c.storeName = "Hudson Bagels";
    c.address1 = "12 Hudson St";
    c.city = "New York";
    c.state = "NY";
    c.phone = "+1 212 555 0100";
    c.store = GeoPosition{40.7362, -74.0051};
    c.couponCode = "HUDSON-10";
    c.actions = {"LANDINGPAGE", "MAP", "ROUTE"};
    return c;
}

Campaign Anywhere()
{
    Campaign c;
    c.id = 2;
    c.accountId = 2;
    c.kind = AdKind::Text;
    // Ended one second before the page's now, which the page marks as ended.
    c.endsAt = SEED_TIME - 1;
    c.anywhere = true;
    c.advertiserName = "Ferry & Sons";
    c.adText = "Cross the river";
    return c;
}

StatusPageContent Content()
{
    StatusPageContent content;
    content.serverAddress = "http://127.0.0.1:8123";
    content.now = SEED_TIME;
    content.campaigns = {Bagels(), Anywhere()};
    // Account 2 is named test, which shows in the account column of the ended campaign's row.
    content.accountNames = {{1, "demo"}, {2, "test"}};
    return content;
}

// Returns the text from the first from up to, but not including, the next to. It returns an empty
// string when from is missing, and the rest of the page when to is missing.
std::string Between(const std::string& page, const std::string& from, const std::string& to)
{
    const std::size_t start = page.find(from);
    if (start == std::string::npos) {
        return std::string();
    }
    const std::size_t end = page.find(to, start);
    return page.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

TEST(StatusPageTest, EscapesTextForHtml)
{
    // Each pair is an input and its escaped form. Markup characters and double quotes become
    // entities, and an existing entity is escaped again. Valid multi-byte UTF-8 passes unchanged.
    // A stray byte, a cut-off sequence, NUL, ESC and a two-byte control character each become one
    // three-byte replacement sequence, while the text after them stays. The explicit length 8
    // keeps the embedded NUL, which would otherwise end the string.
    const std::pair<std::string, std::string> cases[] = {
        {"plain text", "plain text"},
        {"<b a=\"1\">&amp;</b>", "&lt;b a=&quot;1&quot;&gt;&amp;amp;&lt;/b&gt;"},
        {"caf\xC3\xA9 \xE2\x82\xAC", "caf\xC3\xA9 \xE2\x82\xAC"},
        {"bad\xFF", "bad\xEF\xBF\xBD"},
        {"cut\xC3", "cut\xEF\xBF\xBD"},
        {std::string("nul\0\x1B[2J", 8), "nul\xEF\xBF\xBD\xEF\xBF\xBD[2J"},
        {"c1\xC2\x85", "c1\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StatusPage::Escape(c.first), c.second) << c.first;
    }
}

TEST(StatusPageTest, IsOneDocumentWithoutScriptThatRefreshesItself)
{
    const std::string page = StatusPage::Write(Content());
    // rfind from position 0 only tests whether the document starts with the doctype.
    EXPECT_EQ(page.rfind("<!DOCTYPE html>\n", 0), 0u);
    EXPECT_NE(page.find("<title>tavro-adserver at http://127.0.0.1:8123</title>"), std::string::npos);
    EXPECT_NE(page.find("<h1>tavro-adserver at http://127.0.0.1:8123</h1>"), std::string::npos);
    // The page reloads itself every 5 seconds through a meta tag rather than a script.
    EXPECT_NE(page.find("<meta http-equiv=\"refresh\" content=\"5\">"), std::string::npos);
    EXPECT_NE(page.find("As of 2023-11-14T22:13:20Z"), std::string::npos);
    EXPECT_EQ(page.find("<script"), std::string::npos);
    // With no src attribute and no link element, the page loads nothing beyond itself.
    EXPECT_EQ(page.find("src="), std::string::npos) << "nothing loaded from elsewhere";
    EXPECT_EQ(page.find("<link"), std::string::npos);
    EXPECT_NE(page.find("<svg id=\"report-chart\""), std::string::npos);
    EXPECT_NE(page.find("No reports yet."), std::string::npos);
}

TEST(StatusPageTest, ShowsWhereAndForWhatEachCampaignShows)
{
    StatusPageContent content = Content();
    // Each tally holds account, campaign, type and two counts. The campaign's row totals 6, which
    // is 4 + 2 from the first counts, not 4 + 3 from the second.
    content.tallies = {{1, "hudson-bagels", "IMPRESSION", 4, 4}, {1, "hudson-bagels", "MAP", 2, 3}};
    const std::string page = StatusPage::Write(content);
    // The row shows the area as a radius and a centre to six decimals, then the store's name,
    // address, position, phone and coupon. After those come the actions joined by commas, then an
    // end time an hour after now.
    EXPECT_NE(page.find("<tr data-campaign=\"hudson-bagels\"><td><code>hudson-bagels</code></td><td>demo</td>"
                        "<td>halvex</td><td>Hudson Bagels</td><td>bagel, breakfast</td>"
                        "<td>within 5000 m of 40.735900, -74.003600</td>"
                        "<td>Hudson Bagels<br>12 Hudson St, New York, NY<br>40.736200, -74.005100"
                        "<br>+1 212 555 0100<br>coupon <code>HUDSON-10</code></td>"
                        "<td>LANDINGPAGE, MAP, ROUTE</td><td>2023-11-14T23:13:20Z</td><td class=\"n\">6</td></tr>"),
              std::string::npos)
        << page;
    // No public id: the row id stands in; an ended campaign says so.
    EXPECT_NE(page.find("<tr data-campaign=\"2\"><td><code>2</code></td><td>test</td><td>text</td>"
                        "<td>Ferry &amp; Sons</td><td><i>any</i></td><td>anywhere</td><td>Cross the river</td>"
                        "<td>&mdash;</td><td>2023-11-14T22:13:19Z <span class=\"ended\">(ended)</span></td>"
                        "<td class=\"n\">0</td></tr>"),
              std::string::npos);
}

TEST(StatusPageTest, TabulatesReportsPerCampaignAndType)
{
    StatusPageContent content = Content();
    // Two campaigns under account 1 share three types; account 7 has no entry in accountNames.
    content.tallies = {
        {1, "3", "IMPRESSION", 5, 5},
        {1, "3", "PHONECALL", 2, 2},
        {1, "hudson-bagels", "ARRIVAL", 1, 1},
        {1, "hudson-bagels", "IMPRESSION", 3, 3},
        {7, "3", "IMPRESSION", 1, 1},  // an account the file no longer has
    };
    const std::string page = StatusPage::Write(content);
    const std::string table = Between(page, "<table id=\"tally-table\">", "</table>");
    ASSERT_FALSE(table.empty()) << page;
    // Impressions first, then the other types as they sort.
    EXPECT_NE(table.find("<th>Account</th><th class=\"n\">IMPRESSION</th><th class=\"n\">ARRIVAL</th>"
                         "<th class=\"n\">PHONECALL</th><th class=\"n\">All types</th>"),
              std::string::npos)
        << table;
    // A campaign gets one row per account, and account 7's row is labelled #7 for lack of a name.
    // Pairs with no tally show 0. The footer sums each type over all rows: impressions 5 + 3 + 1 =
    // 9, and all types 7 + 4 + 1 = 12.
    const char* const rows[] = {
        "<tr data-campaign=\"3\"><td><code>3</code></td><td>demo</td><td class=\"n\" data-type=\"IMPRESSION\">5</td>"
        "<td class=\"n\" data-type=\"ARRIVAL\">0</td><td class=\"n\" data-type=\"PHONECALL\">2</td>"
        "<td class=\"n\" data-type=\"all\">7</td></tr>",
        "<tr data-campaign=\"hudson-bagels\"><td><code>hudson-bagels</code></td><td>demo</td>"
        "<td class=\"n\" data-type=\"IMPRESSION\">3</td><td class=\"n\" data-type=\"ARRIVAL\">1</td>"
        "<td class=\"n\" data-type=\"PHONECALL\">0</td><td class=\"n\" data-type=\"all\">4</td></tr>",
        "<tr data-campaign=\"3\"><td><code>3</code></td><td>#7</td><td class=\"n\" data-type=\"IMPRESSION\">1</td>",
        "<tfoot><tr data-campaign=\"\"><td colspan=\"2\">All campaigns</td><td class=\"n\" data-type=\"IMPRESSION\">9"
        "</td><td class=\"n\" data-type=\"ARRIVAL\">1</td><td class=\"n\" data-type=\"PHONECALL\">2</td>"
        "<td class=\"n\" data-type=\"all\">12</td></tr></tfoot>",
    };
    for (const char* row : rows) {
        EXPECT_NE(table.find(row), std::string::npos) << row;
    }
}

TEST(StatusPageTest, EscapesEveryTextFromTheStoreAndFromClients)
{
    StatusPageContent content = Content();
    // Every text the page can show is set to EVIL: on the campaign, an account name, a tally, a
    // report, a check-in and the server address.
    content.campaigns[0].advertiserName = EVIL;
    content.campaigns[0].keywords = EVIL;
    content.campaigns[0].storeName = EVIL;
    content.campaigns[0].publicId = EVIL;
    content.campaigns[0].actions = {EVIL};
    content.accountNames[1] = EVIL;
    content.tallies = {{1, EVIL, EVIL, 1, 1}};
    // listed adds the report and check-in tables, so their texts are rendered and counted as well.
    content.listed = true;
    Report report;
    report.campaignId = EVIL;
    report.actionType = EVIL;
    report.device = EVIL;
    report.partner = EVIL;
    report.timeStamp = EVIL;
    report.latitude = EVIL;
    report.storeFrontId = EVIL;
    report.receivedAt = EVIL;
    content.reports = {report};
    CheckinRecord checkin;
    checkin.device = EVIL;
    checkin.account = EVIL;
    checkin.keywords = EVIL;
    checkin.campaignId = EVIL;
    checkin.kind = EVIL;
    checkin.reason = EVIL;
    content.checkins = {checkin};
    content.serverAddress = EVIL;
    const std::string page = StatusPage::Write(content);
    EXPECT_EQ(page.find("<script"), std::string::npos) << page;
    // No unescaped double quote from EVIL may survive either.
    EXPECT_EQ(page.find("\"x\""), std::string::npos);
    const std::string escaped = "&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt;";
    std::size_t count = 0;
    // Searching again from at + 1 counts each occurrence of the escaped text once.
    for (std::size_t at = page.find(escaped); at != std::string::npos; at = page.find(escaped, at + 1)) {
        ++count;
    }
    // Every one of the 23 texts set above; the campaign ids twice (as data- attributes too), the
    // account's name in two tables, the action type as a column's heading and in two cells.
    EXPECT_EQ(count, 29u);
}

TEST(StatusPageTest, ListsDevicesOnlyWhenTheServerWasToldTo)
{
    StatusPageContent content = Content();
    Report report;
    report.device = "phone-1";
    report.actionType = "MAP";
    report.campaignId = "3";
    report.receivedAt = "2023-11-14T22:13:00Z";
    // Two reports are listed out of a reportCount of 73, and the caption must give both numbers.
    content.reports = {report, report};
    content.reportCount = 73;
    CheckinRecord checkin;
    checkin.device = "phone-2";
    checkin.keywords = "coffee";
    checkin.latitude = 39.9526;
    checkin.longitude = -75.1652;
    checkin.campaignId = "3";
    checkin.kind = "halvex";
    checkin.matching = 2;
    checkin.reason = "keyword \"coffee\", 0 m from the centre of its area (radius 20000 m)";
    content.checkins = {checkin};
    content.checkinCount = 1;

    // Without listed, neither device appears and the report table is absent; the page points to
    // --open-stats instead.
    const std::string closed = StatusPage::Write(content);
    EXPECT_EQ(closed.find("phone-1"), std::string::npos);
    EXPECT_EQ(closed.find("phone-2"), std::string::npos);
    EXPECT_EQ(closed.find("<table id=\"report-table\">"), std::string::npos);
    EXPECT_NE(closed.find("started with <code>--open-stats</code>"), std::string::npos);

    content.listed = true;
    const std::string open = StatusPage::Write(content);
    EXPECT_NE(open.find("<caption>The latest 2 of 73 reports, newest first.</caption>"), std::string::npos);
    EXPECT_NE(open.find("<caption>All 1 check-ins, newest first."), std::string::npos);
    EXPECT_NE(open.find("<td>phone-2</td><td>coffee</td><td>39.952600, -75.165200</td>"
                        "<td><code>3</code> (halvex)</td><td class=\"n\">2</td>"
                        "<td>keyword &quot;coffee&quot;, 0 m from the centre of its area (radius 20000 m)</td>"),
              std::string::npos)
        << open;
}

TEST(StatusPageTest, CutsLongListsAndSaysWhere)
{
    StatusPageContent content = Content();
    // One campaign more than MAX_CAMPAIGNS and, below, one tally more than MAX_TALLIES.
    content.campaigns.assign(StatusPage::MAX_CAMPAIGNS + 1, Bagels());
    for (std::int64_t i = 0; i < StatusPage::MAX_TALLIES + 1; ++i) {
        // The tallies are named c1000 upward, so the last one kept (c1499) and the first one
        // dropped (c1500) can be found by name.
        content.tallies.push_back({1, "c" + std::to_string(1000 + i), "MAP", 1, 1});
    }
    const std::string page = StatusPage::Write(content);
    const std::string campaigns = Between(page, "<table id=\"campaign-table\">", "</table>");
    std::size_t rows = 0;
    // Counting only inside the campaign table keeps the tally table's rows, which use the same
    // markup, out of the count.
    for (std::size_t at = campaigns.find("<tr data-campaign="); at != std::string::npos;
         at = campaigns.find("<tr data-campaign=", at + 1)) {
        ++rows;
    }
    EXPECT_EQ(rows, static_cast<std::size_t>(StatusPage::MAX_CAMPAIGNS));
    EXPECT_NE(page.find("The first 200 of 201 campaigns are shown."), std::string::npos);
    EXPECT_NE(page.find("data-campaign=\"c1499\""), std::string::npos);
    EXPECT_EQ(page.find("data-campaign=\"c1500\""), std::string::npos);
    EXPECT_NE(page.find("Cut at 500 pairs of campaign and type"), std::string::npos);
}

}}  // namespace adserver
