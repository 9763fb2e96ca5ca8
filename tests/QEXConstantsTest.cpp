/*
 * Checks that the text tables in the constants header line up with their enumerations. Each size
 * code's text must be its decimal value, in enumerator order. Action texts sit at value minus one
 * and image texts at their value. Ad-type texts must parse back to their codes through
 * Tavro::AdTypeFromText, which must match exactly and leave its output alone on failure. The tests
 * also pin each enumeration's byte width and the fixed indices at which readers pick element
 * names.
 */
#include "QEXConstants.h"

#include <iterator>
#include <set>
#include <string>

#include <gtest/gtest.h>

namespace {

TEST(QEXConstantsTest, SizeCodeTextsFollowEnumeratorOrder)
{
    const ESizesTypeCode codes[] = {
        SmallIntroIcon,   MediumIntroIcon,   LargeIntroIcon,   XLargeIntroIcon,   SmallBanner,    MediumBanner,
        LargeBanner,      XLargeBanner,      SmallMainImage,   MediumMainImage,   LargeMainImage, XLargeMainImage,
        SmallCouponImage, MediumCouponImage, LargeCouponImage, XLargeCouponImage, IntroAudio,     MainAudio,
    };
    // Compile-time check that the list above covers the whole text table, so a new size code
    // without an entry here stops the build.
    static_assert(sizeof(codes) / sizeof(codes[0]) == sizeof(enSizesTypeCode) / sizeof(enSizesTypeCode[0]),
                  "one text per size code");
    for (std::size_t i = 0; i < sizeof(codes) / sizeof(codes[0]); ++i) {
        // std::to_string of an enumerator gives its numeric value, so entry i must spell the value
        // of the i-th code: the table is read by position, not by value.
        EXPECT_EQ(std::to_string(codes[i]), enSizesTypeCode[i]) << "index " << i;
    }
    // The audio codes are the last two entries, not entries 1001 and 1002.
    EXPECT_STREQ("1001", enSizesTypeCode[16]);
    EXPECT_STREQ("1002", enSizesTypeCode[17]);
}

TEST(QEXConstantsTest, ActionTypeTextIsEntryValueMinusOne)
{
    const struct {
        EUserActionType type;
        const char* text;
    } cases[] = {
        {IMPRESSION, "IMPRESSION"}, {LANDINGPAGE, "LANDINGPAGE"}, {STOREINFO, "STOREINFO"},   {MAP, "MAP"},
        {ROUTE, "ROUTE"},           {ARRIVAL, "ARRIVAL"},         {COUPONCODE, "COUPONCODE"}, {USERSAVE, "USERSAVE"},
        {PHONECALL, "PHONECALL"},   {WEBURL, "WEBURL"},           {WAPURL, "WAPURL"},         {SMS, "SMS"},
        {UNKNOWN, "UNKNOWN"},
    };
    // Thirteen texts for values starting at 1, which is why the lookup below subtracts one; value
    // 0 has no entry at all.
    static_assert(sizeof(enUserActionType) / sizeof(enUserActionType[0]) == 13, "no text for value 0");
    for (const auto& c : cases) {
        EXPECT_STREQ(c.text, enUserActionType[c.type - 1]) << "value " << int(c.type);
    }
}

TEST(QEXConstantsTest, ImageTypeTextIsEntryValue)
{
    EXPECT_STREQ("BINARY", enImageType[BINARY]);
    EXPECT_STREQ("URL", enImageType[URL]);
}

TEST(QEXConstantsTest, RequestKindsSitAtTheirCallSiteIndices)
{
    EXPECT_STREQ("endusercheckin", enRequestType[0]);
    EXPECT_STREQ("enduseractions", enRequestType[2]);
}

TEST(QEXConstantsTest, EnumerationsHaveTheirWireWidths)
{
    EXPECT_EQ(1u, sizeof(EImageType));
    EXPECT_EQ(2u, sizeof(ESizesTypeCode));
    EXPECT_EQ(1u, sizeof(EUserActionType));
    EXPECT_EQ(1u, sizeof(EAdType));
}

TEST(QEXConstantsTest, AdTypeTextsMapBackToTheirCodes)
{
    // Walks every value from error to halvex inclusive, which relies on them being consecutive; as
    // with action types, texts sit at value minus one.
    for (int value = error; value <= halvex; ++value) {
        // Starts from config, a code outside the walked range, so a call that reports success
        // without writing the type fails the comparison below.
        EAdType type = config;
        ASSERT_TRUE(Tavro::AdTypeFromText(enAdType[value - 1], type)) << enAdType[value - 1];
        EXPECT_EQ(value, type);
    }
}

TEST(QEXConstantsTest, AdTypeTextMustMatchExactly)
{
    // Wrong case, a name from another table, leading or trailing blanks, a trailing newline and
    // the empty string must all be rejected.
    const char* const unknown[] = {"Text", "HALVEX", "config", "video", "", "text ", " image", "error\n"};
    for (const char* typeText : unknown) {
        EAdType type = image;
        EXPECT_FALSE(Tavro::AdTypeFromText(typeText, type)) << '"' << typeText << '"';
        EXPECT_EQ(image, type) << "a failed search leaves the type alone";
    }
}

TEST(QEXConstantsTest, ElementNameTablesHoldDistinctNames)
{
    const std::set<std::string> halvexNames(std::begin(enHalvexXmlParserNodeNameParameterType),
                                            std::end(enHalvexXmlParserNodeNameParameterType));
    // A set drops repeats, so a size of 18 means the halvex element-name table holds 18 different
    // names, and the image-ad table 5.
    EXPECT_EQ(18u, halvexNames.size());
    const std::set<std::string> imageAd(std::begin(enImageAdNodeNameParameterType),
                                        std::end(enImageAdNodeNameParameterType));
    EXPECT_EQ(5u, imageAd.size());
    // Readers address these by fixed index.
    EXPECT_STREQ("expirydate", enHalvexXmlParserNodeNameParameterType[3]);
    EXPECT_STREQ("storefrontid", enHalvexXmlParserNodeNameParameterType[5]);
    EXPECT_STREQ("enduserid", enHalvexXmlParserNodeNameParameterType[17]);
    EXPECT_STREQ("clickurl", enImageAdNodeNameParameterType[4]);
}

}  // namespace
