/*
 * Checks NestingDepth against the element depth a parser would reach. The count must never fall
 * below what a parser would hold open, even when quotes, CDATA, comments or odd closing names
 * could mislead a scan. Ordinary inputs must stay at or under MAX_NESTING_DEPTH, while very deep
 * nesting must land above it.
 */
#include <string>

#include <gtest/gtest.h>

#include "XMLNestingDepth.h"

using Tavro::util::xml::MAX_NESTING_DEPTH;
using Tavro::util::xml::NestingDepth;

namespace {

struct DepthCase {
    const char* name;
    std::string text;
    // A lower bound only; the count may exceed it, as long as it stays within the limit.
    std::size_t atLeast;  // the parser would hold this many elements open
};

// All opens come first, then all closes: Nested("<a>", "</a>", 2) gives "<a><a></a></a>".
std::string Nested(const std::string& open, const std::string& close, int levels) {
    std::string text;
    for (int i = 0; i < levels; ++i) {
        text += open;
    }
    for (int i = 0; i < levels; ++i) {
        text += close;
    }
    return text;
}

}  // namespace

TEST(XMLNestingDepthTest, NeverCountsLessThanTheParserWouldOpen) {
    const DepthCase cases[] = {
        {"empty", "", 0},
        {"one element", "<ad/>", 0},
        {"an ad answer", "<ad type=\"halvex\"><xhtml><ilapresponse><message><image><data>x</data></image>"
                         "</message></ilapresponse></xhtml></ad>",
         5},
        {"quoted '>' and '/>'", Nested("<n a=\"/>\" b='>'>", "</n>", 50), 50},
        {"tags inside CDATA do not count", "<a><![CDATA[<b><c><d>]]></a>", 1},
        {"tags inside a comment do not count", "<a><!-- <b><c> --></a>", 1},
        {"a closing tag whose name holds '<'", "<a><b></b<></a>", 2},
    };
    for (const DepthCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Over-counting is allowed here; under-counting would let deeper input past the check.
        EXPECT_GE(NestingDepth(c.text), c.atLeast);
        EXPECT_LE(NestingDepth(c.text), MAX_NESTING_DEPTH);
    }
}

TEST(XMLNestingDepthTest, HostileNestingIsReportedAboveTheLimit) {
    // Each of these would make the recursive parser exhaust the stack.
    EXPECT_GT(NestingDepth(Nested("<a>", "</a>", 100000)), MAX_NESTING_DEPTH);
    // A quoted "/>" must not be taken as a self-closing tag, or each level would count as closed
    // at once.
    EXPECT_GT(NestingDepth(Nested("<n a=\"/>\">", "</n>", 100000)), MAX_NESTING_DEPTH);
}
