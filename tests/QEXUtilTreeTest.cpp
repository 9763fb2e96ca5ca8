// The walks over a parsed Halvex ad: store-front id, pictures and actions.
#include <string>

#include <gtest/gtest.h>

#include "QEXUtil.h"
#include "XmlTestDocument.h"

namespace {

using Tavro::QEXUtil;

// An empty expected text means the walk found nothing.
struct TreeCase {
    const char* message;  // a whole <message> element
    const char* expected;
};

// The id is read from the first storefront child of the message, as plain or CDATA text. An id
// directly under message is ignored, and a later storefront is not searched once the first is
// found. Element names are case-sensitive, and a null element gives empty text.
TEST(QEXUtilTreeTest, StoreFrontIdIsUnderStorefront)
{
    const TreeCase cases[] = {
        {"<message><storefront><storefrontid>1234</storefrontid></storefront></message>", "1234"},
        {"<message><storefront><storefrontid><![CDATA[s-77]]></storefrontid></storefront></message>", "s-77"},
        {"<message><storefront>\n <name>x</name><storefrontid>9</storefrontid></storefront></message>", "9"},
        {"<message><storefront><storefrontid></storefrontid></storefront></message>", ""},
        {"<message><storefront><storefrontid><![CDATA[]]></storefrontid></storefront></message>", ""},
        {"<message><storefrontid>9</storefrontid></message>", ""},
        {"<message><storefront/><storefront><storefrontid>9</storefrontid></storefront></message>", ""},
        {"<message><StoreFront><storefrontid>9</storefrontid></StoreFront></message>", ""},
    };
    for (const TreeCase& c : cases) {
        XmlTestDocument doc(c.message);
        // GetHalvexAdStoreFrontidDataFromXML takes the element, not the document, and returns
        // empty text when nothing matches.
        EXPECT_EQ(c.expected, QEXUtil::GetHalvexAdStoreFrontidDataFromXML(doc.Element("message"))) << c.message;
    }
    EXPECT_EQ("", QEXUtil::GetHalvexAdStoreFrontidDataFromXML(nullptr));
}

// Type texts here follow the server's habit of a digit and a blank ("1 ").
const char* const FOUR_IMAGES = "<message>\n"
                                "  <image><url>http://img.example/banner.png</url><type>1 </type></image>\n"
                                "  <image><data>TEFORElORw==</data><type>2 </type></image>\n"
                                "  <image><url><![CDATA[http://img.example/coupon.png]]></url><type>3 </type></image>\n"
                                "  <image><data>SUNPTg==</data><type>4 </type></image>\n"
                                "</message>";

// Types 1 to 4 each pick their own image, whether the picture is in url or data, plain or CDATA.
// The result points into the parsed document's text, so it is valid only while doc lives.
TEST(QEXUtilTreeTest, EachImageTypeFindsItsPicture)
{
    XmlTestDocument doc(FOUR_IMAGES);
    const char* const expected[] = {"http://img.example/banner.png", "TEFORElORw==", "http://img.example/coupon.png",
                                    "SUNPTg=="};
    for (int type = 1; type <= 4; ++type) {
        const char* found = QEXUtil::GetHalvexImageDataFromXML(doc.Element("message"), type);
        EXPECT_STREQ(expected[type - 1], found) << "type " << type;
        // The text is the document's own, not a copy.
        EXPECT_TRUE(found >= doc.Text().data() && found < doc.Text().data() + doc.Text().size());
    }
    // No image has type 5, so the result is an empty text, not null.
    EXPECT_STREQ("", QEXUtil::GetHalvexImageDataFromXML(doc.Element("message"), 5));
}

// type is the image type asked for; an empty expected text means no picture was found.
struct ImageCase {
    const char* note;
    const char* message;
    int type;
    const char* expected;
};

// A one-character type text, "1", matches type 4 and not type 1. Longer texts match by their first
// character, so "32" is type 3; CDATA counts like plain text, and a leading non-digit matches
// nothing.
TEST(QEXUtilTreeTest, TypeDigitRule)
{
    const ImageCase cases[] = {
        {"one character means icon", "<message><image><url>u</url><type>1</type></image></message>", 4, "u"},
        {"one character is not its own digit", "<message><image><url>u</url><type>1</type></image></message>", 1, ""},
        {"digit and blank", "<message><image><url>u</url><type>1 </type></image></message>", 1, "u"},
        {"first of two digits", "<message><image><url>u</url><type>32</type></image></message>", 3, "u"},
        {"CDATA type", "<message><image><url>u</url><type><![CDATA[2 ]]></type></image></message>", 2, "u"},
        {"no digit", "<message><image><url>u</url><type>x1</type></image></message>", 1, ""},
    };
    for (const ImageCase& c : cases) {
        XmlTestDocument doc(c.message);
        EXPECT_STREQ(c.expected, QEXUtil::GetHalvexImageDataFromXML(doc.Element("message"), c.type)) << c.note;
    }
}

// The walk begins at the first image child, goes through consecutive image siblings only and stops
// at the first other element. An image whose type is empty or not its last child is skipped. The
// first image of the asked type ends the walk even when its url or data is missing or empty.
TEST(QEXUtilTreeTest, ImageWalkStaysInTheRunOfImages)
{
    const ImageCase cases[] = {
        {"run broken before the coupon",
         "<message><image><url>b</url><type>1 </type></image><promo/>"
         "<image><url>c</url><type>3 </type></image></message>",
         3, ""},
        {"images need not come first", "<message><callstoaction/><image><url>b</url><type>1 </type></image></message>",
         1, "b"},
        {"no images", "<message><callstoaction/></message>", 1, ""},
        {"untyped image is passed over",
         "<message><image><url>a</url><type>1 </type><extra/></image>"
         "<image><url>b</url><type>1 </type></image></message>",
         1, "b"},
        {"empty type is passed over",
         "<message><image><url>a</url><type></type></image><image><url>b</url><type>1 </type></image></message>", 1,
         "b"},
        {"first match ends the walk even without url or data",
         "<message><image><link>a</link><type>2 </type></image><image><url>b</url><type>2 </type></image></message>", 2,
         ""},
        {"empty url", "<message><image><url/><type>1 </type></image></message>", 1, ""},
        {"first of two matches",
         "<message><image><data>first</data><type>4 </type></image>"
         "<image><data>second</data><type>4 </type></image></message>",
         4, "first"},
    };
    // Each document is parsed fresh, so the returned text is compared while its document still
    // exists.
    for (const ImageCase& c : cases) {
        XmlTestDocument doc(c.message);
        EXPECT_STREQ(c.expected, QEXUtil::GetHalvexImageDataFromXML(doc.Element("message"), c.type)) << c.note;
    }
    // A null message gives empty text, not null.
    EXPECT_STREQ("", QEXUtil::GetHalvexImageDataFromXML(nullptr, 1));
}

// Each action text is followed by " , ", so a non-empty list ends in a separator. The list starts
// at the first calltoaction inside callstoaction, and a message without one gives empty text.
TEST(QEXUtilTreeTest, OfferedActionsAreListedWithTrailingSeparators)
{
    const TreeCase cases[] = {
        {"<message><callstoaction>"
         "<calltoaction><action><![CDATA[PHONECALL]]></action><data><![CDATA[555]]></data></calltoaction>"
         "<calltoaction><action><![CDATA[WEBURL]]></action></calltoaction>"
         "<calltoaction><action>MAP</action></calltoaction>"
         "</callstoaction></message>",
         "PHONECALL , WEBURL , MAP , "},
        {"<message><callstoaction><calltoaction><action>WEBURL</action></calltoaction></callstoaction></message>",
         "WEBURL , "},
        {"<message><image/></message>", ""},
        {"<message><callstoaction/></message>", ""},
        // Elements without a (non-empty) action contribute nothing.
        {"<message><callstoaction><calltoaction/><calltoaction><action></action></calltoaction>"
         "<calltoaction><action>MAP</action></calltoaction></callstoaction></message>",
         "MAP , "},
        // Later siblings count whatever their name; earlier ones do not.
        {"<message><callstoaction><other><action>SMS</action></other>"
         "<calltoaction><action>MAP</action></calltoaction><offer><action>ROUTE</action></offer>"
         "</callstoaction></message>",
         "MAP , ROUTE , "},
        // A text node ends the list.
        {"<message><callstoaction><calltoaction><action>MAP</action></calltoaction>stray text"
         "<calltoaction><action>ROUTE</action></calltoaction></callstoaction></message>",
         "MAP , "},
    };
    for (const TreeCase& c : cases) {
        XmlTestDocument doc(c.message);
        // The second argument stays 5 throughout, so only the message changes the result.
        EXPECT_EQ(c.expected, QEXUtil::GetHalvexCalltoActionDataFromXML(doc.Element("message"), 5)) << c.message;
    }
    EXPECT_EQ("", QEXUtil::GetHalvexCalltoActionDataFromXML(nullptr, 5));
}

}  // namespace
