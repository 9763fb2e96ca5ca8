/*
 * Tests CampaignFile::Read on JSON campaign files written into a temporary folder, and tests
 * CampaignFile::ParseTime on its own. The fixture lays out an ads folder that holds a real banner
 * and a text file named like a picture, with a copy of the banner just outside the folder.
 * ReadCampaigns wraps a list of campaigns in a {"campaigns": [...]} document, writes it and reads
 * it back. ValidHalvex gives a campaign that passes every check; each failing case spoils one
 * field of it and checks how the first error begins. The last tests read the shipped sample
 * catalog and example file, and compare the README's copy of the example with the file.
 */
#include "CampaignFile.h"

#include "SeededStore.h"
#include "TemporaryFolder.h"
#include "TextFiles.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>

namespace adserver { namespace {

using nlohmann::json;
using adserver_test::ReadText;
using adserver_test::WriteText;

// The folder of shipped campaign files and their pictures, given to the build as the macro
// ADSERVER_CAMPAIGNS_DIR.
const std::string CAMPAIGNS_DIR = ADSERVER_CAMPAIGNS_DIR;

// A Halvex campaign with every field right, for the cases below to spoil one at a time.
json ValidHalvex(const std::string& id)
{
    // It has no storeFrontId and names only a banner picture, so Read makes the store front id
    // from the id and leaves the landing, coupon and icon files empty.
    return json{
        {"id", id},
        {"type", "halvex"},
        {"advertiser", "Harbour Fish"},
        {"keywords", {"fish", "lunch"}},
        {"area", {{"latitude", -33.8688}, {"longitude", 151.2093}, {"radius_m", 4000}}},
        {"expires", "2099-12-31T23:59:59"},
        {"intro", "Fish and chips on the quay"},
        {"message", "Show the coupon for a free drink."},
        {"coupon", "QUAY-DRINK"},
        {"store",
         {{"name", "Harbour Fish Circular Quay"},
          {"address", "7 Circular Quay W"},
          {"city", "Sydney"},
          {"state", "NSW"},
          {"zip", "2000"},
          {"country", "AU"},
          {"phone", "+61 2 5550 0123"},
          {"latitude", -33.8587},
          {"longitude", 151.2093}}},
        {"web_url", "http://fish.example.au/"},
        {"actions", {"LANDINGPAGE", "PHONECALL", "MAP", "ROUTE", "COUPONCODE"}},
        {"pictures", {{"banner", "pictures/banner.png"}}},
    };
}

// Each test gets its own temporary folder; m_path lies in ads/, so picture paths in the file
// resolve from there.
class CampaignFileTest : public ::testing::Test {
protected:
    // m_folder must stay declared before m_path: members are built in declaration order, and
    // m_path's initializer reads m_folder.Path().
    CampaignFileTest() : m_folder("campaign-file"), m_path(m_folder.Path() + "/ads/campaigns.json")
    {
        std::filesystem::create_directories(m_folder.Path() + "/ads/pictures");
        // banner.png is a real picture, and it is the one every valid campaign names.
        std::filesystem::copy_file(CAMPAIGNS_DIR + "/pictures/hudson-banner.png",
                                   m_folder.Path() + "/ads/pictures/banner.png");
        // A good picture, but beside the folder rather than in it.
        std::filesystem::copy_file(CAMPAIGNS_DIR + "/pictures/hudson-banner.png", m_folder.Path() + "/outside.png");
        // A .png name on text content, for the case that names a file which is not a picture.
        WriteText(m_folder.Path() + "/ads/pictures/notes.png", "not a picture at all");
    }

    // A vector, not a json: a braced list of one object would make that object, not a list.
    CampaignFile ReadCampaigns(const std::vector<json>& campaigns)
    {
        json list = json::array();
        for (const json& campaign : campaigns) {
            list.push_back(campaign);
        }
        json document = json::object();
        document["campaigns"] = list;
        WriteText(m_path, document.dump(2));
        return CampaignFile::Read(m_path);
    }

