/*
 * Checks EscapeText against a table in which each input has its expected output under both
 * apostrophe choices, so a difference shows which setting it belongs to.
 */
#include "xmlguard/XMLEscape.h"

#include <gtest/gtest.h>

#include <string>

namespace xmlguard { namespace {

struct EscapeCase {
    std::string text;
    std::string kept;     // Apostrophe::Kept
    std::string escaped;  // Apostrophe::Escaped
};

TEST(XMLEscapeTest, MarkupCharactersBecomeEntitiesAndTheApostropheOnlyWhenAsked)
{
    // "&amp;" becoming "&amp;amp;" shows that an existing entity is escaped again. The 7-byte
    // string shows that a zero byte and UTF-8 bytes survive untouched.
    const EscapeCase cases[] = {
        {"", "", ""},
        {"plain text", "plain text", "plain text"},
        {"a&b<c>d\"e", "a&amp;b&lt;c&gt;d&quot;e", "a&amp;b&lt;c&gt;d&quot;e"},
        {"Joe's", "Joe's", "Joe&apos;s"},
        {"&amp;", "&amp;amp;", "&amp;amp;"},  // an entity in the text is text
        {"]]>", "]]&gt;", "]]&gt;"},
        {std::string("caf\xC3\xA9\0\n", 7), std::string("caf\xC3\xA9\0\n", 7), std::string("caf\xC3\xA9\0\n", 7)},
    };
    for (const EscapeCase& c : cases) {
        EXPECT_EQ(c.kept, EscapeText(c.text, Apostrophe::Kept)) << c.text;
        EXPECT_EQ(c.escaped, EscapeText(c.text, Apostrophe::Escaped)) << c.text;
    }
}

}}  // namespace xmlguard
