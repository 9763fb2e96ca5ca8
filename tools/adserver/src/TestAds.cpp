/*
 * Seeds an AdStore with one account under the TestAds credentials and interval, plus a text, an
 * image and a Halvex campaign for it. Everywhere gives all three campaigns any position and the
 * keyword "*", so every check-in can match them. The id returned by AddAccount ties each campaign
 * to the account, so the account is added first. Each campaign then gets its own public id, texts,
 * links and colour before it is stored.
 */
#include "TestAds.h"

namespace adserver {
namespace {

// Leap days are ignored: the campaigns end 365 days after the seeding time.
constexpr std::time_t ONE_YEAR = 365L * 24 * 60 * 60;

// Shown at every position for every keyword.
Campaign Everywhere(std::int64_t accountId, AdKind kind, std::time_t ends)
{
    // Only the fields that all three campaigns share are set here; Seed fills in the rest for each
    // kind.
    Campaign c;
    c.accountId = accountId;
    c.kind = kind;
    c.endsAt = ends;
    c.anywhere = true;
    c.keywords = "*";
    c.advertiserName = "Test ad";
    return c;
}

}  // namespace

void TestAds::Seed(AdStore& store, std::time_t now)
{
    Account account;
    account.clientName = CLIENT_NAME;
    account.clientPassword = CLIENT_PASSWORD;
    account.intervalSeconds = INTERVAL_SECONDS;
    const std::int64_t accountId = store.AddAccount(account);
    const std::time_t ends = now + ONE_YEAR;

    {
        Campaign c = Everywhere(accountId, AdKind::Text, ends);
        c.publicId = "test-text";
        c.adText = "Test ad: a text ad from the Tavro test account";
        c.webUrl = "http://test-ads.example.com/text";
        c.colour = 0x37474F;
        store.AddCampaign(c);
    }
    {
        Campaign c = Everywhere(accountId, AdKind::Image, ends);
        c.publicId = "test-image";
        c.adText = "An image ad from the Tavro test account";
        c.webUrl = "http://test-ads.example.com/image";
        c.colour = 0x00796B;
        store.AddCampaign(c);
    }
    {
        // No store coordinates are set for this campaign. With storeNearCheckin on, the header
        // places the store relative to each check-in position instead.
        Campaign c = Everywhere(accountId, AdKind::Halvex, ends);
        c.publicId = "test-halvex";
        c.introText = "A Halvex ad: touch it for its page";
        c.mainMessage = "This is a test ad of the Tavro test account. Its store is always a few hundred "
                        "metres from you, so the store map and the route work wherever you are; the coupon, "
                        "call and web buttons work as a real ad's do.";
        c.couponCode = "TEST-COUPON";
        c.storeFrontId = "sf-test-01";
        c.storeName = "Test Store";
        c.address1 = "1 Test Street";
        c.city = "Test City";
        c.state = "TS";
        c.zip = "00000";
        c.countryCode = "US";
        c.phone = "+15555550100";
        c.storeNearCheckin = true;
        c.webUrl = "http://test-ads.example.com/store";
        c.wapUrl = "http://m.test-ads.example.com/store";
        // Lists every screen the header promises, so an app can try each of them against this one
        // campaign.
        c.actions = {"LANDINGPAGE", "STOREINFO", "PHONECALL", "WEBURL", "WAPURL", "MAP", "ROUTE", "COUPONCODE"};
        c.colour = 0xAD1457;
        store.AddCampaign(c);
    }
}

}  // namespace adserver
