// What one request may make the server store and send back: report values checked before
// they are stored, and /stats bounded and shown to the account it belongs to.
#include "AdService.h"
#include "ClientReader.h"
#include "SeededStore.h"
#include "TestAds.h"
#include "TestRequests.h"

#include <gtest/gtest.h>

#include <string>

namespace adserver { namespace {

using namespace adserver_test;

// The credentials of the demo account that the sample catalog seeds; tests append &limit=N to this
// target.
const char* const DEMO_STATS = "/stats?clientName=demo&clientPassword=demo-secret";

class ReportLimitsTest : public ::testing::Test {
protected:
    // Adds the TestAds catalog at SEED_TIME, so a second account with campaigns of its own sits
    // beside demo's.
    ReportLimitsTest() { TestAds::Seed(*m_seeded.store, SEED_TIME); }

    HttpAnswer Get(const std::string& target)
    {
        HttpAnswer answer = m_service.Handle(target, "127.0.0.1:8123");
        // Copies what Body() gives into body, so each check below searches the one field.
        answer.body = answer.Body();
        return answer;
    }

    // The id answers carry for a campaign of the test account (another account than demo's).
    std::string TestAdsCampaign()
    {
        for (const Campaign& c : m_seeded.store->Campaigns()) {
            // Takes the first campaign's account as demo's and returns the first campaign of any
            // other account.
            if (c.accountId != m_seeded.store->Campaigns().front().accountId) {
                return CampaignIdText(c);
            }
        }
        return std::string();
    }

