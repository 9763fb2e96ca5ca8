/*
 * Checks AdStore directly against a SeededStore database file. It covers account lookup by
 * credentials, campaign storage and validation, per-device rotation state, reports and request
 * counters, and the tallies shown on the server page. Each test seeds its own store with the
 * sample catalog of seven campaigns under the demo account. Reopen builds a store on the same file
 * again, which is how persistence and the upgrade of older tables are tested. Valid builds a
 * halvex campaign that AddCampaign accepts, and tests change one field of it to probe a single
 * rule.
 */
#include "AdStore.h"

#include "SeededStore.h"
#include "SqliteDatabase.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace adserver { namespace {

using adserver_test::SEED_TIME;
using adserver_test::SeededStore;

// Valid holds everything a halvex campaign with PHONECALL and WEBURL needs: an advertiser name, a
// phone for the call and a web address. It ends 100 seconds after the seed time.
Campaign Valid(std::int64_t accountId)
{
    Campaign c;
    c.accountId = accountId;
    c.kind = AdKind::Halvex;
    c.endsAt = SEED_TIME + 100;
    c.advertiserName = "Test Advertiser";
    c.phone = "+100";
    c.webUrl = "http://example.com/";
    c.actions = {"PHONECALL", "WEBURL"};
    return c;
}

TEST(AdStoreTest, FindsAccountsOnlyByExactCredentials)
{
    SeededStore seeded;
    AdStore& store = *seeded.store;
    const std::optional<Account> demo = store.FindAccount("demo", "demo-secret");
    ASSERT_TRUE(demo.has_value());
    EXPECT_EQ(demo->intervalSeconds, 30);

    // Near misses by one character or by case, empty values, and a quoted SQL fragment: none of
    // these may find an account.
    const std::pair<const char*, const char*> refused[] = {
        {"demo", "demo-secre"},
        {"demo", "demo-secret!"},
        {"demo", "DEMO-SECRET"},
        {"demo", ""},
        {"Demo", "demo-secret"},
        {"", ""},
        {"demo' OR '1'='1", "x' OR '1'='1"},
    };
    for (const auto& credentials : refused) {
        EXPECT_FALSE(store.FindAccount(credentials.first, credentials.second).has_value())
            << credentials.first << " / " << credentials.second;
    }
}

TEST(AdStoreTest, KeepsEverythingAcrossReopening)
{
    SeededStore seeded;
    const std::int64_t account = seeded.store->FindAccount("demo", "demo-secret")->id;
    // This stores rotation position 5 for device-1 under the demo account. After reopening, an
    // unknown device reads 0.
    seeded.store->SetLastServed(account, "device-1", 5);
    const std::int64_t deviceId = seeded.store->DeviceId("device-1");
    Report report;
    report.kind = "impression";
    report.partner = "A&B";
    seeded.store->AddReport(report);
    seeded.store->CountRequest("checkin");

    seeded.Reopen();
    AdStore& store = *seeded.store;
    EXPECT_TRUE(store.HasAccounts());
    EXPECT_EQ(store.Campaigns().size(), 7u);
    EXPECT_EQ(store.LastServed(account, "device-1"), 5);
    EXPECT_EQ(store.LastServed(account, "device-2"), 0);
    // Device ids must be stable across reopening and differ between serials.
    EXPECT_EQ(store.DeviceId("device-1"), deviceId);
    EXPECT_NE(store.DeviceId("device-2"), deviceId);
    ASSERT_EQ(store.Reports(10).size(), 1u);
    EXPECT_EQ(store.Reports(10)[0].partner, "A&B");
    EXPECT_EQ(store.RequestCount("checkin"), 1);
    EXPECT_EQ(store.RequestCount("config"), 0);
}

TEST(AdStoreTest, RoundTripsACampaign)
{
    SeededStore seeded;
    Campaign c = Valid(1);
    c.centre = GeoPosition{-33.5, 151.25};
    c.radiusMetres = 1234.5;
    // Keywords full of quotes and SQL punctuation must come back unchanged.
    c.keywords = "surf, 'quoted'; DROP TABLE campaigns; --";
    c.store = GeoPosition{-33.75, 151.125};
    c.colour = 0xABCDEF;
    c.storeNearCheckin = true;
    const std::int64_t id = seeded.store->AddCampaign(c);
    const std::optional<Campaign> read = seeded.store->FindCampaign(id);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->kind, AdKind::Halvex);
    EXPECT_EQ(read->keywords, c.keywords);
    EXPECT_DOUBLE_EQ(read->centre.latitude, -33.5);
    EXPECT_DOUBLE_EQ(read->radiusMetres, 1234.5);
    EXPECT_DOUBLE_EQ(read->store.longitude, 151.125);
    EXPECT_EQ(read->actions, c.actions);
    EXPECT_EQ(read->colour, 0xABCDEFu);
    EXPECT_TRUE(read->storeNearCheckin);
    // The first sample campaign keeps the default false, so the flag is stored per row.
    EXPECT_FALSE(seeded.store->Campaigns().front().storeNearCheckin);
    // Seven sample campaigns plus this one.
    EXPECT_EQ(seeded.store->Campaigns().size(), 8u);
}

