/*
 * Checks JsonLine, which builds one JSON object as a line of text. Add chains members in call
 * order and keeps numbers, booleans, text and string lists as their JSON types. Quote escapes any
 * byte string so that the result is valid JSON, replacing bytes that are not UTF-8. Merge appends
 * another line's members after its own. Each quoted case is also read back with Boost's
 * property-tree JSON parser to prove it parses.
 */
#include "JsonLine.h"

#include <gtest/gtest.h>

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include <sstream>

namespace VunaSim { namespace {

TEST(JsonLineTest, MembersKeepTheirOrderAndTypes)
{
    JsonLine line;
    // The double prints with six decimals, so 39.9526 becomes 39.952600.
    line.Add("t", std::int64_t{30000}).Add("kind", "request").Add("fix", false).Add("lat", 39.9526);
    line.Add("args", std::vector<std::string>{"url:http://x", "b"});
    EXPECT_EQ("{\"t\":30000,\"kind\":\"request\",\"fix\":false,\"lat\":39.952600,\"args\":[\"url:http://x\",\"b\"]}",
              line.ToString());
}

TEST(JsonLineTest, TextIsEscapedSoThatEveryLineParses)
{
    struct Case {
        std::string text;
        std::string quoted;
    };
    const Case cases[] = {
        {"plain", "\"plain\""},
        {"say \"hi\"\\", "\"say \\\"hi\\\"\\\\\""},
        {"No Ads.\n", "\"No Ads.\\n\""},
        {std::string("a\x01z", 3), "\"a\\u0001z\""},
        {"caf\xc3\xa9", "\"caf\xc3\xa9\""},         // UTF-8 passes
        {"bad \xff byte", "\"bad \\ufffd byte\""},  // not UTF-8
        {"cut \xe2\x82", "\"cut \\ufffd\\ufffd\""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.quoted, JsonLine::Quote(c.text)) << c.text;
        std::istringstream in("{\"v\":" + JsonLine::Quote(c.text) + "}");
        boost::property_tree::ptree tree;
        EXPECT_NO_THROW(boost::property_tree::read_json(in, tree)) << c.text;
    }
}

TEST(JsonLineTest, MergeAppendsAnotherLinesMembers)
{
    JsonLine head;
    // Merging an empty line adds nothing and leaves no stray comma, and merging into an empty line
    // has no leading comma.
    head.Add("t", 1).Merge(JsonLine()).Merge(JsonLine().Add("a", "b"));
    EXPECT_EQ("{\"t\":1,\"a\":\"b\"}", head.ToString());
    EXPECT_EQ("{\"a\":\"b\"}", JsonLine().Merge(JsonLine().Add("a", "b")).ToString());
}

}}  // namespace VunaSim
