/*
 * Exercises AdService end to end against a SeededStore. Each test builds a request target with the
 * TestRequests helpers and passes it to Handle with a Host header. It then reads the answer back
 * with ClientReader, the way a client would. The fixture's service reads its clock from a lambda
 * that returns m_now, so a test moves time by assigning m_now. The position in each device's ad
 * rotation is kept in the store and carries over between requests, so tests that need the first ad
 * of a rotation give each check-in a device name of its own.
 */
#include "AdService.h"

#include "ClientReader.h"
#include "PngInfo.h"
#include "SeededStore.h"
#include "TestRequests.h"

#include <gtest/gtest.h>

namespace adserver { namespace {

using namespace adserver_test;

constexpr double PHL_LAT = 39.9526;
constexpr double PHL_LON = -75.1652;
constexpr double SEL_LAT = 37.5665;
constexpr double SEL_LON = 126.9780;
const char* const SERVER = "http://127.0.0.1:8123";

class AdServiceTest : public ::testing::Test {
protected:
    // The lambda captures this, so Handle sees every later assignment to m_now. m_seeded and m_now
    // are declared before m_service, so both are initialised by the time the service is built from
    // them.
    AdServiceTest() : m_service(*m_seeded.store, SERVER, [this] { return m_now; }) {}

    // The default Host header is SERVER's own host and port, so addresses the service builds from
    // it begin with SERVER.
    HttpAnswer Get(const std::string& target, const std::string& host = "127.0.0.1:8123")
    {
        HttpAnswer answer = m_service.Handle(target, host);
        // Tests read answer.body throughout, so this stores Body()'s result there before
        // returning.
        answer.body = answer.Body();
        return answer;
    }

    std::string CheckinAnswer(const Checkin& checkin)
    {
        // Every check-in sent through this helper is expected to be answered with 200. A failure
        // is reported, but the body is still returned so the caller's checks run.
        const HttpAnswer answer = Get(CheckinTarget(checkin));
        EXPECT_EQ(answer.status, 200u);
        return answer.body;
    }

    // The advertiser shown, read as the client reads each kind of ad.
    static std::string Advertiser(const std::string& answer)
    {
        // Each ad type carries the name in a different field: the text for text ads, alt for image
        // ads, and advertisername inside CDATA for halvex ads. Any other type, or none at all,
        // returns the type itself or "none", so a mismatch shows up readably in the failure
        // message.
        const std::optional<std::string> type = ClientReader::AdType(answer);
        if (type == "text") {
            return ClientReader::PlainField(answer, "text");
        }
        if (type == "image") {
            return ClientReader::PlainField(answer, "alt");
        }
        if (type == "halvex") {
            return ClientReader::CdataField(answer, "advertisername");
        }
        return type.value_or("none");
    }