    TemporaryFolder m_folder;
    std::string m_path;
};

TEST_F(CampaignFileTest, AValidFileGivesItsCampaignsWithPicturesInsideItsFolder)
{
    json second = ValidHalvex("fish-2");
    // The second campaign drops pictures and area, is shown anywhere and has no keywords: the
    // other valid form of a Halvex campaign.
    second.erase("pictures");
    second.erase("area");
    second["anywhere"] = true;
    second["keywords"] = json::array();
    const CampaignFile file = ReadCampaigns({ValidHalvex("fish-1"), second});
    ASSERT_TRUE(file.Valid()) << file.errors.front();
    ASSERT_EQ(file.campaigns.size(), 2u);
    const Campaign& c = file.campaigns[0];
    EXPECT_EQ(c.publicId, "fish-1");
    EXPECT_EQ(c.kind, AdKind::Halvex);
    // The keyword list is joined into one text with commas.
    EXPECT_EQ(c.keywords, "fish,lunch");
    EXPECT_DOUBLE_EQ(c.radiusMetres, 4000.0);
    EXPECT_EQ(c.endsAt, 4102444799);  // 2099-12-31T23:59:59Z
    EXPECT_EQ(c.phone, "+61 2 5550 0123");
    EXPECT_DOUBLE_EQ(c.store.latitude, -33.8587);
    EXPECT_EQ(c.storeFrontId, "sf-fish-1");  // made from the id when the store has none
    // Picture paths are resolved against the campaign file's folder and stored in canonical form,
    // so the expected path goes through weakly_canonical as well.
    EXPECT_EQ(c.bannerFile, std::filesystem::weakly_canonical(m_folder.Path() + "/ads/pictures/banner.png").string());
    // A kind of picture that is not given leaves its file empty, and an empty keyword list gives
    // an empty text.
    EXPECT_TRUE(c.landingFile.empty());
    EXPECT_TRUE(file.campaigns[1].anywhere);
    EXPECT_EQ(file.campaigns[1].keywords, "");
}

TEST_F(CampaignFileTest, EveryProblemNamesTheFileTheCampaignAndTheField)
{
    using Change = std::function<void(json&)>;
    // what names the case in failure output; expected is only the start of the first error and is
    // compared as a prefix.
    struct Case {
        const char* what;
        Change change;
        std::string expected;  // after "FILE: campaign "
    };
    // Each message names the campaign by its quoted id and its place counted from 1 (#1), then the
    // field as a dotted path with list indexes counted from 0, such as actions[5], then the
    // problem. When the id is missing or malformed only the place is given. Some cases fix only
    // the start of the message, up to the field.
    const Case cases[] = {
        {"missing field", [](json& c) { c.erase("advertiser"); }, "\"c1\" (#1): advertiser: missing"},
        {"missing store field", [](json& c) { c["store"].erase("phone"); }, "\"c1\" (#1): store.phone: missing"},
        {"missing id", [](json& c) { c.erase("id"); }, "#1: id: missing"},
        {"wrong type", [](json& c) { c["area"]["radius_m"] = "4 km"; },
         "\"c1\" (#1): area.radius_m: must be a number, not a text"},
        {"wrong type of list", [](json& c) { c["keywords"] = "fish"; },
         "\"c1\" (#1): keywords: must be a list [...], not a text"},
        {"bad type value", [](json& c) { c["type"] = "video"; },
         "\"c1\" (#1): type: \"video\" is not text, image or halvex"},
        {"bad date", [](json& c) { c["expires"] = "2099-02-30T12:00:00"; },
         "\"c1\" (#1): expires: \"2099-02-30T12:00:00\" is not a date and time"},
        {"date without time", [](json& c) { c["expires"] = "2099-12-31"; }, "\"c1\" (#1): expires:"},
        {"radius zero", [](json& c) { c["area"]["radius_m"] = 0; },
         "\"c1\" (#1): area.radius_m: must be more than 0"},
        {"radius negative", [](json& c) { c["area"]["radius_m"] = -50; },
         "\"c1\" (#1): area.radius_m: must be more than 0"},
        {"latitude out of range", [](json& c) { c["store"]["latitude"] = 91; },
         "\"c1\" (#1): store.latitude: must lie from -90 to 90"},
        {"picture outside the folder", [](json& c) { c["pictures"]["banner"] = "../outside.png"; },
         "\"c1\" (#1): pictures.banner: ../outside.png lies outside the campaign file's folder"},
        {"picture by absolute path", [](json& c) { c["pictures"]["banner"] = "/etc/hostname"; },
         "\"c1\" (#1): pictures.banner: must be relative"},
        {"picture missing", [](json& c) { c["pictures"]["icon"] = "pictures/none.png"; },
         "\"c1\" (#1): pictures.icon: no such picture file"},
        {"picture not a picture", [](json& c) { c["pictures"]["landing"] = "pictures/notes.png"; },
         "\"c1\" (#1): pictures.landing: "},
        {"unknown field", [](json& c) { c["keyword"] = "fish"; },
         "\"c1\" (#1): keyword: not a field of a halvex campaign"},
        {"field of another type", [](json& c) { c["click_url"] = "http://x.example/"; },
         "\"c1\" (#1): click_url: not a field of a halvex campaign"},
        {"area and anywhere", [](json& c) { c["anywhere"] = true; },
         "\"c1\" (#1): area: a campaign shown anywhere has no area"},
        {"neither area nor anywhere", [](json& c) { c.erase("area"); },
         "\"c1\" (#1): area: missing (or \"anywhere\": true)"},
        {"action without its data", [](json& c) { c["actions"].push_back("WAPURL"); },
         "\"c1\" (#1): actions[5]: WAPURL needs wap_url"},
        {"unknown action", [](json& c) { c["actions"][0] = "FLY"; },
         "\"c1\" (#1): actions[0]: \"FLY\" is not an action"},
        {"keyword of two words", [](json& c) { c["keywords"][1] = "fish soup"; },
         "\"c1\" (#1): keywords[1]: \"fish soup\" must be one word"},
        {"control character", [](json& c) { c["intro"] = "line one\nline two"; },
         "\"c1\" (#1): intro: must not hold a control character"},
        {"CDATA end", [](json& c) { c["message"] = "a ]]> b"; }, "\"c1\" (#1): message: must not hold \"]]>\""},
        {"address without scheme", [](json& c) { c["web_url"] = "fish.example.au"; },
         "\"c1\" (#1): web_url: must be an http:// or https:// address"},
        {"bad colour", [](json& c) { c["colour"] = "green"; }, "\"c1\" (#1): colour: must be #RRGGBB"},
        {"reserved id", [](json& c) { c["id"] = "test-fish"; }, "\"test-fish\" (#1): id: ids beginning with"},
        {"id with a space", [](json& c) { c["id"] = "harbour fish"; }, "#1: id: must be 1 to 64 letters"},
    };
    // Every case starts from a fresh valid campaign, so the one change is the only fault.
    for (const Case& c : cases) {
        json campaign = ValidHalvex("c1");
        c.change(campaign);
        const CampaignFile file = ReadCampaigns({campaign});
        ASSERT_FALSE(file.Valid()) << c.what;
        // A file with any fault yields no campaigns at all, not even the good ones.
        EXPECT_TRUE(file.campaigns.empty()) << c.what;
        // rfind(text, 0) looks for text only at position 0, so a result of 0 means errors[0]
        // starts with the file path, ": campaign " and the expected text.
        EXPECT_EQ(file.errors[0].rfind(m_path + ": campaign " + c.expected, 0), 0u)
            << c.what << ": " << file.errors[0];
    }
}

TEST_F(CampaignFileTest, EveryProblemOfTheFileIsToldAtOnceAndDuplicateIdsAreRefused)
{
    json bad = ValidHalvex("c2");
    bad["expires"] = "soon";
    // A valid c1, a c2 with a bad date, and a second c1: reading does not stop at the first fault,
    // and of the two c1 only the later one, #3, is refused as a duplicate.
    const CampaignFile file = ReadCampaigns({ValidHalvex("c1"), bad, ValidHalvex("c1")});
    // Exactly two errors, because the first c1 adds none.
    ASSERT_EQ(file.errors.size(), 2u);
    EXPECT_EQ(file.errors[0], m_path + ": campaign \"c2\" (#2): expires: \"soon\" is not a date and time like "
                                       "2099-12-31T23:59:59");
    EXPECT_EQ(file.errors[1], m_path + ": campaign \"c1\" (#3): id: another campaign of the file has this id");
}

TEST_F(CampaignFileTest, TextAndImageCampaignsTakeTheirOwnFields)
{
    json text = ValidHalvex("t");
    // Removing every Halvex-only field leaves id, type, advertiser, keywords, area and expires,
    // the fields a text campaign shares.
    for (const char* field : {"intro", "message", "coupon", "store", "web_url", "actions", "pictures"}) {
        text.erase(field);
    }
    text["type"] = "text";
    text["text"] = "Fish and chips on the quay";
    text["click_url"] = "http://fish.example.au/";
    // The image campaign copies the text one, takes its own id so the pair holds no duplicate, and
    // names a picture in place of the text.
    json image = text;
    image["id"] = "i";
    image["type"] = "image";
    image.erase("text");
    image["picture"] = "pictures/banner.png";
    const CampaignFile good = ReadCampaigns({text, image});
    ASSERT_TRUE(good.Valid()) << good.errors.front();
    EXPECT_EQ(good.campaigns[0].adText, "Fish and chips on the quay");
    // An image campaign's click_url is read into webUrl, and its picture is read into bannerFile.
    EXPECT_EQ(good.campaigns[1].webUrl, "http://fish.example.au/");
    EXPECT_FALSE(good.campaigns[1].bannerFile.empty());

    struct Case {
        json campaign;
        std::string expected;
    };
    json entity = text;
    entity["text"] = "Fish & chips";
    json noText = text;
    noText.erase("text");
    json noPicture = image;
    noPicture.erase("picture");
    // An empty store object is enough to be refused, because store is not a field of a text
    // campaign at all.
    json store = text;
    store["store"] = json::object();
    // Each case is read alone, so each campaign is #1.
    const Case cases[] = {
        {entity, "\"t\" (#1): text: must not hold & < > or \""},
        {noText, "\"t\" (#1): text: missing"},
        {noPicture, "\"i\" (#1): picture: missing (or a \"text\" to draw the banner from)"},
        {store, "\"t\" (#1): store: not a field of a text campaign"},
    };
    for (const Case& c : cases) {
        const CampaignFile file = ReadCampaigns({c.campaign});
        ASSERT_FALSE(file.Valid()) << c.expected;
        EXPECT_EQ(file.errors[0].rfind(m_path + ": campaign " + c.expected, 0), 0u) << file.errors[0];
    }
}

TEST_F(CampaignFileTest, AFileThatIsNotACampaignListIsRefusedWithWhere)
{
    // Faults of the whole file follow the path directly; a fault inside one campaign still names
    // that campaign by its place.
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"{\"campaigns\": [\n  {\"id\": \"a\",}\n]}", ": not valid JSON: parse error at line 2, column"},
        {"[]", ": must be an object with a \"campaigns\" list"},
        {"{\"campaigns\": {}}", ": campaigns: must be a list [...], not an object"},
        {"{\"campaigns\": [], \"account\": \"demo\"}", ": account: not a field of a campaign file"},
        {"{\"campaigns\": [42]}", ": campaign #1: campaign: must be an object {...}, not a number"},
    };
    for (const auto& c : cases) {
        WriteText(m_path, c.text);
        const CampaignFile file = CampaignFile::Read(m_path);
        ASSERT_FALSE(file.Valid()) << c.text;
        EXPECT_EQ(file.errors[0].rfind(m_path + c.expected, 0), 0u) << file.errors[0];
    }
    // A file that cannot be read gives exactly one error and no further checks.
    const CampaignFile missing = CampaignFile::Read(m_folder.Path() + "/none.json");
    ASSERT_EQ(missing.errors.size(), 1u);
    EXPECT_EQ(missing.errors[0], m_folder.Path() + "/none.json: cannot read the campaign file");
}

