#include "JsonText.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace ToolsText { namespace {

TEST(JsonTextTest, QuotesTextAsValidJson)
{
    // The explicit length keeps the embedded NUL in the input.
    const std::pair<std::string, std::string> cases[] = {
        {"plain", "\"plain\""},
        {"say \"hi\" \\ bye", "\"say \\\"hi\\\" \\\\ bye\""},
        {"a\nb\tc\r", "\"a\\nb\\tc\\r\""},
        {std::string("\x01\x1F\x7F", 3), "\"\\u0001\\u001f\\u007f\""},
        {std::string("nul\0in", 6), "\"nul\\u0000in\""},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "\"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\""},
        {"bad\xFF", "\"bad\\ufffd\""},
        {"cut\xC3", "\"cut\\ufffd\""},
        {"\xC0\xAF", "\"\\ufffd\\ufffd\""},             // overlong form of "/"
        {"\xED\xA0\x80", "\"\\ufffd\\ufffd\\ufffd\""},  // a lone surrogate
    };
    for (const auto& c : cases) {
        EXPECT_EQ(JsonText::Quote(c.first), c.second);
    }
}

}}  // namespace ToolsText
