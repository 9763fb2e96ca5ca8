/*
 * Runs check-ins for the test account through AdService::Handle directly, with no socket involved.
 * Each device gets the three test ads in turn (text, image, halvex, then text again), from every
 * place in PLACES and with any keywords. The halvex ad's store lies 200 to 450 metres from the
 * check-in, with coordinates in range and its coupon and actions present. Other accounts and wrong
 * passwords behave as before. The fixture seeds the store and builds the service over it, and
 * CheckinAnswer turns a place, keywords and device into the body of a 200 answer.
 */
#include "TestAds.h"

#include "AdService.h"
#include "ClientReader.h"
#include "GeoPosition.h"
#include "SeededStore.h"
#include "TestRequests.h"

#include <gtest/gtest.h>

#include <cmath>

namespace adserver { namespace {

using namespace adserver_test;

// Check-ins from anywhere: the sample catalog's cities, places it does not cover, the
// equator, near a pole, beside the date line.
const GeoPosition PLACES[] = {
    {39.9526, -75.1652}, {37.5665, 126.9780}, {64.1466, -21.9426}, {-33.8688, 151.2093},
    {0.0, 0.0},          {-89.9, 45.0},       {12.0, 179.999},
};

class TestAdsTest : public ::testing::Test {
protected:
    // m_service is built over *m_seeded.store, which works only because m_seeded is declared
    // before m_service and members are constructed in declaration order. The time function always
    // returns SEED_TIME + 60, sixty past the time given to TestAds::Seed.
    TestAdsTest() : m_service(*m_seeded.store, "http://127.0.0.1:8123", [] { return SEED_TIME + 60; })
    {
        // Seeding runs in the body, after m_service exists, and adds the test ads to the same
        // store the service reads.
        TestAds::Seed(*m_seeded.store, SEED_TIME);
    }

    // Builds a Checkin from the arguments and hands its target to the service. EXPECT rather than
    // ASSERT lets the test go on and report the body's checks even when the status is wrong.
    std::string CheckinAnswer(const GeoPosition& place, const std::string& keywords, const std::string& device,
                              const Credentials& credentials = TestAccount())
    {
        Checkin checkin;
        checkin.latitude = place.latitude;
        checkin.longitude = place.longitude;
        checkin.keywords = keywords;
        checkin.device = device;
        checkin.credentials = credentials;
        // The host passed is the same address the service was built with.
        const HttpAnswer answer = m_service.Handle(CheckinTarget(checkin), "127.0.0.1:8123");
        EXPECT_EQ(answer.status, 200u);
        return answer.body;
    }

    static Credentials TestAccount()
    {
        Credentials credentials;
        credentials.name = TestAds::CLIENT_NAME;
        credentials.password = TestAds::CLIENT_PASSWORD;
        return credentials;
    }

    SeededStore m_seeded;  // the sample catalog, and the test ads beside it
    AdService m_service;
};

// 7 places times 3 keyword sets gives 21 combinations. Each combination gets four check-ins from
// one device, and the fourth must wrap round to the text ad.
TEST_F(TestAdsTest, EveryPlaceAndKeywordGetsTheThreeTestAdsInTurn)
{
    int device = 0;
    for (const GeoPosition& place : PLACES) {
        for (const char* keywords : {"", "coffee", "no such word"}) {
            // A fresh id per combination (device-1 through device-21) makes the asserted order
            // start from the first ad every time.
            const std::string id = "device-" + std::to_string(++device);
            const std::string context =
                std::to_string(place.latitude) + "," + std::to_string(place.longitude) + " \"" + keywords + "\"";
            const std::string text = CheckinAnswer(place, keywords, id);
            const std::string image = CheckinAnswer(place, keywords, id);
            const std::string halvex = CheckinAnswer(place, keywords, id);
            ASSERT_EQ(ClientReader::AdType(text), "text") << context;
            ASSERT_EQ(ClientReader::AdType(image), "image") << context;
            ASSERT_EQ(ClientReader::AdType(halvex), "halvex") << context;
            // Each is plainly a test ad, as the library shows it.
            EXPECT_EQ(ClientReader::PlainField(text, "text").rfind("Test ad", 0), 0u) << context;
            EXPECT_EQ(ClientReader::PlainField(image, "alt"), "Test ad") << context;
            EXPECT_EQ(ClientReader::CdataField(halvex, "advertisername"), "Test ad") << context;
            EXPECT_EQ(ClientReader::AdType(CheckinAnswer(place, keywords, id)), "text") << "round again: " << context;
        }
    }
}

TEST_F(TestAdsTest, HalvexStoreStandsAFewHundredMetresFromTheCheckinWithEveryScreen)
{
    int device = 0;
    for (const GeoPosition& place : PLACES) {
        const std::string id = "store-" + std::to_string(++device);
        std::string answer;
        // Only the third answer is kept; the asserts below require it to be the halvex ad.
        for (int i = 0; i < 3; ++i) {
            answer = CheckinAnswer(place, "", id);
        }
        ASSERT_EQ(ClientReader::AdType(answer), "halvex");
        // The answer's coordinates are in millionths of a degree, so 39952600 becomes 39.9526.
        const GeoPosition store{std::stod(ClientReader::CdataField(answer, "latitude")) / 1e6,
                                std::stod(ClientReader::CdataField(answer, "longitude")) / 1e6};
        const std::string context = std::to_string(place.latitude) + "," + std::to_string(place.longitude);
        EXPECT_LE(std::abs(store.latitude), 90.0) << context;
        EXPECT_LE(std::abs(store.longitude), 180.0) << context;
        const double metres = place.DistanceTo(store);
        EXPECT_GT(metres, 200.0) << context;
        EXPECT_LT(metres, 450.0) << context;

        EXPECT_EQ(ClientReader::CdataField(answer, "couponcode"), "TEST-COUPON") << context;
        EXPECT_FALSE(ClientReader::ActionData(answer, "PHONECALL").empty()) << context;
        EXPECT_FALSE(ClientReader::ActionData(answer, "WEBURL").empty()) << context;
        EXPECT_FALSE(ClientReader::ActionData(answer, "WAPURL").empty()) << context;
        const ClientReader::Tree tree = ClientReader::ReadTree(answer);
        // Each action is looked for as a substring of the tree's actions text.
        for (const char* action : {"LANDINGPAGE", "STOREINFO", "MAP", "ROUTE", "COUPONCODE"}) {
            EXPECT_NE(tree.actions.find(action), std::string::npos) << action << " at " << context;
        }
    }
}

TEST_F(TestAdsTest, TheOtherAccountsKeepTheirOwnCampaigns)
{
    // The sample account far from its cities still gets its catch-all, never a test ad.
    Credentials demo;
    // A default Credentials is the demo account (demo / demo-secret).
    const std::string answer = CheckinAnswer(PLACES[2], "coffee", "demo-device", demo);
    EXPECT_EQ(ClientReader::CdataField(answer, "advertisername"), "Tavro Demo Rewards");
    // Wrong password: refused as for any account.
    Credentials wrong = TestAccount();
    wrong.password = "guess";
    // Handle is called directly because CheckinAnswer expects a 200. Only the credentials are set;
    // every other field keeps its default.
    Checkin checkin;
    checkin.credentials = wrong;
    EXPECT_EQ(m_service.Handle(CheckinTarget(checkin), "127.0.0.1:8123").status, 403u);
}

}}  // namespace adserver