TEST(CampaignFileTimeTest, ReadsIsoDatesAndTimesAsUtc)
{
    // Only YYYY-MM-DDTHH:MM:SS with two-digit fields and an optional Z is accepted, read as UTC.
    // Dates are checked against the calendar, so 29 February passes only in a leap year, and hour
    // 24, a space separator or an offset are all refused.
    const struct {
        const char* text;
        bool valid;
        std::time_t when;
    } cases[] = {
        {"2099-12-31T23:59:59", true, 4102444799},
        {"2099-12-31T23:59:59Z", true, 4102444799},
        {"2024-02-29T00:00:00", true, 1709164800},
        {"2023-02-29T00:00:00", false, 0},
        {"2024-04-31T00:00:00", false, 0},
        {"2024-01-01T24:00:00", false, 0},
        {"2024-01-01 10:00:00", false, 0},
        {"2024-01-01T10:00:00+02:00", false, 0},
        {"2024-1-01T10:00:00", false, 0},
        {"", false, 0},
    };
    for (const auto& c : cases) {
        // when is compared only for valid texts, so whatever ParseTime leaves in it on failure is
        // not checked.
        std::time_t when = 0;
        EXPECT_EQ(CampaignFile::ParseTime(c.text, when), c.valid) << c.text;
        if (c.valid) {
            EXPECT_EQ(when, c.when) << c.text;
        }
    }
}

