#include "vuna/base/StringUtil.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using Osp::Base::ByteBuffer;
using Osp::Base::String;
using Osp::Base::Utility::StringUtil;

namespace {

std::string BufferText(const ByteBuffer& buffer)
{
    return std::string(reinterpret_cast<const char*>(buffer.GetPointer()), static_cast<std::size_t>(buffer.GetLimit()));
}

struct RoundTrip {
    const char16_t* text;
    const char* utf8;
};

const RoundTrip ROUND_TRIPS[] = {
    {u"", ""},
    {u"plain ascii", "plain ascii"},
    {u"caf\u00E9", "caf\xC3\xA9"},                                // two bytes
    {u"\u20AC 5", "\xE2\x82\xAC 5"},                              // three bytes
    {u"\uFFFF", "\xEF\xBF\xBF"},                                  // last of the basic plane
    {u"\xD83D\xDE00!", "\xF0\x9F\x98\x80!"},                      // four bytes, U+1F600
    {u"\xDBFF\xDFFF", "\xF4\x8F\xBF\xBF"},                        // U+10FFFF, the very last
    {u"a\u0080\u07FF\u0800z", "a\xC2\x80\xDF\xBF\xE0\xA0\x80z"},  // each length's first and last
};

TEST(StringUtilTest, StringToUtf8NGivesBytesAndAZero)
{
    for (const RoundTrip& c : ROUND_TRIPS) {
        std::unique_ptr<ByteBuffer> pBuffer(StringUtil::StringToUtf8N(String(c.text)));
        ASSERT_NE(nullptr, pBuffer) << c.utf8;
        EXPECT_EQ(E_SUCCESS, GetLastResult());
        const std::string expected = std::string(c.utf8) + '\0';
        EXPECT_EQ(0, pBuffer->GetPosition());
        EXPECT_EQ(static_cast<int>(expected.size()), pBuffer->GetLimit());
        EXPECT_EQ(expected, BufferText(*pBuffer));
    }
}

TEST(StringUtilTest, Utf8ToStringDecodesEveryLength)
{
    for (const RoundTrip& c : ROUND_TRIPS) {
        String out(u"previous");
        EXPECT_EQ(E_SUCCESS, StringUtil::Utf8ToString(c.utf8, out)) << c.utf8;
        EXPECT_EQ(String(c.text), out) << c.utf8;
        EXPECT_EQ(E_SUCCESS, StringUtil::Utf8ToString(std::string(c.utf8), out));
        EXPECT_EQ(String(c.text), out);
    }
}

TEST(StringUtilTest, InvalidUtf8IsRefused)
{
    const char* const invalid[] = {
        "\x80",              // stray continuation byte
        "ab\xBF",            // stray continuation at the end
        "\xC0\xAF",          // overlong '/'
        "\xC1\xBF",          // overlong two-byte
        "\xE0\x80\xAF",      // overlong three-byte
        "\xE0\x9F\xBF",      // overlong just below U+0800
        "\xF0\x80\x80\xAF",  // overlong four-byte
        "\xF0\x8F\xBF\xBF",  // overlong just below U+10000
        "\xED\xA0\x80",      // high surrogate U+D800
        "\xED\xBF\xBF",      // low surrogate U+DFFF
        "\xF4\x90\x80\x80",  // U+110000
        "\xF5\x80\x80\x80",  // lead byte beyond the range
        "\xFF",              // never valid
        "\xE2\x82",          // sequence cut at the end
        "\xF0\x9F\x98",      // four-byte sequence cut
        "\xC3(",             // lead byte followed by a non-continuation
        "\xE2\x28\xA1",      // bad second byte
        "\xF0\x9F\x98\x28",  // bad last byte
    };
    for (const char* bytes : invalid) {
        String out(u"previous");
        EXPECT_EQ(E_INVALID_ENCODING, StringUtil::Utf8ToString(bytes, out)) << testing::PrintToString(bytes);
        EXPECT_EQ(E_INVALID_ENCODING, GetLastResult());
        EXPECT_TRUE(out.IsEmpty());
        EXPECT_EQ(E_INVALID_ENCODING, StringUtil::Utf8ToString(std::string("ok") + bytes, out));
        EXPECT_TRUE(out.IsEmpty());
    }
}

TEST(StringUtilTest, DecodingStopsAtTheFirstZeroByte)
{
    String out;
    EXPECT_EQ(E_SUCCESS, StringUtil::Utf8ToString(std::string("ab\0\xFF", 4), out));
    EXPECT_EQ(String(u"ab"), out);
}

TEST(StringUtilTest, NullTextIsAnInvalidArgument)
{
    String out(u"previous");
    EXPECT_EQ(E_INVALID_ARG, StringUtil::Utf8ToString(static_cast<const char*>(nullptr), out));
    EXPECT_TRUE(out.IsEmpty());
}

TEST(StringUtilTest, UnpairedSurrogatesCannotBeEncoded)
{
    const char16_t* const broken[] = {
        u"a\xD83D",             // high surrogate at the end
        u"\xDE00z",             // low surrogate alone
        u"\xD83Dz",             // high surrogate followed by a plain character
        u"\xD83D\xD83D\xDE00",  // two highs, only the second paired
    };
    for (const char16_t* text : broken) {
        SetLastResult(E_SUCCESS);
        std::unique_ptr<ByteBuffer> pBuffer(StringUtil::StringToUtf8N(String(text)));
        EXPECT_EQ(nullptr, pBuffer);
        EXPECT_EQ(E_INVALID_ENCODING, GetLastResult());
    }
}

}  // namespace
