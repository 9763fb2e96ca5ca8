// The ad inspector's model: the answer the last check-in brought and why
// the server chose it, the reports and their answers, the raw answer; all
// bounded, all valid JSON whatever the server sent.
#include "AdInspector.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "AdRequest.h"
#include "AnswerWriter.h"
#include "StatsWriter.h"
#include "Utf8Text.h"

namespace VunaSim { namespace {

using nlohmann::json;

// A check-in whose keywords decode to lunch,bike; these and its geoLocation and device are what
// the inspector shows under checkin.
const char* const CHECKIN = "http://ads.tavro.test/rest/ad/xml?siteId=2158&keywords=lunch%2Cbike&geoLocation=39."
                            "952600,-75.165200&partnerName=p&deviceSerialNum=dev-1&a=endusercheckin&"
                            "clientName=demo&clientPassword=********";

// A report of the given action for the given campaign. Its count, sid, tim and lat are fixed, and
// the reports test checks them.
std::string Report(const std::string& action, const std::string& cid)
{
    return "http://ads.tavro.test/rest/ad/xml?a=enduseractions&lon=-75.165200&lat=39.952600&actioncount=2&cid=" + cid +
           "&sid=77&tim=2026.12.14.17.08.52&typ=" + action + "&prm=here&deviceSerialNum=dev-1";
}

// The answer the server's writer makes for a halvex campaign with the given public id and two
// actions.
std::string HalvexAnswer(const std::string& campaign)
{
    adserver::Campaign c;
    c.publicId = campaign;
    c.kind = adserver::AdKind::Halvex;
    c.advertiserName = "Reading Terminal Coffee";
    c.storeName = "RT Coffee";
    c.couponCode = "PHILLY-LATTE";
    c.endsAt = 4102444799;
    c.actions = {"LANDINGPAGE", "MAP"};
    return adserver::AnswerWriter::HalvexAd(c, {});
}

// One check-in trace record as the server's stats hold it. An empty campaign means nothing
// matched, so kind is empty and matching is 0; otherwise three campaigns matched.
adserver::CheckinRecord Record(std::int64_t id, const std::string& device, const std::string& campaign,
                               const std::string& reason)
{
    adserver::CheckinRecord r;
    r.id = id;
    r.receivedAt = "2026-12-14T17:08:52Z";
    r.device = device;
    r.account = "demo";
    r.keywords = "lunch,bike";
    r.latitude = 39.9526;
    r.longitude = -75.1652;
    r.campaignId = campaign;
    r.kind = campaign.empty() ? "" : "halvex";
    r.reason = reason;
    r.matching = campaign.empty() ? 0 : 3;
    return r;
}

// Stats JSON that carries only these check-in records, with their count as the total.
std::string Stats(const std::vector<adserver::CheckinRecord>& checkins)
{
    return adserver::StatsWriter::Write({}, 0, adserver::RequestCounts(), checkins,
                                        static_cast<std::int64_t>(checkins.size()));
}

class AdInspectorTest : public testing::Test {
protected:
    json Message() const { return json::parse(inspector.Message()); }
    // A check-in sent at 1000 and answered at 1200 with status 200. The size passed is the body's
    // own, so nothing counts as cut.
    void Answer(std::uint64_t exchange, const std::string& body, const std::string& kind = "halvex")
    {
        inspector.OnCheckinSent(exchange, 1000, AdRequest::FromUrl(CHECKIN));
        inspector.OnCheckinAnswered(exchange, 1200, 200, kind, body, body.size());
    }