TEST(CampaignFileSampleTest, TheSampleCatalogIsAFileWithTheSevenCampaignsInTheirOrder)
{
    // The sample catalog's ids are the texts "1" to "7" in file order.
    const CampaignFile file = CampaignFile::Read(adserver_test::SeededStore::SampleCampaignsPath());
    ASSERT_TRUE(file.Valid()) << file.errors.front();
    ASSERT_EQ(file.campaigns.size(), 7u);
    for (std::size_t i = 0; i < file.campaigns.size(); ++i) {
        EXPECT_EQ(file.campaigns[i].publicId, std::to_string(i + 1));
    }
    // Index 2 is the campaign with id "3".
    const Campaign& coffee = file.campaigns[2];
    EXPECT_EQ(coffee.advertiserName, "Schuylkill Coffee Roasters");
    EXPECT_EQ(coffee.couponCode, "PHILLY-LATTE");
    EXPECT_EQ(coffee.storeFrontId, "sf-phl-01");
    EXPECT_EQ(coffee.address2, "Suite 4");
    // colour is held as a 24-bit RGB number.
    EXPECT_EQ(coffee.colour, 0x6D4C41u);
    EXPECT_EQ(coffee.keywords, "coffee,cafe,espresso,breakfast");
    EXPECT_TRUE(file.campaigns[6].anywhere);
    // The seventh campaign is shown anywhere and carries no coupon.
    EXPECT_TRUE(file.campaigns[6].couponCode.empty());
}

