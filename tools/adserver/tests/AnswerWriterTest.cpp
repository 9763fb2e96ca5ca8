/*
 * Builds each kind of answer with AnswerWriter and reads it back with ClientReader's text searches
 * and tree walk, so each field must sit where the client looks for it. Store and Pictures give one
 * full Halvex campaign with four embedded pictures, and the Halvex tests change parts of it. The
 * other tests build text, image, error, configuration and report answers, and the last one checks
 * the escaping that keeps every answer parseable XML.
 */
#include "AnswerWriter.h"

#include "ClientReader.h"

#include <gtest/gtest.h>

namespace adserver { namespace {

using adserver_test::ClientReader;

// 2031-05-06 07:08:09 UTC.
constexpr std::time_t ENDS = 1935817689;

// A Halvex campaign with every field set, including an empty address2 and a web address that holds
// &, so escaping is exercised.
Campaign Store()
{
    Campaign c;
    c.id = 42;
    c.kind = AdKind::Halvex;
    c.endsAt = ENDS;
    // Advertiser and intro hold the names of other elements, to show the first-occurrence
    // rule still finds each field where it belongs.
    c.advertiserName = "Name & Phone <Shop>";
    c.introText = "name addr1 phone";
    c.mainMessage = "Twenty percent off";
    c.couponCode = "SAVE-20";
    c.storeFrontId = "sf-9";
    c.storeName = "Corner Store";
    c.address1 = "1 Main St";
    c.address2 = "";
    c.city = "Philadelphia";
    c.state = "PA";
    c.zip = "19107";
    c.countryCode = "US";
    c.phone = "+15551234";
    // Latitude and longitude are read back as whole millionths of a degree: 39.9515 becomes
    // 39951500 and -75.1605 becomes -75160500.
    c.store = GeoPosition{39.9515, -75.1605};
    c.webUrl = "http://shop.example.com/?a=1&b=2";
    c.wapUrl = "http://wap.shop.example.com/";
    c.actions = {"LANDINGPAGE", "PHONECALL", "WEBURL", "WAPURL", "MAP", "ROUTE", "COUPONCODE"};
    return c;
}

std::vector<HalvexPicture> Pictures()
{
    std::vector<HalvexPicture> pictures;
    // Pictures come in PictureKind order, each embedded with its kind's name as content, so a
    // picture in the wrong slot shows up as the wrong text in imageText.
    for (PictureKind kind : {PictureKind::Banner, PictureKind::Landing, PictureKind::Coupon, PictureKind::Icon}) {
        HalvexPicture p;
        p.kind = kind;
        p.content = "data-of-" + std::string(PictureKindName(kind));
        p.size = {10, 10};
        pictures.push_back(p);
    }
    return pictures;
}

TEST(AnswerWriterTest, HalvexFieldsReadBackByTheClientsTextSearch)
{
    const std::string answer = AnswerWriter::HalvexAd(Store(), Pictures());
    EXPECT_EQ(ClientReader::AdType(answer), "halvex");
    EXPECT_FALSE(ClientReader::IsHalvexEmpty(answer));
    const std::pair<const char*, const char*> fields[] = {
        {"advertisername", "Name & Phone <Shop>"},
        {"introtext", "name addr1 phone"},
        {"mainmessagetext", "Twenty percent off"},
        {"expirydate", "2031.05.06.07.08.09"},
        {"campaignid", "42"},
        {"storefrontid", "sf-9"},
        {"couponcode", "SAVE-20"},
        {"name", "Corner Store"},
        {"addr1", "1 Main St"},
        {"addr2", ""},
        {"addrcity", "Philadelphia"},
        {"addrstate", "PA"},
        {"addrzip", "19107"},
        {"countrycode", "US"},
        {"phone", "+15551234"},
        {"latitude", "39951500"},
        {"longitude", "-75160500"},
    };
    // Every field, including the empty addr2, reads back exactly as it was set, and the & and < in
    // the advertiser name come back unescaped.
    for (const auto& field : fields) {
        EXPECT_EQ(ClientReader::CdataField(answer, field.first), field.second) << field.first;
    }
    // Action data comes from the campaign: PHONECALL carries the phone, and WEBURL and WAPURL
    // carry their addresses, with the & in the web address read back as written.
    EXPECT_EQ(ClientReader::ActionData(answer, "PHONECALL"), "+15551234");
    EXPECT_EQ(ClientReader::ActionData(answer, "WEBURL"), "http://shop.example.com/?a=1&b=2");
    EXPECT_EQ(ClientReader::ActionData(answer, "WAPURL"), "http://wap.shop.example.com/");
}

TEST(AnswerWriterTest, HalvexPicturesAndActionsReadBackByTheClientsTreeWalk)
{
    const ClientReader::Tree tree = ClientReader::ReadTree(AnswerWriter::HalvexAd(Store(), Pictures()));
    ASSERT_TRUE(tree.parsed);
    ASSERT_TRUE(tree.hasMessage);
    // imageText is indexed by the picture kind's number, 1 to 4 for banner, landing, coupon and
    // icon.
    EXPECT_EQ(tree.imageText[1], "data-of-banner");
    EXPECT_EQ(tree.imageText[2], "data-of-landing");
    EXPECT_EQ(tree.imageText[3], "data-of-coupon");
    EXPECT_EQ(tree.imageText[4], "data-of-icon");
    // The tree walk puts " , " after each action name, so the list ends with a separator.
    EXPECT_EQ(tree.actions, "LANDINGPAGE , PHONECALL , WEBURL , WAPURL , MAP , ROUTE , COUPONCODE , ");
    EXPECT_EQ(tree.storeFrontId, "sf-9");
}

TEST(AnswerWriterTest, HalvexWithoutCouponOrWapLeavesThemEmpty)
{
    Campaign c = Store();
    c.couponCode.clear();
    c.wapUrl.clear();
    c.actions = {"WEBURL"};
    std::vector<HalvexPicture> pictures = Pictures();
    // Index 2 is the coupon picture, in the order Pictures builds them.
    pictures.erase(pictures.begin() + 2);  // no coupon picture
    HalvexPicture byAddress = pictures[0];
    // A picture in Url form carries an address in place of data, and the client reads that address
    // as the picture's text, unchanged.
    byAddress.form = HalvexPicture::Form::Url;
    byAddress.content = "http://127.0.0.1:1/images/c42-banner-300x50.png";
    pictures[0] = byAddress;

    const std::string answer = AnswerWriter::HalvexAd(c, pictures);
    EXPECT_EQ(ClientReader::CdataField(answer, "couponcode"), "");
    EXPECT_EQ(ClientReader::ActionData(answer, "WAPURL"), "");
    // PHONECALL is no longer among the actions, so its data is empty even though the campaign
    // still has a phone.
    EXPECT_EQ(ClientReader::ActionData(answer, "PHONECALL"), "");
    const ClientReader::Tree tree = ClientReader::ReadTree(answer);
    EXPECT_EQ(tree.imageText[1], "http://127.0.0.1:1/images/c42-banner-300x50.png");
    // With no coupon picture the coupon slot reads empty; the icon stays in slot 4 rather than
    // moving up.
    EXPECT_EQ(tree.imageText[3], "");
    EXPECT_EQ(tree.imageText[4], "data-of-icon");
    EXPECT_EQ(tree.actions, "WEBURL , ");
}

TEST(AnswerWriterTest, ImageTypeTextsGiveTheirDigitUnderTheClientsRule)
{
    for (PictureKind kind : {PictureKind::Banner, PictureKind::Landing, PictureKind::Coupon, PictureKind::Icon}) {
        const std::string text = AnswerWriter::ImageTypeText(kind);
        // Each type text is longer than one character, yet the client's rule still reduces it to
        // the single digit that equals the kind's number.
        EXPECT_GT(text.size(), 1u) << text;
        EXPECT_EQ(ClientReader::TypeDigit(text), static_cast<int>(kind)) << text;
    }
}

TEST(AnswerWriterTest, SimpleAnswersReadBack)
{
    Campaign text;
    text.adText = "Hello";
    text.webUrl = "http://hello.example.com/";
    const std::string textAd = AnswerWriter::TextAd(text);
    EXPECT_EQ(ClientReader::AdType(textAd), "text");
    EXPECT_EQ(ClientReader::PlainField(textAd, "text"), "Hello");
    EXPECT_EQ(ClientReader::PlainField(textAd, "clickurl"), "http://hello.example.com/");

    Campaign image;
    image.advertiserName = "Bikes";
    image.webUrl = "http://bikes.example.com/";
    const std::string imageAd =
        AnswerWriter::ImageAd(image, "http://127.0.0.1:8/images/c2-banner-216x36.png", {216, 36});
    EXPECT_EQ(ClientReader::AdType(imageAd), "image");
    EXPECT_EQ(ClientReader::PlainField(imageAd, "url"), "http://127.0.0.1:8/images/c2-banner-216x36.png");
    EXPECT_EQ(ClientReader::PlainField(imageAd, "alt"), "Bikes");
    EXPECT_EQ(ClientReader::PlainField(imageAd, "width"), "216");
    EXPECT_EQ(ClientReader::PlainField(imageAd, "height"), "36");
    EXPECT_EQ(ClientReader::PlainField(imageAd, "clickurl"), "http://bikes.example.com/");

    const std::string error = AnswerWriter::Error("No ad here.");
    EXPECT_EQ(ClientReader::AdType(error), "error");
    // An error answer carries no configuration interval.
    EXPECT_FALSE(ClientReader::ConfigInterval(error).has_value());

    const std::string config = AnswerWriter::Configuration(45);
    // A configuration answer has no ad type at all, only the interval, written as the number it
    // was given.
    EXPECT_FALSE(ClientReader::AdType(config).has_value());
    EXPECT_EQ(ClientReader::ConfigInterval(config), "45");

    EXPECT_EQ(ClientReader::CdataField(AnswerWriter::ReportAccepted("eu-7"), "enduserid"), "eu-7");
    // A rejected report carries no end-user id, so the field reads empty.
    EXPECT_EQ(ClientReader::CdataField(AnswerWriter::ReportRejected("No."), "enduserid"), "");

    // Each answer must also parse as a whole XML tree, not just give up its fields to text search.
    for (const std::string* answer : {&textAd, &imageAd, &error, &config}) {
        EXPECT_TRUE(ClientReader::ReadTree(*answer).parsed) << *answer;
    }
}

TEST(AnswerWriterTest, EscapesKeepTheXmlWellFormed)
{
    Campaign text;
    // Both the text and the address hold characters that would break the XML if they were written
    // unescaped.
    text.adText = "Fish & <b>Chips</b>";
    text.webUrl = "http://x.example.com/?a=1&b=2";
    EXPECT_TRUE(ClientReader::ReadTree(AnswerWriter::TextAd(text)).parsed);
    EXPECT_TRUE(ClientReader::ReadTree(AnswerWriter::Error("a < b & \"c\"")).parsed);
    // A CDATA terminator inside a text is split over two sections.
    EXPECT_EQ(AnswerWriter::Cdata("a]]>b"), "<![CDATA[a]]]]><![CDATA[>b]]>");
    // An empty text still gives a complete, empty section.
    EXPECT_EQ(AnswerWriter::Cdata(""), "<![CDATA[]]>");
}

}}  // namespace adserver
