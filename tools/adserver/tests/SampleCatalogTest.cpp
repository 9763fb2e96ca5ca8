/*
 * Seeds a store from the sample campaign file and checks what the catalog offers. It expects three
 * distinct ad kinds near Philadelphia and near Seoul, and an anywhere campaign that matches
 * arbitrary keywords. It also expects every action name, coupons, and a campaign with both web and
 * WAP addresses. A last check is that SampleSettings replace the default account.
 */
#include "SampleCatalog.h"

#include "CampaignMatcher.h"
#include "SeededStore.h"

#include <gtest/gtest.h>

#include <set>

namespace adserver { namespace {

using adserver_test::SeededStore;

TEST(SampleCatalogTest, CoversEveryKindAroundBothCitiesAndAnywhere)
{
    SeededStore seeded;
    const std::vector<Campaign> campaigns = seeded.store->Campaigns();
    const GeoPosition cities[] = {{39.9526, -75.1652}, {37.5665, 126.9780}};  // Philadelphia, Seoul
    for (const GeoPosition& city : cities) {
        std::set<AdKind> kinds;
        for (const Campaign& c : campaigns) {
            // Anywhere campaigns are left out, so the three kinds must come from campaigns placed
            // around the city.
            if (!c.anywhere && CampaignMatcher::CoversPosition(c, city)) {
                kinds.insert(c.kind);
            }
        }
        EXPECT_EQ(kinds.size(), 3u) << city.latitude;
    }
    bool anywhere = false;
    for (const Campaign& c : campaigns) {
        anywhere = anywhere || (c.anywhere && CampaignMatcher::MatchesKeywords(c, "anything at all"));
    }
    EXPECT_TRUE(anywhere);
}

TEST(SampleCatalogTest, OffersEveryActionCouponsAndBothAddresses)
{
    SeededStore seeded;
    std::set<std::string> actions;
    int coupons = 0;
    int webAndWap = 0;
    for (const Campaign& c : seeded.store->Campaigns()) {
        actions.insert(c.actions.begin(), c.actions.end());
        coupons += c.couponCode.empty() ? 0 : 1;
        webAndWap += !c.webUrl.empty() && !c.wapUrl.empty() ? 1 : 0;
    }
    for (const char* action : {"LANDINGPAGE", "STOREINFO", "MAP", "ROUTE", "ARRIVAL", "COUPONCODE", "USERSAVE",
                               "PHONECALL", "WEBURL", "WAPURL", "SMS"}) {
        // The set keeps each name once, so a count of 1 means at least one campaign offers the
        // action.
        EXPECT_EQ(actions.count(action), 1u) << action;
    }
    EXPECT_GE(coupons, 2);
    EXPECT_GE(webAndWap, 1);
}

TEST(SampleCatalogTest, UsesTheGivenAccountSettings)
{
    SampleSettings settings;
    settings.clientName = "alice";
    settings.clientPassword = "s3cret";
    settings.intervalSeconds = 45;
    SeededStore seeded(settings);
    // The given settings replace the demo account rather than adding to it.
    EXPECT_FALSE(seeded.store->FindAccount("demo", "demo-secret").has_value());
    const std::optional<Account> alice = seeded.store->FindAccount("alice", "s3cret");
    ASSERT_TRUE(alice.has_value());
    EXPECT_EQ(alice->intervalSeconds, 45);
    // The new account gets seven campaigns that are active at the seed time.
    EXPECT_EQ(seeded.store->ActiveCampaigns(alice->id, adserver_test::SEED_TIME).size(), 7u);
}

}}  // namespace adserver
