/*
 * Checks Utf8Text: which texts count as printable and how each rejected byte is escaped. The cases
 * cover controls, DEL, C1, truncation, overlong forms, surrogates and values above U+10FFFF.
 * SequenceLength is checked at each character of a mixed string.
 */
#include "Utf8Text.h"

#include <gtest/gtest.h>

#include <string>

namespace ToolsText { namespace {

struct TextCase {
    std::string text;
    bool printable;
    std::string escaped;
};

TEST(Utf8TextTest, PrintableTextPassesAndAnythingElseIsEscapedByteByByte)
{
    // The escaped text doubles as the failure message for the printable check.
    const TextCase cases[] = {
        {"plain words", true, "plain words"},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", true, "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
        {"back\\slash", true, "back\\\\slash"},
        {"line\nbreak\ttab", false, "line\\x0Abreak\\x09tab"},
        {std::string("nul\0", 4), false, "nul\\x00"},
        {"del\x7F", false, "del\\x7F"},
        {"c1\xC2\x85", false, "c1\\xC2\\x85"},  // U+0085, a C1 control
        {"bad\xFF", false, "bad\\xFF"},
        {"cut\xE2\x82", false, "cut\\xE2\\x82"},
        {"\xC0\xAF", false, "\\xC0\\xAF"},                    // overlong form of "/"
        {"\xED\xA0\x80", false, "\\xED\\xA0\\x80"},           // a lone surrogate
        {"\xF4\x90\x80\x80", false, "\\xF4\\x90\\x80\\x80"},  // above U+10FFFF
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(c.printable, Utf8Text::IsPrintable(c.text)) << c.escaped;
        EXPECT_EQ(c.escaped, Utf8Text::Escaped(c.text));
    }
}

TEST(Utf8TextTest, SequenceLengthCountsTheBytesOfOneWellFormedCharacter)
{
    // Byte offsets: 'a' at 0, the two-byte character at 1-2, the three-byte one at 3-5, the
    // four-byte one at 6-9, and a stray 0x80 at 10.
    const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\x80";
    EXPECT_EQ(1u, Utf8Text::SequenceLength(text, 0));
    EXPECT_EQ(2u, Utf8Text::SequenceLength(text, 1));
    EXPECT_EQ(3u, Utf8Text::SequenceLength(text, 3));
    EXPECT_EQ(4u, Utf8Text::SequenceLength(text, 6));
    EXPECT_EQ(0u, Utf8Text::SequenceLength(text, 10)) << "a lone continuation byte";
}

}}  // namespace ToolsText
