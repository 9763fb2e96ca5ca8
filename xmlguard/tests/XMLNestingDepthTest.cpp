#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <rapidxml/rapidxml.hpp>

#include "xmlguard/XMLNestingDepth.h"

using xmlguard::MAX_NESTING_DEPTH;
using xmlguard::NestingDepth;
using xmlguard::UNREADABLE_DEPTH;

namespace {

std::string Repeat(const std::string& piece, int times)
{
    std::string text;
    text.reserve(piece.size() * times);
    for (int i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

std::string Nested(const std::string& open, const std::string& close, int levels)
{
    return Repeat(open, levels) + Repeat(close, levels);
}

// Whether rapidxml itself reads the text (small texts only: it recurses).
bool ParserReads(const std::string& text)
{
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    rapidxml::xml_document<> document;
    try {
        document.parse<0>(buffer.data());
    } catch (const rapidxml::parse_error&) {
        return false;
    }
    return true;
}

// The root of the answer the fuzzer found: a double quote inside an
// attribute name, which the parser takes as part of the name.
const char QUOTE_IN_ATTRIBUTE_NAME[] = "<ad ty\"e='halvex' a=\"&lt;&#65;\">";

}  // namespace

// Texts the parser reads: the scan gives the number of elements open at the
// deepest point, and agrees with the parser that the text is readable.
TEST(XMLNestingDepthTest, ReadsTheDepthTheParserReaches)
{
    const struct {
        const char* name;
        std::string text;
        std::size_t depth;
    } cases[] = {
        {"empty", "", 0},
        {"only blanks and a byte order mark", "\xEF\xBB\xBF \r\n\t", 0},
        {"one empty element", "<ad/>", 0},
        {"an ad answer",
         "<?xml version=\"1.0\"?><ad type=\"halvex\"><xhtml><ilapresponse><message><image><data>x</data></image>"
         "</message></ilapresponse></xhtml></ad>",
         6},
        {"quoted '>' and '/>' in values", Nested("<n a=\"/>\" b='>'>", "</n>", 50), 50},
        {"a quote inside an attribute name", std::string(QUOTE_IN_ATTRIBUTE_NAME) + "<x><y/></x></ad>", 2},
        {"a name holding '<', '!' and '='", "<a<b!c=><x/></a<b!c=>", 1},
        {"blanks around '=' and before '>'", "<a  k \t=\n'v'  ><b k=\"1\"/></a >", 1},
        {"tags inside CDATA do not count", "<a><![CDATA[<b><c><d>]]></a>", 1},
        {"tags inside a comment do not count", "<a><!-- <b><c> --></a>", 1},
        {"tags inside an instruction do not count", "<a><?pi <b><c> ?></a>", 1},
        {"tags inside a DOCTYPE's brackets do not count", "<!DOCTYPE a [<!ENTITY x \"<b>\"> [<c>]]><a/>", 0},
        {"an unknown '<!' node ends at its first '>'", "<a><!ELEMENT <b></a>", 1},
        {"a closing tag whose name holds '<'", "<a><b></b<></a>", 2},
        {"references in text and values", "<a k=\"&amp;&apos;&quot;&gt;&lt;&#65;&#x41;&#x10FFFF;&nope\">&#1a;&#0;&</a>",
         1},
        {"an overlong number wraps around as in the parser", "<a>&#18446744073709551617;</a>", 1},
        {"text after the closing tag's name", "<a><b>x</b   ></a>", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.depth, NestingDepth(c.text));
        EXPECT_TRUE(ParserReads(c.text)) << "the table is wrong: the parser refuses this text";
    }
}

// The answer the fuzzer found: the parser builds a tree seven deep, which the
// first reading of tags missed entirely.
TEST(XMLNestingDepthTest, TheFuzzersFindingIsMeasured)
{
    std::ifstream file(TAVRO_FUZZ_CORPUS "/ad_answer/quote_in_attribute_name.xml", std::ios::binary);
    ASSERT_TRUE(file) << "the finding is missing from the fuzz corpus";
    const std::string finding((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(ParserReads(finding));
    EXPECT_EQ(7u, NestingDepth(finding));
}

// Texts the parser refuses: it stops with an error, possibly after
// recursing, so the scan never lets them through.
TEST(XMLNestingDepthTest, WhatTheParserRefusesIsUnreadable)
{
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"a quote in an attribute name, then an element that never closes",
         std::string(QUOTE_IN_ATTRIBUTE_NAME) + "<xhtml><message></image<clickurl>><x/>"},
        {"an attribute without a value", "<a k><b/></a>"},
        {"an attribute value without quotes", "<a k=v></a>"},
        {"an attribute value that never ends", "<a k=\"v></a>"},
        {"an element that never closes", "<a><b></b>"},
        {"text at the top level", "x<a/>"},
        {"a closing tag at the top level", "</a><a/>"},
        {"a closing tag without '>'", "<a></a x>"},
        {"an element without a name", "<a>< b/></a>"},
        {"'/' without '>'", "<a/ >"},
        {"a numeric reference beyond Unicode", "<a>&#x110000;</a>"},
        {"a numeric reference without ';'", "<a k='&#65'/>"},
        {"a comment that never ends", "<a><!-- x --</a>"},
        {"CDATA that never ends", "<a><![CDATA[ x ]></a>"},
        {"an instruction that never ends", "<?xml version=\"1.0\"><a/>"},
        {"a DOCTYPE whose brackets never close", "<!DOCTYPE a [[]><a/>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UNREADABLE_DEPTH, NestingDepth(c.text));
        EXPECT_FALSE(ParserReads(c.text)) << "the table is wrong: the parser reads this text";
    }
}

// Each of these would make the recursive parser exhaust the stack.
TEST(XMLNestingDepthTest, HostileNestingIsReportedAboveTheLimit)
{
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"elements 100000 deep", Nested("<a>", "</a>", 100000)},
        {"elements 100000 deep behind quoted '/>'", Nested("<n a=\"/>\">", "</n>", 100000)},
        // 2.8 MB, under the body cap: without a reading of names as the
        // parser's, the root's attribute hid everything behind it.
        {"400000 elements behind a quote in an attribute name",
         "<ad ty\"e='halvex' a=\"1\">" + Nested("<a>", "</a>", 400000)},
        {"400000 elements that never close", Repeat("<a>", 400000)},
        {"one more than allowed", Nested("<a>", "</a>", MAX_NESTING_DEPTH + 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_GT(NestingDepth(c.text), MAX_NESTING_DEPTH);
    }
    EXPECT_EQ(MAX_NESTING_DEPTH, NestingDepth(Nested("<a>", "</a>", MAX_NESTING_DEPTH)));
}

// The text ends at its first zero byte, as it does for the parser.
TEST(XMLNestingDepthTest, TheTextEndsAtItsFirstZeroByte)
{
    EXPECT_EQ(1u, NestingDepth(std::string("<a></a>\0<b><c>", 14)));
    EXPECT_EQ(UNREADABLE_DEPTH, NestingDepth(std::string("<a>\0</a>", 8)));
}
