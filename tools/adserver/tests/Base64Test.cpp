/*
 * Checks Base64::Encode against fixed inputs with known encodings, covering every padding length
 * and bytes outside ASCII.
 */
#include "Base64.h"

#include <gtest/gtest.h>

namespace adserver { namespace {

TEST(Base64Test, EncodesStandardVectors)
{
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {std::string("\xFF\xFE\x00", 3), "//4A"},
        {"\xFB\xEF", "++8="},
        {"\x89PNG\r\n\x1A\n", "iVBORw0KGgo="},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Base64::Encode(c.first), c.second) << c.second;
    }
}

}}  // namespace adserver