TEST(AdStoreTest, FileMadeBeforeLaterColumnsGainsThem)
{
    SeededStore seeded;
    const std::int64_t account = seeded.store->FindAccount("demo", "demo-secret")->id;
    // The store is released before the file is altered underneath it.
    seeded.store.reset();
    {
        // The campaigns table as older servers made it: without the later columns.
        SqliteDatabase db(seeded.path);
        // The index is dropped before the columns, since SQLite refuses to drop a column that an
        // index still uses.
        db.Execute("DROP INDEX campaigns_public_id");
        for (const char* column :
             {"store_near_checkin", "public_id", "banner_file", "landing_file", "coupon_file", "icon_file"}) {
            db.Execute((std::string("ALTER TABLE campaigns DROP COLUMN ") + column).c_str());
        }
    }
    seeded.Reopen();
    AdStore& store = *seeded.store;
    ASSERT_EQ(store.Campaigns().size(), 7u);
    EXPECT_FALSE(store.Campaigns().back().storeNearCheckin);
    // Their answers carry the row id, as before.
    EXPECT_EQ(CampaignIdText(store.Campaigns().back()), "7");
    // New rows can set the restored columns, which shows that reopening added them back.
    Campaign nearby = Valid(account);
    nearby.storeNearCheckin = true;
    nearby.publicId = "nearby";
    nearby.iconFile = "/srv/ads/pin.png";
    const std::int64_t id = store.AddCampaign(nearby);
    EXPECT_TRUE(store.FindCampaign(id)->storeNearCheckin);
    EXPECT_EQ(store.FindCampaign(id)->publicId, "nearby");
    EXPECT_EQ(store.FindCampaign(id)->iconFile, "/srv/ads/pin.png");
    seeded.Reopen();  // the columns are there now: opening again changes nothing
    EXPECT_EQ(seeded.store->Campaigns().size(), 8u);
}

TEST(AdStoreTest, TwoCampaignsMayNotShareAPublicId)
{
    SeededStore seeded;
    Campaign copy = Valid(1);
    copy.publicId = "3";  // the sample catalog's coffee campaign
    // A duplicate public id is refused by the database as an SqliteError, not by AddCampaign's own
    // checks.
    EXPECT_THROW(seeded.store->AddCampaign(copy), SqliteError);
    copy.publicId = "";  // campaigns made in code may leave it empty, any number of them
    seeded.store->AddCampaign(copy);
    seeded.store->AddCampaign(copy);
    EXPECT_EQ(seeded.store->Campaigns().size(), 9u);
}

TEST(AdStoreTest, RefusesCampaignsTheProtocolCannotCarry)
{
    SeededStore seeded;
    // Six copies of a valid campaign, each broken in one way below. Every one must throw
    // invalid_argument, and none may be stored.
    std::vector<Campaign> bad(6, Valid(1));
    // The sequence ]]> would close a CDATA section early.
    bad[0].storeName = "Tricky ]]> Store";
    bad[1].mainMessage = "line\nbreak";
    bad[2].actions.push_back("DANCE");
    bad[3].phone.clear();         // PHONECALL without a number
    bad[4].actions = {"WAPURL"};  // no WAP address
    bad[5].advertiserName.clear();
    for (const Campaign& c : bad) {
        EXPECT_THROW(seeded.store->AddCampaign(c), std::invalid_argument);
    }
    // Still only the seven sample campaigns.
    EXPECT_EQ(seeded.store->Campaigns().size(), 7u);
}

