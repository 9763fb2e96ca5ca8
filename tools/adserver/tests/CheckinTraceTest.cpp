// Each check-in's answer traced: which campaign, and why; the same answers for the same
// check-ins on a new store; and a campaign file's own pictures in the answers.
#include "AdService.h"

#include "CampaignFile.h"
#include "CampaignMatcher.h"
#include "ClientReader.h"
#include "PngInfo.h"
#include "SampleCatalog.h"
#include "SeededStore.h"
#include "TestAds.h"
#include "TestRequests.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace adserver { namespace {

using namespace adserver_test;
using nlohmann::json;

const std::string CAMPAIGNS_DIR = ADSERVER_CAMPAIGNS_DIR;
// Near the example file's New York store, and the sample catalog's two cities.
const GeoPosition NEW_YORK{40.7340, -74.0040};
const GeoPosition PHILADELPHIA{39.9526, -75.1652};
const GeoPosition SEOUL{37.5665, 126.9780};

// A new store seeded from a campaign file (and the test ads), and the service on it.
class Server {
public:
    explicit Server(const std::string& campaignFile)
        : m_folder("checkin-trace"), m_store(m_folder.Path() + "/ads.sqlite"),
          m_service(m_store, "http://127.0.0.1:8123", [] { return SEED_TIME + 60; })
    {
        const CampaignFile file = CampaignFile::Read(campaignFile);
        if (!file.Valid()) {
            throw std::runtime_error(file.errors.front());
        }
        SampleCatalog::Seed(m_store, SampleSettings(), file.campaigns);
        TestAds::Seed(m_store, SEED_TIME);
        // As the simulator's own server: /stats without credentials lists every account's.
        m_service.SetOpenStats(true);
    }

    void CloseStats() { m_service.SetOpenStats(false); }

    std::string Checkin(const GeoPosition& where, const std::string& keywords, const std::string& device,
                        const Credentials& credentials = {})
    {
        adserver_test::Checkin checkin;
        checkin.latitude = where.latitude;
        checkin.longitude = where.longitude;
        checkin.keywords = keywords;
        checkin.device = device;
        checkin.credentials = credentials;
        return m_service.Handle(CheckinTarget(checkin), "127.0.0.1:8123").body;
    }

    json Stats(const std::string& target = "/stats")
    {
        return json::parse(m_service.Handle(target, "127.0.0.1:8123").Body());
    }

    HttpAnswer Get(const std::string& target) { return m_service.Handle(target, "127.0.0.1:8123"); }

private:
    TemporaryFolder m_folder;
    AdStore m_store;
    AdService m_service;
};

TEST(CheckinTraceTest, StatsTellWhichCampaignAnsweredEachCheckinAndWhy)
{
    Server server(CAMPAIGNS_DIR + "/example.json");
    server.Checkin(NEW_YORK, "Bagel", "d1");
    server.Checkin(NEW_YORK, "bagel", "d1");
    server.Checkin(SEOUL, "bagel", "d1");
    server.Checkin(SEOUL, "bagel", "d2", Credentials{TestAds::CLIENT_NAME, TestAds::CLIENT_PASSWORD});

    const json stats = server.Stats();
    ASSERT_EQ(stats.at("checkins").size(), 4u) << stats;
    EXPECT_EQ(stats.at("checkinCount"), 4);
    struct Expected {
        const char* campaignId;
        const char* kind;
        const char* reason;
        int matching;
        const char* account;
    };
    const Expected expected[] = {
        // 214 m from (40.7359, -74.0036); the ferry's area takes any keyword.
        {"hudson-bagels", "halvex", "keyword \"bagel\", 214 m from the centre of its area (radius 5000 m)", 2, "demo"},
        {"hudson-ferry", "image", "any keyword, 2363 m from the centre of its area (radius 15000 m)", 2, "demo"},
        {"", "", "no active campaign of the account covers this position for these keywords", 0, "demo"},
        {"test-text", "text", "test ad", 3, "test"},
    };
    for (std::size_t i = 0; i < 4; ++i) {
        const json& traced = stats["checkins"][i];
        EXPECT_EQ(traced.at("campaignId"), expected[i].campaignId) << i;
        EXPECT_EQ(traced.at("kind"), expected[i].kind) << i;
        EXPECT_EQ(traced.at("reason"), expected[i].reason) << i;
        EXPECT_EQ(traced.at("matching"), expected[i].matching) << i;
        EXPECT_EQ(traced.at("account"), expected[i].account) << i;
        EXPECT_EQ(traced.at("receivedAt"), "2023-11-14T22:14:20Z") << i;
    }
    EXPECT_EQ(stats["checkins"][0].at("keywords"), "Bagel");
    EXPECT_DOUBLE_EQ(stats["checkins"][0].at("lat").get<double>(), NEW_YORK.latitude);
    EXPECT_DOUBLE_EQ(stats["checkins"][0].at("lon").get<double>(), NEW_YORK.longitude);
    EXPECT_EQ(stats["checkins"][3].at("device"), "d2");
}