    // The tests re-take *m_seeded.store after Reopen rather than keep an older reference to the
    // store.
    SeededStore m_seeded;
    // Sixty seconds past the seed time, so seeded campaigns that end later are still running.
    // Tests move it forward to make a campaign end.
    std::time_t m_now = SEED_TIME + 60;
    AdService m_service;
};

TEST_F(AdServiceTest, ConfigurationCarriesTheAccountsInterval)
{
    const HttpAnswer answer = Get(ConfigTarget());
    EXPECT_EQ(answer.status, 200u);
    EXPECT_EQ(answer.contentType, "text/xml; charset=utf-8");
    EXPECT_FALSE(ClientReader::AdType(answer.body).has_value());
    EXPECT_EQ(ClientReader::ConfigInterval(answer.body), "30");
}

TEST_F(AdServiceTest, CheckinAnswersTheAdOfThePlaceAndKeyword)
{
    struct Case {
        double lat;
        double lon;
        const char* keywords;
        const char* type;
        const char* advertiser;
    };
    // The first six rows pair a Philadelphia or Seoul place and keyword with a local campaign of
    // each ad kind. The last two rows, far from both cities or with no keywords at all, fall
    // through to the halvex campaign that is served anywhere. The second row's 0.05 degree offset,
    // about 5.5 km north-south, must still land inside that campaign's area.
    const Case cases[] = {
        {PHL_LAT, PHL_LON, "lunch", "text", "Reading Terminal Deli: fresh pretzels two blocks away"},
        {PHL_LAT + 0.05, PHL_LON - 0.05, "Bike", "image", "Liberty Bikes"},
        {PHL_LAT, PHL_LON, "coffee", "halvex", "Schuylkill Coffee Roasters"},
        {SEL_LAT, SEL_LON, "noodles", "text", "Hand-pulled noodles in Myeongdong"},
        {SEL_LAT, SEL_LON, "boat tour", "image", "Han River Cruises"},
        {SEL_LAT, SEL_LON, "books", "halvex", "Gwanghwamun Books"},
        {-33.8688, 151.2093, "coffee", "halvex", "Tavro Demo Rewards"},
        {0.0, 0.0, "", "halvex", "Tavro Demo Rewards"},
    };
    // The counter gives each case its own device, so earlier cases never advance the rotation seen
    // by later ones.
    int device = 0;
    for (const Case& c : cases) {
        Checkin checkin;
        checkin.keywords = c.keywords;
        checkin.latitude = c.lat;
        checkin.longitude = c.lon;
        checkin.device = "fresh-" + std::to_string(++device);  // first in its rotation
        const std::string answer = CheckinAnswer(checkin);
        EXPECT_EQ(ClientReader::AdType(answer), c.type) << c.keywords;
        EXPECT_EQ(Advertiser(answer), c.advertiser) << c.keywords;
    }
}

// The answer holds a store's position in whole millionths of a degree; read back, it is the
// sample store's place on Earth.
TEST_F(AdServiceTest, StorePositionIsServedInMillionthsOfADegree)
{
    const struct {
        double latitude;
        double longitude;
        const char* keywords;
        double storeLatitude;
        double storeLongitude;
    } cases[] = {
        {PHL_LAT, PHL_LON, "coffee", 39.9515, -75.1605},
        {SEL_LAT, SEL_LON, "books", 37.5700, 126.9768},
    };
    for (const auto& c : cases) {
        Checkin checkin;
        checkin.latitude = c.latitude;
        checkin.longitude = c.longitude;
        checkin.keywords = c.keywords;
        const std::string answer = CheckinAnswer(checkin);
        ASSERT_EQ(ClientReader::AdType(answer), "halvex") << c.keywords;
        const std::string latitude = ClientReader::CdataField(answer, "latitude");
        const std::string longitude = ClientReader::CdataField(answer, "longitude");
        // No decimal point is allowed: the field must hold an integer count of millionths of a
        // degree.
        EXPECT_EQ(latitude.find('.'), std::string::npos) << latitude;
        EXPECT_EQ(longitude.find('.'), std::string::npos) << longitude;
        // Dividing by 1e6 turns the integer back into degrees. For example, 39951500 / 1e6 =
        // 39.9515, which must lie within 1e-9 of the expected value.
        EXPECT_NEAR(std::stod(latitude) / 1e6, c.storeLatitude, 1e-9) << latitude;
        EXPECT_NEAR(std::stod(longitude) / 1e6, c.storeLongitude, 1e-9) << longitude;
    }
}

TEST_F(AdServiceTest, TextAndImageAdsCarryTheirClickAddress)
{
    Checkin checkin;
    checkin.latitude = PHL_LAT;
    checkin.longitude = PHL_LON;
    // The two keywords select the text and the image campaign in turn. Each answer's clickurl must
    // be that campaign's own address.
    checkin.keywords = "deli";
    EXPECT_EQ(ClientReader::PlainField(CheckinAnswer(checkin), "clickurl"), "http://deli.example.com/philadelphia");
    checkin.keywords = "cycling";
    EXPECT_EQ(ClientReader::PlainField(CheckinAnswer(checkin), "clickurl"), "http://bikes.example.com/philadelphia");
}

TEST_F(AdServiceTest, NoMatchingCampaignGivesAnErrorAd)
{
    // A new account with a single campaign means no sample campaign can be served to it. Only a
    // check-in within 1000 m of the centre, with keyword coffee, before endsAt can match.
    Account solo;
    solo.clientName = "solo";
    solo.clientPassword = "pw";
    Campaign local;
    local.accountId = m_seeded.store->AddAccount(solo);
    local.advertiserName = "Local";
    local.adText = "Only in Philadelphia";
    local.endsAt = SEED_TIME + 3600;
    local.centre = GeoPosition{PHL_LAT, PHL_LON};
    local.radiusMetres = 1000;
    local.keywords = "coffee";
    m_seeded.store->AddCampaign(local);

    Checkin checkin;
    checkin.credentials = Credentials{"solo", "pw"};
    checkin.keywords = "coffee";
    checkin.latitude = SEL_LAT;
    checkin.longitude = SEL_LON;
    // Seoul is far outside the 1000 m radius, so nothing matches and the answer is an error ad.
    EXPECT_EQ(ClientReader::AdType(CheckinAnswer(checkin)), "error");
    checkin.latitude = PHL_LAT;
    checkin.longitude = PHL_LON;
    checkin.keywords = "tea";
    // The right place with the wrong keyword also matches nothing.
    EXPECT_EQ(ClientReader::AdType(CheckinAnswer(checkin)), "error");
    checkin.keywords = "coffee";
    EXPECT_EQ(ClientReader::AdType(CheckinAnswer(checkin)), "text");
    // Once the campaign has ended nothing is served.
    m_now = SEED_TIME + 3600;
    EXPECT_EQ(ClientReader::AdType(CheckinAnswer(checkin)), "error");
}

TEST_F(AdServiceTest, RotationCyclesPerDeviceAndSurvivesARestart)
{
    Checkin checkin;
    checkin.latitude = PHL_LAT;
    checkin.longitude = PHL_LON;
    checkin.keywords = "coffee lunch";  // deli (1), coffee roasters (3), anywhere (7)
    checkin.device = "A";
    const std::string deli = "Reading Terminal Deli: fresh pretzels two blocks away";
    // Device A steps through the three matching campaigns in id order. On the fourth request it
    // wraps back to the first.
    EXPECT_EQ(Advertiser(CheckinAnswer(checkin)), deli);
    EXPECT_EQ(Advertiser(CheckinAnswer(checkin)), "Schuylkill Coffee Roasters");
    EXPECT_EQ(Advertiser(CheckinAnswer(checkin)), "Tavro Demo Rewards");
    EXPECT_EQ(Advertiser(CheckinAnswer(checkin)), deli);

    checkin.device = "B";
    // Device B starts its own rotation at the first campaign, unaffected by A's four requests.
    EXPECT_EQ(Advertiser(CheckinAnswer(checkin)), deli);

    // The rotation lives in the database: a new server on the same file goes on.
    m_seeded.Reopen();
    // A service built on the reopened store continues A where it left off. After the wrap to the
    // first campaign, A's next ad is the second one.
    AdService restarted(*m_seeded.store, SERVER, [this] { return m_now; });
    checkin.device = "A";
    // Here Handle's body is read directly, and the Host header is empty.
    EXPECT_EQ(Advertiser(restarted.Handle(CheckinTarget(checkin), "").body), "Schuylkill Coffee Roasters");
}

TEST_F(AdServiceTest, BadCredentialsAreRefusedForEveryRequest)
{
    // A wrong password, an unknown name and an empty password: each must be refused on all three
    // kinds of request.
    const Credentials wrong[] = {{"demo", "wrong"}, {"nobody", "demo-secret"}, {"demo", ""}};
    for (const Credentials& credentials : wrong) {
        const HttpAnswer config = Get(ConfigTarget(credentials));
        EXPECT_EQ(config.status, 403u);
        EXPECT_EQ(ClientReader::AdType(config.body), "error");
        // A refused configuration answer carries no interval.
        EXPECT_FALSE(ClientReader::ConfigInterval(config.body).has_value());

        Checkin checkin;
        checkin.credentials = credentials;
        checkin.latitude = PHL_LAT;
        checkin.longitude = PHL_LON;
        const HttpAnswer ad = Get(CheckinTarget(checkin));
        EXPECT_EQ(ad.status, 403u);
        EXPECT_EQ(ClientReader::AdType(ad.body), "error");

        ActionReport report;
        report.credentials = credentials;
        const HttpAnswer action = Get(ActionTarget(report));
        EXPECT_EQ(action.status, 403u);
        // A refused action answer carries an empty enduserid.
        EXPECT_EQ(ClientReader::CdataField(action.body, "enduserid"), "");
    }
    // None of the refused action reports may have been stored.
    EXPECT_EQ(m_seeded.store->ReportCount(), 0);
}

TEST_F(AdServiceTest, HalvexPicturesAreBase64PngsOfTheAskedSizes)
{
    struct Case {
        bool highResolution;
        PictureSize sizes[5];  // by type 1..4
    };
    // Index 0 is left empty so that sizes[type] lines up with types 1 to 4. The high-resolution
    // row expects the larger picture of each type.
    const Case cases[] = {
        {true, {{}, {300, 50}, {216, 216}, {216, 216}, {24, 24}}},
        {false, {{}, {216, 36}, {120, 120}, {120, 120}, {20, 20}}},
    };
    for (const Case& c : cases) {
        Checkin checkin;
        checkin.latitude = SEL_LAT;
        checkin.longitude = SEL_LON;
        checkin.keywords = "books";
        checkin.highResolution = c.highResolution;
        // Separate devices keep the two cases from sharing one rotation.
        checkin.device = c.highResolution ? "high" : "low";
        const std::string answer = CheckinAnswer(checkin);
        ASSERT_EQ(ClientReader::AdType(answer), "halvex");
        const ClientReader::Tree tree = ClientReader::ReadTree(answer);
        ASSERT_TRUE(tree.hasMessage);
        for (int type = 1; type <= 4; ++type) {
            // imageText[type] holds base64 text. Decoded, it must start with the PNG signature and
            // decode to the size expected for this resolution.
            const std::string png = ClientReader::Base64Decode(tree.imageText[type]);
            ASSERT_TRUE(HasPngSignature(png)) << "type " << type;
            const PngInfo info = DecodePng(png);
            ASSERT_TRUE(info.decoded) << "type " << type;
            EXPECT_EQ(info.width, c.sizes[type].width) << "type " << type;
            EXPECT_EQ(info.height, c.sizes[type].height) << "type " << type;
        }
        EXPECT_EQ(ClientReader::CdataField(answer, "couponcode"), "SEOUL-BOOK10");
        EXPECT_EQ(ClientReader::ActionData(answer, "WAPURL"), "http://m.books.example.kr/gwanghwamun");
        // The actions text must include the coupon-code action.
        EXPECT_NE(tree.actions.find("COUPONCODE , "), std::string::npos);
        // The campaign file's "expires", in the answer's own layout.
        EXPECT_EQ(ClientReader::CdataField(answer, "expirydate"), "2099.12.31.23.59.59");
    }
}

TEST_F(AdServiceTest, PicturesByAddressAreServedBySameServer)
{
    Checkin checkin;
    checkin.keywords = "anything";
    // This asks for pictures as addresses rather than as inline base64.
    checkin.imageType = "url";
    const std::string answer = CheckinAnswer(checkin);
    ASSERT_EQ(Advertiser(answer), "Tavro Demo Rewards");
    const ClientReader::Tree tree = ClientReader::ReadTree(answer);
    EXPECT_EQ(tree.imageText[3], "");  // this campaign has no coupon
    for (int type : {1, 2, 4}) {
        const std::string& url = tree.imageText[type];
        // rfind with start position 0 only tests for a prefix: every address must point under this
        // server's images path.
        ASSERT_EQ(url.rfind("http://127.0.0.1:8123/images/", 0), 0u) << url;
        // The server part is cut off and the remaining path goes straight back to Handle, which
        // must answer with a PNG.
        const HttpAnswer picture = Get(url.substr(std::string("http://127.0.0.1:8123").size()));
        EXPECT_EQ(picture.status, 200u);
        EXPECT_EQ(picture.contentType, "image/png");
        EXPECT_TRUE(DecodePng(picture.body).decoded);
    }
}

TEST_F(AdServiceTest, ImageAdPointsAtItsBannerOnThisServer)
{
    struct Case {
        bool highResolution;
        const char* host;
        const char* base;
        int width;
        int height;
    };
    // The Host header decides the start of the banner address. A usable host is echoed back, while
    // an empty or malformed one falls back to SERVER. The width and height follow the resolution
    // asked for.
    const Case cases[] = {
        {true, "localhost:9000", "http://localhost:9000", 300, 50},
        {false, "127.0.0.1:8123", "http://127.0.0.1:8123", 216, 36},
        {true, "", SERVER, 300, 50},
        {true, "evil\"><x>:1", SERVER, 300, 50},  // an unusable Host header is not echoed
    };
    for (const Case& c : cases) {
        Checkin checkin;
        checkin.latitude = PHL_LAT;
        checkin.longitude = PHL_LON;
        checkin.keywords = "bike";
        checkin.highResolution = c.highResolution;
        checkin.device = std::string("image-") + c.host;  // first in its rotation
        const HttpAnswer answer = Get(CheckinTarget(checkin), c.host);
        ASSERT_EQ(ClientReader::AdType(answer.body), "image");
        const std::string url = ClientReader::PlainField(answer.body, "url");
        ASSERT_EQ(url.rfind(std::string(c.base) + "/images/", 0), 0u) << url;
        EXPECT_EQ(ClientReader::PlainField(answer.body, "width"), std::to_string(c.width));
        EXPECT_EQ(ClientReader::PlainField(answer.body, "height"), std::to_string(c.height));
        // Fetching the banner's path from the same service must give a PNG of exactly the
        // advertised width and height.
        const PngInfo info = DecodePng(Get(url.substr(std::string(c.base).size())).body);
        ASSERT_TRUE(info.decoded) << url;
        EXPECT_EQ(info.width, c.width);
        EXPECT_EQ(info.height, c.height);
    }
}

TEST_F(AdServiceTest, ReportsAreRecordedWithDecodedValues)
{
    ActionReport action;
    // & and = would split a query string, so this partner value comes back whole only if the
    // server undoes the target's encoding.
    action.partner = "Acme & Sons=1";
    action.actionType = "WEBURL";
    action.latitude = "39.950000";
    action.device = "dev one";
    const HttpAnswer first = Get(ActionTarget(action));
    EXPECT_EQ(first.status, 200u);
    // The first report gives the device an enduserid. Below, the same device must get the same id
    // again and another device a different, non-empty one.
    const std::string id = ClientReader::CdataField(first.body, "enduserid");
    EXPECT_FALSE(id.empty());

    ActionReport impression;
    impression.impression = true;
    impression.campaignId = "7";
    impression.device = "dev one";
    EXPECT_EQ(ClientReader::CdataField(Get(ActionTarget(impression)).body, "enduserid"), id);
    impression.device = "dev two";
    const std::string other = ClientReader::CdataField(Get(ActionTarget(impression)).body, "enduserid");
    EXPECT_FALSE(other.empty());
    EXPECT_NE(other, id);

    // Three reports were sent. Index 0 is the action sent first, and index 1 is the first
    // impression.
    const std::vector<Report> reports = m_seeded.store->Reports(10);
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports[0].kind, "action");
    EXPECT_EQ(reports[0].actionType, "WEBURL");
    // campaignId, storeFrontId, timeStamp and the request position were not set on the report.
    // They come from ActionTarget's defaults and the stored campaign, while latitude keeps the
    // exact text that was sent.
    EXPECT_EQ(reports[0].campaignId, "3");
    EXPECT_EQ(reports[0].storeFrontId, "sf-phl-01");
    EXPECT_EQ(reports[0].timeStamp, "2011.04.03.17.08.52");
    EXPECT_EQ(reports[0].device, "dev one");
    EXPECT_EQ(reports[0].partner, "Acme & Sons=1");
    EXPECT_EQ(reports[0].actionCount, 1);
    EXPECT_EQ(reports[0].latitude, "39.950000");
    EXPECT_EQ(reports[0].longitude, "-75.16");
    EXPECT_EQ(reports[0].requestLatitude, "39.952600");
    EXPECT_EQ(reports[0].requestLongitude, "-75.165200");
    // receivedAt comes from the service's clock, not from the client's timeStamp.
    EXPECT_EQ(reports[0].receivedAt, "2023-11-14T22:14:20Z");
    EXPECT_EQ(reports[1].kind, "impression");
    EXPECT_EQ(reports[1].actionType, "IMPRESSION");
    EXPECT_EQ(reports[1].storeFrontId, "");

