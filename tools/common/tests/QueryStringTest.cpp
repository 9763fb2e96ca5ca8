/*
 * Checks QueryString parsing on encoded names and values, a literal '+', pairs without '=', empty
 * pairs, repeated names, malformed escapes anywhere, and lookups that fall back.
 */
#include "QueryString.h"

#include <gtest/gtest.h>

namespace ToolsText { namespace {

struct DecodeCase {
    const char* query;
    const char* name;
    const char* value;
};

TEST(QueryStringTest, DecodesNamesAndValues)
{
    // Each case parses the query and looks up one name; the first matching value must equal the
    // expected text.
    const DecodeCase cases[] = {
        {"a=endusercheckin", "a", "endusercheckin"},
        {"keywords=fish%20%26%20chips&x=1", "keywords", "fish & chips"},
        {"partnerName=A%3DB%26C", "partnerName", "A=B&C"},
        {"phone=%2B15551234", "phone", "+15551234"},
        {"phone=+15551234", "phone", "+15551234"},  // a plus is a plus, not a blank
        {"k=caf%C3%A9", "k", "caf\xC3\xA9"},
        {"k=%e2%82%ac", "k", "\xE2\x82\xAC"},  // lower-case hex digits
        {"n%61me=x", "name", "x"},
        {"flag", "flag", ""},
        {"empty=", "empty", ""},
        {"a=first&a=second", "a", "first"},  // a repeated name cannot override the first
        {"&&a=1&", "a", "1"},
        {"geoLocation=39.952600,-75.165200", "geoLocation", "39.952600,-75.165200"},
    };
    for (const DecodeCase& c : cases) {
        const std::optional<QueryString> query = QueryString::Parse(c.query);
        ASSERT_TRUE(query.has_value()) << c.query;
        const std::string* value = query->Find(c.name);
        ASSERT_NE(value, nullptr) << c.query;
        EXPECT_EQ(*value, c.value) << c.query;
    }
}

TEST(QueryStringTest, RefusesMalformedEscapes)
{
    // "%=1" fails in the name. In "a=%%41", the first '%' is followed by "%4", which is not two
    // hex digits, so the escape is refused even though "%41" would be valid.
    for (const char* query : {"a=%", "a=%4", "a=100%", "a=%zz", "a=%4g", "%=1", "a=ok&b=%G0", "a=%%41"}) {
        EXPECT_FALSE(QueryString::Parse(query).has_value()) << query;
    }
}

TEST(QueryStringTest, MissingParameterFallsBack)
{
    const std::optional<QueryString> query = QueryString::Parse("a=1");
    ASSERT_TRUE(query.has_value());
    EXPECT_EQ(query->Find("b"), nullptr);
    // Find compares bytes exactly, so "A" does not find "a".
    EXPECT_EQ(query->Find("A"), nullptr);  // names are case-sensitive
    EXPECT_EQ(query->Get("b", "fallback"), "fallback");
    EXPECT_EQ(query->Get("a", "fallback"), "1");
}

}}  // namespace ToolsText