TEST(AdStoreTest, ActiveCampaignsAreTheAccountsRunningOnes)
{
    SeededStore seeded;
    AdStore& store = *seeded.store;
    Account other;
    other.clientName = "other";
    other.clientPassword = "pw";
    const std::int64_t otherId = store.AddAccount(other);
    const std::int64_t demoId = store.FindAccount("demo", "demo-secret")->id;

    // paused and ended belong to demo but must not be listed. othersId belongs to another account
    // and shows only for that account.
    Campaign paused = Valid(demoId);
    paused.active = false;
    store.AddCampaign(paused);
    Campaign ended = Valid(demoId);
    ended.endsAt = SEED_TIME;  // ends exactly now: no longer served
    store.AddCampaign(ended);
    const std::int64_t othersId = store.AddCampaign(Valid(otherId));

    // Only demo's campaigns running at SEED_TIME are returned, in ascending id order.
    const std::vector<Campaign> active = store.ActiveCampaigns(demoId, SEED_TIME);
    ASSERT_EQ(active.size(), 7u);  // the sample catalog only
    for (std::size_t i = 1; i < active.size(); ++i) {
        EXPECT_LT(active[i - 1].id, active[i].id);
    }
    const std::vector<Campaign> others = store.ActiveCampaigns(otherId, SEED_TIME);
    ASSERT_EQ(others.size(), 1u);
    EXPECT_EQ(others[0].id, othersId);
    // After their "expires" (2099-12-31T23:59:59 UTC), the sample campaigns have ended too.
    constexpr std::time_t SAMPLE_END = 4102444799;
    // The end time is exclusive: one second before it all seven run, and at exactly that time none
    // do.
    EXPECT_EQ(store.ActiveCampaigns(demoId, SAMPLE_END - 1).size(), 7u);
    EXPECT_TRUE(store.ActiveCampaigns(demoId, SAMPLE_END).empty());
}

// The page's figures: reports per account, campaign and type, and per minute of reception.
TEST(AdStoreTest, TalliesReportsPerCampaignAndTypeAndPerMinute)
{
    SeededStore seeded;
    AdStore& store = *seeded.store;
    struct Received {
        std::int64_t account;
        const char* campaign;
        const char* type;
        const char* kind;
        std::int64_t count;
        const char* at;
    };
    // The first report lands one minute before the minute asked for below. The next three share
    // that minute, and the last comes two minutes later from account 2.
    const Received received[] = {
        {1, "3", "PHONECALL", "action", 1, "2023-11-14T22:10:59Z"},
        {1, "3", "IMPRESSION", "impression", 1, "2023-11-14T22:11:00Z"},
        {1, "3", "PHONECALL", "action", 5, "2023-11-14T22:11:30Z"},
        {1, "1", "IMPRESSION", "impression", 1, "2023-11-14T22:11:59Z"},
        {2, "3", "IMPRESSION", "impression", 1, "2023-11-14T22:13:00Z"},
    };
    for (const Received& r : received) {
        Report report;
        report.accountId = r.account;
        report.campaignId = r.campaign;
        report.actionType = r.type;
        report.kind = r.kind;
        report.actionCount = r.count;
        report.receivedAt = r.at;
        store.AddReport(report);
    }

    const std::vector<ReportTally> tallies = store.ReportTallies(10);
    // Tallies group by account, campaign and type, ordered by account, then campaign, then type.
    // The two PHONECALL rows of account 1 and campaign 3 merge into 2 reports with 1 + 5 = 6
    // actions.
    ASSERT_EQ(tallies.size(), 4u);
    const ReportTally expected[] = {
        {1, "1", "IMPRESSION", 1, 1},
        {1, "3", "IMPRESSION", 1, 1},
        {1, "3", "PHONECALL", 2, 6},
        {2, "3", "IMPRESSION", 1, 1},
    };
    for (std::size_t i = 0; i < tallies.size(); ++i) {
        EXPECT_EQ(tallies[i].accountId, expected[i].accountId) << i;
        EXPECT_EQ(tallies[i].campaignId, expected[i].campaignId) << i;
        EXPECT_EQ(tallies[i].actionType, expected[i].actionType) << i;
        EXPECT_EQ(tallies[i].reports, expected[i].reports) << i;
        EXPECT_EQ(tallies[i].actions, expected[i].actions) << i;
    }
    // The argument caps how many tallies are returned.
    EXPECT_EQ(store.ReportTallies(2).size(), 2u);

    // Counts are given from the given minute on, listing only minutes that had reports. actions
    // counts reports, not actionCount, so the report with a count of 5 adds one.
    const std::vector<ReportMinute> minutes = store.ReportsPerMinute("2023-11-14T22:11");
    ASSERT_EQ(minutes.size(), 2u) << "22:10 is before, 22:12 had none";
    EXPECT_EQ(minutes[0].minute, "2023-11-14T22:11");
    EXPECT_EQ(minutes[0].impressions, 2);
    EXPECT_EQ(minutes[0].actions, 1);
    EXPECT_EQ(minutes[1].minute, "2023-11-14T22:13");
    EXPECT_EQ(minutes[1].impressions, 1);
    EXPECT_EQ(minutes[1].actions, 0);

    // AccountNames maps each account id to its client name.
    const std::map<std::int64_t, std::string> names = store.AccountNames();
    EXPECT_EQ(names.at(store.FindAccount("demo", "demo-secret")->id), "demo");
}

}}  // namespace adserver