    // This single config request makes the counters read config 1, checkin 0 and actions 3 below.
    Get(ConfigTarget());
    // Stats need the account's credentials in the query. The JSON answer holds the stored reports
    // and a count of requests per kind.
    const HttpAnswer stats = Get("/stats?clientName=demo&clientPassword=demo-secret");
    EXPECT_EQ(stats.status, 200u);
    EXPECT_EQ(stats.contentType, "application/json");
    EXPECT_NE(stats.body.find("\"partner\":\"Acme & Sons=1\""), std::string::npos) << stats.body;
    EXPECT_NE(stats.body.find("\"device\":\"dev one\""), std::string::npos);
    EXPECT_NE(stats.body.find("\"kind\":\"impression\""), std::string::npos);
    EXPECT_NE(stats.body.find("\"requests\":{\"config\":1,\"checkin\":0,\"actions\":3}"), std::string::npos)
        << stats.body;
}

TEST_F(AdServiceTest, HostileRequestsGetClientErrorsAndChangeNothing)
{
    Checkin good;
    good.latitude = PHL_LAT;
    good.longitude = PHL_LON;
    const std::string checkin = CheckinTarget(good);
    const std::string action = ActionTarget(ActionReport{});
    // replace assumes from occurs in text. Each case swaps one part of a valid target, so every
    // other parameter stays good.
    auto replace = [](std::string text, const std::string& from, const std::string& to) {
        return text.replace(text.find(from), from.size(), to);
    };
    struct Case {
        std::string target;
        unsigned status;
    };
    // Each row breaks exactly one thing. The 400 rows are a bad percent escape, an unreadable,
    // out-of-range or one-number geoLocation, a missing required parameter, an unknown a= value, a
    // bad type or count, or an empty or bare query. Paths outside the API, a path with .., and
    // image names for no such picture give 404.
    const Case cases[] = {
        {replace(checkin, "keywords=", "keywords=%zz"), 400},
        {replace(checkin, "keywords=", "keywords=100%"), 400},
        {replace(checkin, "geoLocation=39.952600,-75.165200", "geoLocation=north,west"), 400},
        {replace(checkin, "geoLocation=39.952600,-75.165200", "geoLocation=95.0,10.0"), 400},
        {replace(checkin, "geoLocation=39.952600,-75.165200", "geoLocation=39.95"), 400},
        {replace(checkin, "&geoLocation=39.952600,-75.165200", ""), 400},
        {replace(checkin, "&deviceSerialNum=device-1", ""), 400},
        {replace(checkin, "&clientPassword=demo-secret", ""), 400},
        {replace(checkin, "a=endusercheckin", "a=enduserregistration"), 400},
        {replace(checkin, "a=endusercheckin", "a="), 400},
        {replace(action, "typ=PHONECALL", "typ=DANCE"), 400},
        {replace(action, "actioncount=1", "actioncount=-1"), 400},
        {replace(action, "actioncount=1", "actioncount=99999999999"), 400},
        {replace(action, "&cid=3", ""), 400},
        {"/rest/ad/xml", 400},
        {"/rest/ad/xml?", 400},
        {"/rest/ad/xml?" + std::string(10000, '&'), 400},
        {"/rest/ad/xml/", 404},
        {"/", 403},  // the server's page, to clients on this machine only (none is said to be here)
        {"/index.html", 404},
        {"/images/../stats.png", 404},
        {"/images/c1-banner-300x50.png", 404},  // a text campaign has no pictures
        {"/images/c3-banner-999x999.png", 404},
        {"/images/.png", 404},
    };
    for (const Case& c : cases) {
        const HttpAnswer answer = Get(c.target);
        EXPECT_EQ(answer.status, c.status) << c.target.substr(0, 200);
        // Check-in and query errors come back as error ads, while action errors come back as an
        // empty enduserid.
        if (c.status == 400 && c.target.find("enduseractions") == std::string::npos) {
            EXPECT_EQ(ClientReader::AdType(answer.body), "error") << c.target.substr(0, 200);
        }
        if (c.status == 400 && c.target.find("enduseractions") != std::string::npos) {
            EXPECT_EQ(ClientReader::CdataField(answer.body, "enduserid"), "") << c.target;
        }
    }
    // No refused request may leave a report behind, and the account's configuration must be
    // unchanged afterwards.
    EXPECT_EQ(m_seeded.store->ReportCount(), 0);
    EXPECT_EQ(ClientReader::ConfigInterval(Get(ConfigTarget()).body), "30");
}

}}  // namespace adserver