// The README shows the example file whole, so that a campaign file can be written from the
// README alone: the two must say the same.
TEST(CampaignFileSampleTest, TheReadmesExampleIsTheExampleFileAndLoads)
{
    const std::string readme = ReadText(CAMPAIGNS_DIR + "/../README.md");
    // The example sits under this HTML comment in a fenced json block; start is where the marker
    // begins.
    const std::string marker = "<!-- campaigns/example.json -->\n```json\n";
    const std::size_t start = readme.find(marker);
    ASSERT_NE(start, std::string::npos);
    // Searching from the end of the marker skips the opening fence, so end is the closing one.
    const std::size_t end = readme.find("```", start + marker.size());
    ASSERT_NE(end, std::string::npos);
    // The block's text runs from the end of the marker to the closing fence; both sides are
    // parsed, so only the JSON values must agree, not their spacing or key order.
    const json shown = json::parse(readme.substr(start + marker.size(), end - start - marker.size()));
    EXPECT_EQ(shown, json::parse(ReadText(CAMPAIGNS_DIR + "/example.json")));

    const CampaignFile file = CampaignFile::Read(CAMPAIGNS_DIR + "/example.json");
    ASSERT_TRUE(file.Valid()) << file.errors.front();
    ASSERT_EQ(file.campaigns.size(), 3u);
    const Campaign& bagels = file.campaigns[0];
    EXPECT_EQ(bagels.publicId, "hudson-bagels");
    EXPECT_EQ(bagels.city, "New York");
    EXPECT_EQ(bagels.couponCode, "HUDSON-DOZEN");
    EXPECT_FALSE(bagels.bannerFile.empty());
    EXPECT_FALSE(bagels.landingFile.empty());
    // The bagel campaign names no coupon picture.
    EXPECT_TRUE(bagels.couponFile.empty());
    EXPECT_EQ(file.campaigns[1].kind, AdKind::Text);
    EXPECT_EQ(file.campaigns[2].kind, AdKind::Image);
    EXPECT_FALSE(file.campaigns[2].bannerFile.empty());
}

}}  // namespace adserver