    AdInspector inspector;
};

TEST_F(AdInspectorTest, TheAnswerShowsItsAdAndTheCheckInAndWhyOnceTheServersTraceTellsIt)
{
    // Before any answer the message has no ad.
    EXPECT_FALSE(Message().contains("ad"));
    const std::uint64_t before = inspector.GetVersion();
    Answer(7, HalvexAnswer("rt-coffee"));
    // The version rises with each change, so the page can tell that a message is new.
    EXPECT_GT(inspector.GetVersion(), before);
    EXPECT_EQ(1u, inspector.GetAnswerNumber());

    json ad = Message().at("ad");
    EXPECT_EQ("halvex", ad.at("kind"));
    EXPECT_EQ("rt-coffee", ad.at("campaign"));
    EXPECT_EQ("Reading Terminal Coffee", ad.at("advertiser"));
    EXPECT_EQ("PHILLY-LATTE", ad.at("coupon"));
    EXPECT_EQ("39.952600,-75.165200", ad.at("checkin").at("geo"));
    EXPECT_EQ("lunch,bike", ad.at("checkin").at("keywords"));
    EXPECT_EQ("dev-1", ad.at("checkin").at("device"));
    // The ad has no reason until the server's stats bring a record that matches it.
    EXPECT_FALSE(ad.at("why").at("told").get<bool>());

    // Only the record of this device, position, keywords and campaign tells why.
    inspector.OnServerStats(Stats({Record(3, "dev-1", "rt-coffee", "keyword \"lunch\", 10 m from its centre"),
                                   Record(4, "dev-2", "rt-coffee", "another device"),
                                   Record(5, "dev-1", "other-campaign", "another campaign"),
                                   Record(6, "dev-1", "rt-coffee", "keyword \"bike\", 12 m from its centre")}),
                            false);
    // Record 4 is another device and record 5 another campaign. Records 3 and 6 both match, and
    // the later one, 6, is the one shown.
    ad = Message().at("ad");
    ASSERT_TRUE(ad.at("why").at("told").get<bool>()) << ad;
    EXPECT_EQ(6, ad.at("why").at("record"));
    EXPECT_EQ("keyword \"bike\", 12 m from its centre", ad.at("why").at("reason"));
    EXPECT_EQ(3, ad.at("why").at("matching"));

    // The next answer is matched only to a later record: the old one does not tell it.
    Answer(8, HalvexAnswer("rt-coffee"));
    // A new answer takes only records after the one that told the previous answer. Record 6 alone
    // leaves a note instead, and record 9 then tells it.
    inspector.OnServerStats(Stats({Record(6, "dev-1", "rt-coffee", "old")}), false);
    ad = Message().at("ad");
    EXPECT_FALSE(ad.at("why").at("told").get<bool>());
    EXPECT_NE(std::string::npos, ad.at("why").at("note").get<std::string>().find("no record of this check-in"));
    inspector.OnServerStats(Stats({Record(6, "dev-1", "rt-coffee", "old"), Record(9, "dev-1", "rt-coffee", "new")}),
                            false);
    EXPECT_EQ("new", Message().at("ad").at("why").at("reason"));
}

// The server keeps a check-in's keywords cut and escaped; the inspector
// compares them in the same form.
TEST_F(AdInspectorTest, KeywordsTheServerKeptCutAndEscapedStillMatch)
{
    // Keywords holding an escaped tab and comma and 300 more bytes, longer than the server keeps.
    const std::string keywords = "tab%09here%2C" + std::string(300, 'k');
    const std::string checkin = "http://ads.tavro.test/rest/ad/xml?a=endusercheckin&keywords=" + keywords +
                                "&geoLocation=39.952600,-75.165200&deviceSerialNum=dev-1";
    const std::string body = HalvexAnswer("c1");
    inspector.OnCheckinSent(1, 0, AdRequest::FromUrl(checkin));
    inspector.OnCheckinAnswered(1, 5, 200, "halvex", body, body.size());
    adserver::CheckinRecord record = Record(4, "dev-1", "c1", "keyword \"k\"");
    // The server cuts the decoded keywords to 256 bytes and escapes them. The inspector must cut
    // and escape its own keywords the same way for the record to match.
    record.keywords = adserver::Utf8Text::Escaped(("tab\there," + std::string(300, 'k')).substr(0, 256));
    ASSERT_EQ(std::string::npos, record.keywords.find('\t')) << "the server's record holds no tab";
    inspector.OnServerStats(Stats({record}), false);
    EXPECT_TRUE(Message().at("ad").at("why").at("told").get<bool>()) << Message();
}

TEST_F(AdInspectorTest, WithoutTheServersTraceTheInspectorSaysItWasNotTold)
{
    Answer(1, HalvexAnswer("c1"));
    // Each stats body without a usable record leaves told false and says why in a note. The cases
    // are totals with no check-in trace, an empty record list, a body cut short (second argument
    // true) and text that is not JSON.
    const struct {
        std::string body;
        bool cut;
        const char* said;
    } cases[] = {
        {R"({"reports":[],"reportCount":0})", false, "has no check-in trace"},  // a server's totals only
        {Stats({}), false, "no record of this check-in"},
        {"{\"reports\":[{\"id\":1", true, "longer than the simulator reads"},
        {"not json", false, "has no check-in trace"},
    };
    for (const auto& c : cases) {
        inspector.OnServerStats(c.body, c.cut);
        const json why = Message().at("ad").at("why");
        EXPECT_FALSE(why.at("told").get<bool>()) << c.body;
        EXPECT_NE(std::string::npos, why.at("note").get<std::string>().find(c.said)) << why;
    }
    // The reason given is put after "not told by the server: ".
    inspector.OnServerStatsFailed("its /stats cannot be read (connection refused)");
    EXPECT_EQ("not told by the server: its /stats cannot be read (connection refused)",
              Message().at("ad").at("why").at("note"));

    // No ad: the record where nothing matched tells why.
    Answer(2, adserver::AnswerWriter::Error("No campaign here"), "none");
    // When there is no ad, the record where no campaign matched is the one that tells why.
    inspector.OnServerStats(Stats({Record(11, "dev-1", "", "no campaign within reach of 39.9526,-75.1652")}), false);
    const json ad = Message().at("ad");
    EXPECT_EQ("none", ad.at("kind"));
    EXPECT_EQ("No campaign here", ad.at("message"));
    EXPECT_EQ("no campaign within reach of 39.9526,-75.1652", ad.at("why").at("reason"));
}

TEST_F(AdInspectorTest, EachReportShowsItsFieldsAndWhetherTheServerAnsweredIt)
{
    // Exchanges 21 to 24 end answered, failed, refused and still pending, in that order.
    inspector.OnReportSent(21, 100, AdRequest::FromUrl(Report("IMPRESSION", "c1")));
    inspector.OnReportSent(22, 110, AdRequest::FromUrl(Report("MAP", "c1")));
    inspector.OnReportSent(23, 120, AdRequest::FromUrl(Report("ROUTE", "gone")));
    inspector.OnReportSent(24, 130, AdRequest::FromUrl(Report("PHONECALL", "c1")));
    inspector.OnReportAnswered(21, 150, 200, adserver::AnswerWriter::ReportAccepted("eu-3"));
    // A 403 answer counts as refused, and its detail joins the status and the server's message.
    inspector.OnReportAnswered(23, 160, 403,
                               adserver::AnswerWriter::ReportRejected("cid is not a campaign of this account."));
    // A failed exchange's detail is the server and the reason joined by a colon.
    inspector.OnExchangeFailed(22, 170, "http://ads.tavro.test", "the server did not answer in time");
    // The answer is to an exchange the inspector never sent.
    inspector.OnReportAnswered(99, 180, 200, "");  // not a report it knows: nothing changes

    const json message = Message();
    const json& reports = message.at("reports");
    ASSERT_EQ(4u, reports.size());
    // reportsSent counts every report sent, including those no longer listed.
    EXPECT_EQ(4, message.at("reportsSent"));
    const struct {
        const char* action;
        const char* outcome;
        const char* detail;
    } expected[] = {
        {"IMPRESSION", "answered", "recorded for end user eu-3"},
        {"MAP", "failed", "http://ads.tavro.test: the server did not answer in time"},
        {"ROUTE", "refused", "status 403: cid is not a campaign of this account."},
        {"PHONECALL", "pending", nullptr},
    };
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(expected[i].action, reports[i].at("action"));
        EXPECT_EQ(expected[i].outcome, reports[i].at("outcome"));
        if (expected[i].detail != nullptr) {
            EXPECT_EQ(expected[i].detail, reports[i].at("detail"));
        } else {
            EXPECT_FALSE(reports[i].contains("detail"));
        }
    }
    // The fields come straight from the report's query, kept as strings.
    EXPECT_EQ("c1", reports[0].at("cid"));
    EXPECT_EQ("77", reports[0].at("sid"));
    EXPECT_EQ("2", reports[0].at("count"));
    EXPECT_EQ("2026.12.14.17.08.52", reports[0].at("tim"));
    EXPECT_EQ("39.952600", reports[0].at("lat"));

