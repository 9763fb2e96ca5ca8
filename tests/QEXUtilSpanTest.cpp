// The text-search extractions over a raw ad answer.
#include "QEXUtil.h"

#include <string>

#include <gtest/gtest.h>

namespace {

using Tavro::QEXUtil;

// An empty expected text stands for both an empty span and no match.
struct SpanCase {
    const char* response;
    const char* expected;
};

// The URL is the text between the first <clickurl> and the first </clickurl> after it, taken
// verbatim. Entities stay escaped and blanks stay; an earlier end tag is skipped, a missing end
// gives empty text, and tag case must match.
TEST(QEXUtilSpanTest, ClickUrlIsTheFirstCompleteSpan)
{
    const SpanCase cases[] = {
        {"<ad><clickurl>http://shop.example/?a=1&amp;b=2</clickurl></ad>", "http://shop.example/?a=1&amp;b=2"},
        {"<clickurl></clickurl>", ""},
        {"<clickurl> padded </clickurl>", " padded "},
        {"</clickurl><clickurl>http://never.closed", ""},
        {"</clickurl><clickurl>http://later</clickurl>", "http://later"},
        {"<clickurl>first</clickurl><clickurl>second</clickurl>", "first"},
        {"<ClickUrl>x</ClickUrl>", ""},
        {"", ""},
    };
    for (const SpanCase& c : cases) {
        EXPECT_EQ(c.expected, QEXUtil::GetAdUrlDataFromXML(c.response)) << c.response;
    }
}

// The first end tag after <text> closes the span even past another start tag, so inner tags come
// back as raw text; <texts> and <Text> do not match.
TEST(QEXUtilSpanTest, TextAdTextIsTheFirstTextElement)
{
    const SpanCase cases[] = {
        {"<ad type=\"text\"><text>Hello</text><text>World</text></ad>", "Hello"},
        {"<text>a<text>b</text>c</text>", "a<text>b"},  // no nesting
        {"<text>unterminated", ""},
        {"<texts>no</texts>", ""},
        {"<Text>no</Text>", ""},
    };
    for (const SpanCase& c : cases) {
        EXPECT_EQ(c.expected, QEXUtil::GetTextAdTextDataFromXML(c.response)) << c.response;
    }
}

struct ElementCase {
    const char* response;
    const char* element;
    const char* expected;
};

// Any element name works if its start tag is exactly <name> with no attributes and a matching
// </name> follows. The content is returned unchecked, so "x50" comes back as is.
TEST(QEXUtilSpanTest, ImageAdFieldsAreBetweenPlainTags)
{
    const char* const ad = "<ad type=\"image\"><url>http://img.example/b.png</url><alt>Joe's</alt>"
                           "<width>320</width><height>x50</height><clickurl>http://joe.example</clickurl></ad>";
    const ElementCase cases[] = {
        {ad, "url", "http://img.example/b.png"},
        {ad, "alt", "Joe's"},
        {ad, "width", "320"},
        {ad, "height", "x50"},
        {ad, "clickurl", "http://joe.example"},
        {ad, "depth", ""},
        {"<width unit=\"px\">320</width>", "width", ""},  // only the plain start tag counts
        {"<width>320</height>", "width", ""},
    };
    for (const ElementCase& c : cases) {
        EXPECT_EQ(c.expected, QEXUtil::GetImageAdNodeDataFromXML(c.response, c.element)) << c.element;
    }
}

// A value counts only as a CDATA section right after <name>: plain text gives empty text, while
// the section's content comes back whole, blanks and angle brackets included. <storefrontname>
// does not contain <name>, so it is not taken.
TEST(QEXUtilSpanTest, HalvexFieldsAreTheCdataContent)
{
    const char* const ad =
        "<ilapresponse><storefrontname><![CDATA[not the name]]></storefrontname>"
        "<name><![CDATA[Joe's Pizza]]></name><expirydate><![CDATA[2011.04.30.23.59.59]]></expirydate>"
        "<addr1>plain text</addr1><addr2><![CDATA[]]></addr2><phone><![CDATA[ 555 <1000> ]]></phone>"
        "</ilapresponse>";
    const ElementCase cases[] = {
        {ad, "name", "Joe's Pizza"},
        {ad, "expirydate", "2011.04.30.23.59.59"},
        {ad, "addr1", ""},  // no CDATA section
        {ad, "addr2", ""},
        {ad, "phone", " 555 <1000> "},
        {ad, "couponcode", ""},
        {"<a%b><![CDATA[odd]]></a%b>", "a%b", "odd"},  // the name is inserted unchanged
        {"<name><![CDATA[one]]></name><name><![CDATA[two]]></name>", "name", "one"},
    };
    for (const ElementCase& c : cases) {
        EXPECT_EQ(c.expected, QEXUtil::GetHalvexAdNodeDataFromXML(c.response, c.element)) << c.element;
    }
}

// The action name is looked up as CDATA inside an action element, then the CDATA of the next data
// element is taken, wherever it lies. Names are case-sensitive, and data without its closing tag
// gives empty text.
TEST(QEXUtilSpanTest, ActionDataFollowsItsActionElement)
{
    const char* const ad =
        "<action><![CDATA[PHONECALL]]></action>\n  <data><![CDATA[555-1000]]></data>"
        "<action><![CDATA[WEBURL]]></action><data><![CDATA[http://joe.example]]></data>"
        "<action><![CDATA[MAP]]></action><action><![CDATA[WAPURL]]></action><data><![CDATA[wap://joe]]></data>"
        "<action><![CDATA[SMS]]></action><note><![CDATA[no data here]]></data>";
    const ElementCase cases[] = {
        {ad, "PHONECALL", "555-1000"},
        {ad, "WEBURL", "http://joe.example"},
        {ad, "WAPURL", "wap://joe"},
        // The search runs on to the next data element, even past another action.
        {ad, "MAP", "wap://joe"},
        {ad, "SMS", ""},
        {ad, "phonecall", ""},
        {ad, "ROUTE", ""},
        {"<action><![CDATA[PHONECALL]]></action><data><![CDATA[555-1000]]>", "PHONECALL", ""},
    };
    for (const ElementCase& c : cases) {
        EXPECT_EQ(c.expected, QEXUtil::GetHalvexAdActionTypeFromXML(c.response, c.element)) << c.element;
    }
}

// A non-empty result needs <ilapresponse> and a later </ilapresponse>, written in lower case; a
// self-closing tag or an end tag before the start does not count.
TEST(QEXUtilSpanTest, ResponseIsEmptyWithoutACompleteIlapresponse)
{
    const struct {
        const char* response;
        bool empty;
    } cases[] = {
        {"<ad><xhtml><ilapresponse><name>x</name></ilapresponse></xhtml></ad>", false},
        {"<ilapresponse></ilapresponse>", false},
        {"<ad><ilapresponse/></ad>", true},
        {"<ilapresponse>cut short", true},
        {"</ilapresponse><ilapresponse>", true},
        {"<ILAPRESPONSE></ILAPRESPONSE>", true},
        {"", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.empty, QEXUtil::IsHalvexAdNodeDataEmpty(c.response)) << c.response;
    }
}

}  // namespace