// Check-ins show devices and positions: only to their own account, or to the developer tools
// of a server started for them; and what they record of the request's keywords stays small.
TEST(CheckinTraceTest, StatsShowCheckinsOnlyToTheirAccountAndKeepKeywordsSmall)
{
    Server server(CAMPAIGNS_DIR + "/example.json");
    server.Checkin(NEW_YORK, "bagel", "demo-phone");
    server.Checkin(SEOUL, std::string(5000, 'k') + "\x1b[2J", "test-phone",
                   Credentials{TestAds::CLIENT_NAME, TestAds::CLIENT_PASSWORD});

    const json demo = server.Stats("/stats?clientName=demo&clientPassword=demo-secret");
    ASSERT_EQ(demo.at("checkins").size(), 1u) << demo;
    EXPECT_EQ(demo["checkins"][0].at("device"), "demo-phone");
    EXPECT_EQ(demo.at("checkinCount"), 1);

    const json test = server.Stats("/stats?clientName=test&clientPassword=test-secret");
    ASSERT_EQ(test.at("checkins").size(), 1u) << test;
    EXPECT_EQ(test["checkins"][0].at("keywords").get<std::string>(),
              std::string(AdService::MAX_RECORDED_KEYWORD_BYTES, 'k'));

    server.CloseStats();
    const json closed = server.Stats();
    EXPECT_TRUE(closed.at("checkins").empty()) << closed;
    EXPECT_EQ(closed.at("checkinCount"), 2);
    EXPECT_EQ(server.Stats("/stats?limit=1&clientName=demo&clientPassword=demo-secret").at("checkins").size(), 1u);
}

TEST(CheckinTraceTest, AKeywordTextThatIsNotPrintableIsRecordedEscaped)
{
    Server server(CAMPAIGNS_DIR + "/example.json");
    server.Checkin(NEW_YORK, "bagel\x1b[2J\xff", "d1");
    EXPECT_EQ(server.Stats().at("checkins")[0].at("keywords"), "bagel\\x1B[2J\\xFF");
}

TEST(CheckinTraceTest, ReasonsNameTheKeywordAndTheDistanceOrAnywhere)
{
    Campaign area;
    area.keywords = "coffee,cafe";
    area.centre = PHILADELPHIA;
    area.radiusMetres = 20000.0;
    Campaign anywhere;
    anywhere.anywhere = true;
    const GeoPosition kmNorth = PHILADELPHIA.Moved(1000.0, 0.0);
    const struct {
        const Campaign* campaign;
        GeoPosition where;
        const char* keywords;
        const char* reason;
    } cases[] = {
        {&area, PHILADELPHIA, "cafe", "keyword \"cafe\", 0 m from the centre of its area (radius 20000 m)"},
        {&area, kmNorth, "tea, COFFEE cafe", "keyword \"coffee\", 1000 m from the centre of its area (radius 20000 m)"},
        {&anywhere, SEOUL, "", "any keyword, anywhere"},
        {&anywhere, SEOUL, "books", "any keyword, anywhere"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CampaignMatcher::Reason(*c.campaign, c.where, c.keywords), c.reason) << c.keywords;
    }
}