    // Only the last MAX_REPORTS stay; the count goes on.
    for (std::uint64_t i = 0; i < AdInspector::MAX_REPORTS + 5; ++i) {
        // This adds MAX_REPORTS + 5 reports. The nine oldest fall out (the four above and n0 to
        // n4), so n5 heads the list while reportsSent counts them all.
        inspector.OnReportSent(100 + i, 200, AdRequest::FromUrl(Report("IMPRESSION", "n" + std::to_string(i))));
    }
    const json later = Message();
    ASSERT_EQ(AdInspector::MAX_REPORTS, later.at("reports").size());
    EXPECT_EQ("n5", later.at("reports")[0].at("cid"));
    EXPECT_EQ(static_cast<int>(4 + AdInspector::MAX_REPORTS + 5), later.at("reportsSent"));
}

TEST_F(AdInspectorTest, AFailedCheckInIsShownUntilTheNextAnswer)
{
    Answer(1, HalvexAnswer("c1"));
    inspector.OnCheckinSent(2, 5000, AdRequest::FromUrl(CHECKIN));
    // Check-in 2 fails. That sets checkinFailure, but the ad from exchange 1 stays.
    inspector.OnExchangeFailed(2, 5100, "http://127.0.0.1:9", "the server at 127.0.0.1:9 refused the connection");
    json message = Message();
    EXPECT_EQ("the server at 127.0.0.1:9 refused the connection", message.at("checkinFailure").at("reason"));
    EXPECT_EQ("http://127.0.0.1:9", message.at("checkinFailure").at("server"));
    EXPECT_EQ("c1", message.at("ad").at("campaign")) << "the banner keeps what it had";
    Answer(3, HalvexAnswer("c2"));
    // The next answer clears the failure.
    EXPECT_FALSE(Message().contains("checkinFailure"));
}

TEST_F(AdInspectorTest, TheRawAnswerIsCappedAndSurvivesAsTextWhateverItHolds)
{
    // Quotes, markup that would close the page's element, control
    // characters and a byte that is no UTF-8, then more than the cap.
    const std::string start = "<ad type=\"text\"><text>\"</pre><script>x()</script>\x01\x1b\t\xff</text>";
    // The start plus MAX_RAW_BYTES of filler is longer than the cap, so kept is the cap while
    // bytes is the full size.
    std::string body = start + std::string(AdInspector::MAX_RAW_BYTES, 'z');
    Answer(1, body, "text");
    json raw = json::parse(inspector.RawMessage());
    EXPECT_EQ("answer-raw", raw.at("type"));
    EXPECT_EQ(1, raw.at("answer"));
    EXPECT_TRUE(raw.at("cut").get<bool>());
    EXPECT_EQ(static_cast<std::int64_t>(body.size()), raw.at("bytes"));
    EXPECT_EQ(static_cast<std::int64_t>(AdInspector::MAX_RAW_BYTES), raw.at("kept"));
    const std::string text = raw.at("text");
    // The one byte that is not UTF-8 becomes the three-byte U+FFFD, so the same start is two bytes
    // longer in the text.
    EXPECT_EQ("<ad type=\"text\"><text>\"</pre><script>x()</script>\x01\x1b\t\xEF\xBF\xBD</text>",
              text.substr(0, start.size() + 2))
        << "the byte that is no UTF-8 is U+FFFD";
    // A body cut for the raw view still yields its ad type.
    EXPECT_EQ("text", Message().at("ad").at("adType"));

    // The device kept only the start of a longer answer: said to be cut.
    const std::string kept = HalvexAnswer("c1");
    inspector.OnCheckinSent(2, 0, AdRequest::FromUrl(CHECKIN));
    // The device reports 5000 more bytes than it kept, so the raw answer is marked cut even though
    // its text is the whole kept body, and the ad shows the full size.
    inspector.OnCheckinAnswered(2, 0, 200, "halvex", kept, kept.size() + 5000);
    raw = json::parse(inspector.RawMessage());
    EXPECT_EQ(2, raw.at("answer"));
    EXPECT_TRUE(raw.at("cut").get<bool>());
    EXPECT_EQ(kept, raw.at("text"));
    EXPECT_EQ(static_cast<std::int64_t>(kept.size() + 5000), Message().at("ad").at("bytes"));
}

}}  // namespace VunaSim