    SeededStore m_seeded;
    // The service's clock stands still one minute after the seed time.
    AdService m_service{*m_seeded.store, "http://127.0.0.1:8123", [] { return SEED_TIME + 60; }};
};

TEST_F(ReportLimitsTest, ReportValuesAreCheckedBeforeTheyAreStored)
{
    // One byte longer than the 64 that a later case accepts.
    const std::string longText(65, 'a');
    // Each case starts from a default report and changes one field, so only that field can cause
    // the refusal.
    auto with = [](auto change) {
        ActionReport report;
        change(report);
        return ActionTarget(report);
    };
    // Changes the first match in the default target, which must contain from, because a missing
    // match makes replace throw std::out_of_range.
    auto replace = [](std::string text, const std::string& from, const std::string& to) {
        return text.replace(text.find(from), from.size(), to);
    };
    const std::string plain = ActionTarget(ActionReport{});
    struct Case {
        std::string target;
        unsigned status;
        std::string message;  // part of the refusal
    };
    // Text must be at most 64 bytes of valid UTF-8 without control characters, and actioncount
    // must lie from 1 to 100. A cid that is not a number, is unknown, or belongs to another
    // account gets the same 403 message.
    const Case cases[] = {
        {with([&](ActionReport& r) { r.partner = longText; }), 400, "partnerName"},
        {with([](ActionReport& r) { r.partner = "\xff\xff"; }), 400, "partnerName"},
        {with([](ActionReport& r) { r.partner = "\x1b[31mred"; }), 400, "partnerName"},
        {with([&](ActionReport& r) { r.device = longText; }), 400, "deviceSerialNum"},
        {with([](ActionReport& r) { r.device = "dev\xc3"; }), 400, "deviceSerialNum"},
        {with([&](ActionReport& r) { r.timeStamp = longText; }), 400, "tim"},
        {with([](ActionReport& r) { r.latitude = "39.9\n"; }), 400, "lat"},
        {with([&](ActionReport& r) { r.storeFrontId = longText; }), 400, "sid"},
        {replace(plain, "actioncount=1", "actioncount=0"), 400, "actioncount"},
        {replace(plain, "actioncount=1", "actioncount=101"), 400, "actioncount"},
        {replace(plain, "actioncount=1", "actioncount=999999999"), 400, "actioncount"},
        {replace(plain, "cid=3", "cid=" + std::string(65, '3')), 400, "cid"},
        {replace(plain, "cid=3", "cid=3%0A"), 400, "cid"},
        {replace(plain, "cid=3", "cid=three"), 403, "cid is not a campaign of this account"},
        {replace(plain, "cid=3", "cid=999999"), 403, "cid is not a campaign of this account"},
        {replace(plain, "cid=3", "cid=" + TestAdsCampaign()), 403,
         "cid is not a campaign of this account"},
        {replace(plain, "clientPassword=demo-secret", "clientPassword=wrong"), 403, "Unknown client name"},
        {with([&](ActionReport& r) { r.partner = std::string(64, 'a'); }), 200, ""},
        {with([](ActionReport& r) { r.partner = "Caf\xc3\xa9"; }), 200, ""},
        {replace(plain, "actioncount=1", "actioncount=100"), 200, ""},
    };
    // Makes a missing second account fail plainly rather than as a wrong status in the cases.
    ASSERT_FALSE(TestAdsCampaign().empty());
    int accepted = 0;
    for (const Case& c : cases) {
        const HttpAnswer answer = Get(c.target);
        EXPECT_EQ(answer.status, c.status) << c.target;
        if (c.status == 200) {
            ++accepted;
            // An accepted report is answered with a non-empty enduserid CDATA field.
            EXPECT_FALSE(ClientReader::CdataField(answer.body, "enduserid").empty()) << answer.body;
        } else {
            EXPECT_NE(answer.body.find(c.message), std::string::npos) << answer.body;
        }
    }
    // Refused reports leave nothing behind: the store holds exactly the three accepted ones.
    EXPECT_EQ(m_seeded.store->ReportCount(), accepted);
}

TEST_F(ReportLimitsTest, ThousandsOfHostileReportsCannotMakeStatsLarge)
{
    // An even i sends 4000 bytes that are not UTF-8 as the partner, an odd i a 4000-byte device,
    // and each must be refused.
    for (int i = 0; i < 1000; ++i) {
        ActionReport report;
        if (i % 2 == 0) {
            report.partner = std::string(4000, '\xff');
        } else {
            report.device = std::string(4000, 'd');
        }
        ASSERT_EQ(Get(ActionTarget(report)).status, 400u);
    }
    EXPECT_EQ(m_seeded.store->ReportCount(), 0);

    // The largest reports that are accepted: every value at its bound, of the character
    // JSON writes longest.
    const std::string widest(AdService::MAX_REPORT_TEXT_BYTES, '"');
    for (int i = 0; i < 1000; ++i) {
        ActionReport report;
        report.partner = widest;
        report.device = widest;
        report.timeStamp = widest;
        report.latitude = widest;
        report.longitude = widest;
        report.storeFrontId = widest;
        ASSERT_EQ(Get(ActionTarget(report)).status, 200u);
    }
    const HttpAnswer all = Get(std::string(DEMO_STATS) + "&limit=1000");
    EXPECT_EQ(all.status, 200u);
    EXPECT_NE(all.body.find("\"reportCount\":1000,"), std::string::npos);
    // limit=1000 lists all of them, and the body must stay under 1500 bytes per report on average.
    EXPECT_LT(all.body.size(), 1000u * 1500u);
    const HttpAnswer first = Get(DEMO_STATS);
    // Without a limit, at most DEFAULT_STATS_REPORTS reports are listed, while reportCount still
    // gives the total.
    EXPECT_LT(first.body.size(), static_cast<std::size_t>(AdService::DEFAULT_STATS_REPORTS) * 1500u);
    EXPECT_NE(first.body.find("\"reportCount\":1000,"), std::string::npos) << "the total is given";
}

TEST_F(ReportLimitsTest, StatsShowAnAccountItsOwnReportsOnly)
{
    ActionReport demo;
    demo.device = "demo-phone";
    ASSERT_EQ(Get(ActionTarget(demo)).status, 200u);
    ActionReport test;
    test.device = "test-phone";
    test.credentials = {TestAds::CLIENT_NAME, TestAds::CLIENT_PASSWORD};
    test.campaignId = TestAdsCampaign();
    ASSERT_EQ(Get(ActionTarget(test)).status, 200u);

    // Demo sees only its own report, and its reportCount counts its own reports, not the other
    // account's.
    const HttpAnswer own = Get(DEMO_STATS);
    EXPECT_EQ(own.status, 200u);
    EXPECT_NE(own.body.find("demo-phone"), std::string::npos);
    EXPECT_EQ(own.body.find("test-phone"), std::string::npos);
    EXPECT_NE(own.body.find("\"reportCount\":1,"), std::string::npos) << own.body;

    // Without credentials and with open stats off, no report is listed, but reportCount totals
    // both accounts.
    const HttpAnswer closed = Get("/stats");
    EXPECT_EQ(closed.status, 200u);
    EXPECT_NE(closed.body.find("{\"reports\":[],\"reportCount\":2,"), std::string::npos) << closed.body;

    m_service.SetOpenStats(true);
    const HttpAnswer open = Get("/stats");
    EXPECT_NE(open.body.find("demo-phone"), std::string::npos);
    EXPECT_NE(open.body.find("test-phone"), std::string::npos);
    // limit=1 keeps the latest report, which is the test account's because it was sent second.
    const HttpAnswer limited = Get("/stats?limit=1");
    EXPECT_EQ(limited.body.find("demo-phone"), std::string::npos) << "the latest report only";
    EXPECT_NE(limited.body.find("test-phone"), std::string::npos);
    EXPECT_NE(limited.body.find("\"reportCount\":2,"), std::string::npos);

    // A wrong password is refused with 403. A missing password, or a limit outside 1 to 1000, not
    // a number, or with a bad percent escape, is refused with 400.
    const std::pair<std::string, unsigned> refused[] = {
        {"/stats?clientName=demo&clientPassword=wrong", 403u},
        {"/stats?clientName=demo", 400u},
        {"/stats?limit=0", 400u},
        {"/stats?limit=1001", 400u},
        {"/stats?limit=ten", 400u},
        {"/stats?limit=%zz", 400u},
    };
    for (const auto& [target, status] : refused) {
        const HttpAnswer answer = Get(target);
        EXPECT_EQ(answer.status, status) << target;
        EXPECT_EQ(answer.body.find("phone"), std::string::npos) << target;
    }
}

TEST_F(ReportLimitsTest, ReportsBelongToTheAccountThatSentThem)
{
    ActionReport test;
    test.credentials = {TestAds::CLIENT_NAME, TestAds::CLIENT_PASSWORD};
    test.campaignId = TestAdsCampaign();
    ASSERT_EQ(Get(ActionTarget(test)).status, 200u);
    const std::optional<Account> account =
        m_seeded.store->FindAccount(TestAds::CLIENT_NAME, TestAds::CLIENT_PASSWORD);
    ASSERT_TRUE(account);
    ASSERT_EQ(m_seeded.store->Reports(10).size(), 1u);
    // The report is stored under the account whose credentials it carried, and counting for any
    // other id gives zero.
    EXPECT_EQ(m_seeded.store->Reports(10)[0].accountId, account->id);
    EXPECT_EQ(m_seeded.store->ReportCount(account->id), 1);
    EXPECT_EQ(m_seeded.store->ReportCount(account->id + 1), 0);
}

}}  // namespace adserver