// The same check-ins give the same answers on every new store: nothing but the store's
// state (the device's place in its turn) decides.
TEST(CheckinTraceTest, ANewStoreAnswersTheSameCheckinsWithTheSameCampaigns)
{
    const auto run = [] {
        Server server(SeededStore::SampleCampaignsPath());
        for (int round = 0; round < 4; ++round) {
            server.Checkin(PHILADELPHIA, "coffee lunch bike", "a");
            server.Checkin(SEOUL, "coffee books food", "b");
        }
        const json stats = server.Stats();
        std::vector<std::string> ids;
        for (const json& traced : stats.at("checkins")) {
            ids.push_back(traced.at("campaignId").get<std::string>());
        }
        return ids;
    };
    const std::vector<std::string> first = run();
    EXPECT_EQ(first, run());
    // Device a goes round 1, 2, 3, 7 in Philadelphia; device b round 4, 6, 7 in Seoul.
    EXPECT_EQ(first, (std::vector<std::string>{"1", "4", "2", "6", "3", "7", "7", "4"}));
}

TEST(CheckinTraceTest, TheLogKeepsTheLatestCheckinsAndCountsThemAll)
{
    TemporaryFolder folder("checkin-log");
    AdStore store(folder.Path() + "/ads.sqlite");
    CheckinLog log(store.Database(), 3);
    for (int i = 1; i <= 5; ++i) {
        CheckinRecord record;
        record.device = "d" + std::to_string(i);
        log.Add(record);
    }
    const std::vector<CheckinRecord> latest = log.Latest(10);
    ASSERT_EQ(latest.size(), 3u);
    EXPECT_EQ(latest.front().device, "d3");
    EXPECT_EQ(latest.back().device, "d5");
    EXPECT_EQ(log.Latest(2).front().device, "d4");
    EXPECT_EQ(log.Count(), 5);
    // Counted on in a reopened file.
    CheckinLog reopened(store.Database(), 3);
    reopened.Add(CheckinRecord());
    EXPECT_EQ(reopened.Count(), 6);
}

// The example's own pictures, fitted to the sizes the device asks for; the coupon it does not
// bring is drawn.
TEST(CheckinTraceTest, ACampaignsOwnPicturesAreFittedToTheSizesAsked)
{
    Server server(CAMPAIGNS_DIR + "/example.json");
    const std::string ad = server.Checkin(NEW_YORK, "bagel", "d1");
    const ClientReader::Tree tree = ClientReader::ReadTree(ad);
    ASSERT_TRUE(tree.hasMessage) << ad;
    const PngInfo banner = DecodePng(ClientReader::Base64Decode(tree.imageText[1]));
    const PngInfo landing = DecodePng(ClientReader::Base64Decode(tree.imageText[2]));
    ASSERT_TRUE(banner.decoded && landing.decoded);
    EXPECT_EQ(banner.width, 300);
    EXPECT_EQ(banner.height, 50);
    EXPECT_EQ(landing.width, 216);
    EXPECT_EQ(landing.height, 216);
    // The banner file's green ground (#1B5E20) and the landing JPEG's cream (#FFF8E1).
    const auto near = [](std::uint32_t pixel, std::uint32_t rgb) {
        for (int shift : {0, 8, 16}) {
            const int a = static_cast<int>((pixel >> shift) & 0xFF);
            const int b = static_cast<int>((rgb >> shift) & 0xFF);
            if (a - b > 6 || b - a > 6) {
                return false;
            }
        }
        return true;
    };
    EXPECT_TRUE(near(banner.Pixel(3, 3), 0x1B5E20)) << std::hex << banner.Pixel(3, 3);
    EXPECT_TRUE(near(landing.Pixel(3, 3), 0xFFF8E1)) << std::hex << landing.Pixel(3, 3);
    // The ferry's image ad points at its own banner, served by the same server.
    const std::string image = server.Checkin(NEW_YORK, "bagel", "d1");
    ASSERT_EQ(ClientReader::AdType(image), "image") << image;
    const std::string url = ClientReader::PlainField(image, "url");
    const HttpAnswer picture = server.Get(url.substr(url.find("/images/")));
    ASSERT_EQ(picture.status, 200u);
    const PngInfo ferry = DecodePng(picture.body);
    ASSERT_TRUE(ferry.decoded);
    EXPECT_TRUE(near(ferry.Pixel(3, 3), 0x0D47A1)) << std::hex << ferry.Pixel(3, 3);
}

}}  // namespace adserver
