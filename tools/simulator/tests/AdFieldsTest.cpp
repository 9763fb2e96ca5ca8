// The ad inspector reads each field of an answer as the server writes it
// (the server's own AnswerWriter makes the answers here).
#include "AdFields.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "AnswerWriter.h"

namespace VunaSim { namespace {

using adserver::AnswerWriter;
using adserver::Campaign;

// Every field the halvex answer carries gets a value, some holding &, < or > that markup and URLs
// must escape, so the test shows each comes back decoded.
Campaign HudsonBagels()
{
    Campaign c;
    c.publicId = "hudson-bagels";
    c.kind = adserver::AdKind::Halvex;
    c.advertiserName = "Hudson Bagels & Co";
    c.introText = "Fresh at 6";
    c.mainMessage = "A dozen <for> the price of ten";
    c.couponCode = "HUDSON-12";
    c.endsAt = 4102444799;  // 2099-12-31T23:59:59Z
    c.storeFrontId = "77";
    c.storeName = "Hudson Bagels";
    c.address1 = "12 Hudson St";
    c.city = "New York";
    c.state = "NY";
    c.zip = "10013";
    c.countryCode = "US";
    c.phone = "+1 212 555 0100";
    c.store = adserver::GeoPosition{40.719812, -74.008745};
    c.webUrl = "http://hudson.example/?a=1&b=2";
    c.actions = {"LANDINGPAGE", "MAP", "ROUTE", "PHONECALL", "WEBURL"};
    return c;
}

TEST(AdFieldsTest, AHalvexAnswerGivesEveryFieldOfItsCampaignStoreActionsAndPictures)
{
    // One inline picture, which Read sums up by its length rather than showing, and one given by
    // URL.
    std::vector<adserver::HalvexPicture> pictures(2);
    pictures[0].content = std::string(1000, 'A');
    pictures[0].size = {480, 80};
    pictures[1].kind = adserver::PictureKind::Coupon;
    pictures[1].form = adserver::HalvexPicture::Form::Url;
    pictures[1].content = "http://ads.tavro.test/images/c.png";
    pictures[1].size = {300, 200};
    // Read parses the text the server's own writer produced, so each expectation checks that one
    // field made the round trip.
    const AdFields ad = AdFields::Read(AnswerWriter::HalvexAd(HudsonBagels(), pictures));

    EXPECT_EQ("halvex", ad.type);
    EXPECT_EQ("hudson-bagels", ad.campaignId);
    EXPECT_EQ("Hudson Bagels & Co", ad.advertiser);
    EXPECT_EQ("Fresh at 6", ad.intro);
    EXPECT_EQ("A dozen <for> the price of ten", ad.message);
    EXPECT_EQ("HUDSON-12", ad.coupon);
    // The endsAt seconds come back in the answer's dotted year.month.day.hour.minute.second form.
    EXPECT_EQ("2099.12.31.23.59.59", ad.expiry);
    EXPECT_EQ("77", ad.storeId);
    EXPECT_EQ("Hudson Bagels", ad.storeName);
    // The address is joined from address1, city, state and zip.
    EXPECT_EQ("12 Hudson St, New York, NY 10013", ad.address);
    EXPECT_EQ("US", ad.country);
    EXPECT_EQ("+1 212 555 0100", ad.phone);
    // The store position comes back as text with six decimals.
    EXPECT_EQ("40.719812", ad.latitude);
    EXPECT_EQ("-74.008745", ad.longitude);
    ASSERT_EQ(5u, ad.actions.size());
    EXPECT_EQ("LANDINGPAGE", ad.actions[0].action);
    EXPECT_EQ("PHONECALL", ad.actions[3].action);
    // PHONECALL carries the store's phone as its data and WEBURL the web URL; MAP carries none, as
    // the JSON check below shows.
    EXPECT_EQ("+1 212 555 0100", ad.actions[3].data);
    EXPECT_EQ("http://hudson.example/?a=1&b=2", ad.actions[4].data);
    ASSERT_EQ(2u, ad.pictures.size());
    // Picture types are numbered kinds: the banner is 1, the coupon 3.
    EXPECT_EQ("1-banner", ad.pictures[0].type);
    EXPECT_EQ("480", ad.pictures[0].width);
    EXPECT_EQ("inline, 1000 characters of Base64", ad.pictures[0].source);
    EXPECT_EQ("3-coupon", ad.pictures[1].type);
    EXPECT_EQ("http://ads.tavro.test/images/c.png", ad.pictures[1].source);
    EXPECT_FALSE(ad.listsCut);

    // As the page gets them: one valid JSON object, the store and lists nested.
    JsonLine line;
    // AddTo writes the fields into a JsonLine, and parsing it proves the output is valid JSON with
    // the store and lists nested.
    ad.AddTo(line);
    const nlohmann::json json = nlohmann::json::parse(line.ToString());
    EXPECT_EQ("hudson-bagels", json.at("campaign"));
    EXPECT_EQ("40.719812", json.at("store").at("latitude"));
    EXPECT_EQ("MAP", json.at("actions").at(1).at("action"));
    // An action with no data leaves the key out rather than writing it empty.
    EXPECT_FALSE(json.at("actions").at(1).contains("data")) << "MAP carries no data";
    EXPECT_EQ("3-coupon", json.at("pictures").at(1).at("type"));
}

TEST(AdFieldsTest, TextAndImageAdsGiveTheirTextsDecodedAndAnErrorItsMessage)
{
    Campaign text;
    text.adText = "Tea & cake <today>";
    text.webUrl = "http://tea.example/?x=1&y=2";
    const AdFields textAd = AdFields::Read(AnswerWriter::TextAd(text));
    EXPECT_EQ("text", textAd.type);
    EXPECT_EQ("Tea & cake <today>", textAd.text);
    EXPECT_EQ("http://tea.example/?x=1&y=2", textAd.clickUrl);
    // Only halvex answers name their campaign, so this field stays empty.
    EXPECT_EQ("", textAd.campaignId) << "a text ad does not name its campaign";

    Campaign image;
    image.advertiserName = "Ferry \"Lines\"";
    image.webUrl = "http://ferry.example/";
    // The picture's width and height of 320 and 50 come back as strings.
    const AdFields imageAd =
        AdFields::Read(AnswerWriter::ImageAd(image, "http://ads.tavro.test/images/9.png", {320, 50}));
    EXPECT_EQ("image", imageAd.type);
    EXPECT_EQ("http://ads.tavro.test/images/9.png", imageAd.pictureUrl);
    EXPECT_EQ("Ferry \"Lines\"", imageAd.advertiser);
    EXPECT_EQ("320", imageAd.width);
    EXPECT_EQ("50", imageAd.height);

    const AdFields error = AdFields::Read(AnswerWriter::Error("No campaign near 1.0,2.0"));
    EXPECT_EQ("error", error.type);
    EXPECT_EQ("No campaign near 1.0,2.0", error.message);
}

TEST(AdFieldsTest, WhatAServerSendsIsBoundedAndBrokenAnswersGiveWhatTheyHold)
{
    Campaign c = HudsonBagels();
    // The message is 500 bytes over MAX_VALUE_BYTES. It is cut to the cap and gets an ellipsis, so
    // its size is the cap plus the ellipsis's three UTF-8 bytes.
    c.mainMessage = std::string(AdFields::MAX_VALUE_BYTES + 500, 'm');
    // Four actions past MAX_LIST_ITEMS are dropped, and listsCut says so.
    c.actions.assign(AdFields::MAX_LIST_ITEMS + 4, "MAP");
    const AdFields ad = AdFields::Read(AnswerWriter::HalvexAd(c, {}));
    EXPECT_EQ(AdFields::MAX_VALUE_BYTES + std::string("…").size(), ad.message.size());
    EXPECT_EQ(AdFields::MAX_LIST_ITEMS, ad.actions.size());
    EXPECT_TRUE(ad.listsCut);

    // Read gives only the values whose end tag it saw. A latitude that is not a number stays
    // empty. A value without CDATA is read as plain text, and an integer latitude of 1500000 comes
    // back divided by a million as 1.500000.
    const struct {
        const char* body;
        const char* campaign;
        const char* latitude;
    } cases[] = {
        {"", "", ""},
        {"<ad type=\"halvex\"><campaign><campaignid><![CDATA[c1]]>", "", ""},  // cut before its end tag
        {"<ad type=\"halvex\"><campaign><campaignid><![CDATA[c1]]></campaignid></campaign>"
         "<storefront><latitude><![CDATA[north]]></latitude></storefront>",
         "c1", ""},  // a position that is no number
        {"<ad type=\"halvex\"><campaignid>plain</campaignid><latitude>1500000</latitude>", "plain", "1.500000"},
    };
    for (const auto& c : cases) {
        const AdFields read = AdFields::Read(c.body);
        EXPECT_EQ(c.campaign, read.campaignId) << c.body;
        EXPECT_EQ(c.latitude, read.latitude) << c.body;
    }
}

}}  // namespace VunaSim