namespace adserver { namespace {

TEST_F(ReportLimitsTest, StatsAreBuiltSeldomAndSharedMeanwhile)
{
    // Handle is called directly, so the answers keep the sharedBody that the service set.
    const HttpAnswer first = m_service.Handle(DEMO_STATS, "127.0.0.1:8123");
    const HttpAnswer again = m_service.Handle(DEMO_STATS, "127.0.0.1:8123");
    ASSERT_TRUE(first.sharedBody);
    // Equal pointers mean the second request reused the body built for the first.
    EXPECT_EQ(first.sharedBody, again.sharedBody) << "one body for both";

    ASSERT_EQ(Get(ActionTarget(ActionReport{})).status, 200u);
    const HttpAnswer after = Get(DEMO_STATS);
    // A stored report makes the next request build a new body rather than reuse the earlier one.
    EXPECT_NE(after.body.find("\"reportCount\":1,"), std::string::npos) << "a new report is shown at once";

    int built = 0;
    int refused = 0;
    // Twenty different limits come in a row while the clock stands still, and every answer must be
    // either built (200) or refused with 503.
    for (int limit = 1; limit <= 20; ++limit) {
        const HttpAnswer answer = Get(std::string(DEMO_STATS) + "&limit=" + std::to_string(limit));
        built += answer.status == 200u ? 1 : 0;
        refused += answer.status == 503u ? 1 : 0;
    }
    EXPECT_EQ(built + refused, 20);
    EXPECT_GE(refused, 1) << "more than " << AdService::STATS_BUILDS_PER_SECOND << " builds in a second";
}

}}  // namespace adserver
