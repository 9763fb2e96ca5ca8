/*
 * Tests String, which stores UTF-16 units. It covers construction from wide, narrow and UTF-16
 * sources, and reading and editing that check the index. A call with a bad index returns
 * E_OUT_OF_RANGE, stores it as the last result and leaves its text and output untouched. Format
 * writes into the string under a length cap in UTF-16 units. Comparison, prefix, suffix, search
 * and substring follow plain unit-by-unit rules, with the edge positions spelled out in the cases.
 */
#include "vuna/base/String.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

using Osp::Base::String;

namespace {

TEST(StringTest, WideTextAboveTheBasicPlaneBecomesASurrogatePair)
{
    // The code point above U+FFFF becomes two UTF-16 units, so three characters give a length of
    // 4.
    const String text(L"a\U0001F600b");
    EXPECT_EQ(std::u16string(u"a\xD83D\xDE00"
                             u"b"),
              text.ToU16String());
    EXPECT_EQ(4, text.GetLength());
}

TEST(StringTest, NarrowTextKeepsAsciiAndMarksHighBytes)
{
    // Narrow text is not decoded as UTF-8: each byte above 0x7F becomes U+FFFD on its own, so the
    // two-byte é gives two replacement characters.
    const String text("ok\xC3\xA9!");
    EXPECT_EQ(std::u16string(u"ok\xFFFD\xFFFD!"), text.ToU16String());
}

TEST(StringTest, NullPointersGiveEmptyText)
{
    EXPECT_TRUE(String(static_cast<const char*>(nullptr)).IsEmpty());
    EXPECT_TRUE(String(static_cast<const wchar_t*>(nullptr)).IsEmpty());
    EXPECT_TRUE(String(static_cast<const char16_t*>(nullptr)).IsEmpty());
}

TEST(StringTest, GetPointerIsZeroTerminated)
{
    const String text(u"xyz");
    // Index 3 equals the length, where the terminating zero sits.
    EXPECT_EQ(u'\0', text.GetPointer()[3]);
    EXPECT_EQ(u'z', text.GetPointer()[2]);
}

TEST(StringTest, GetCharAtChecksTheIndex)
{
    const String text(u"ab");
    char16_t ch = u'?';
    EXPECT_EQ(E_SUCCESS, text.GetCharAt(1, ch));
    EXPECT_EQ(u'b', ch);
    // The cases are one before the start, exactly the length, and the largest int; none of them
    // writes ch.
    for (int index : {-1, 2, INT_MAX}) {
        ch = u'?';
        EXPECT_EQ(E_OUT_OF_RANGE, text.GetCharAt(index, ch)) << index;
        EXPECT_EQ(E_OUT_OF_RANGE, GetLastResult());
        EXPECT_EQ(u'?', ch);
    }
}

TEST(StringTest, AppendTextCharacterAndNumber)
{
    String text(u"n=");
    // A number is appended in decimal, with INT_MIN spelled out in full.
    EXPECT_EQ(E_SUCCESS, text.Append(INT_MIN));
    EXPECT_EQ(E_SUCCESS, text.Append(u';'));
    EXPECT_EQ(E_SUCCESS, text.Append(String(u"end")));
    EXPECT_EQ(String(u"n=-2147483648;end"), text);
}

TEST(StringTest, InsertAcceptsOnlyPositionsInsideOrAtTheEnd)
{
    struct Case {
        int index;
        result expected;
        const char16_t* after;
    } const cases[] = {
        {-1, E_OUT_OF_RANGE, u"abc"}, {0, E_SUCCESS, u"XYabc"},    {1, E_SUCCESS, u"aXYbc"},
        {3, E_SUCCESS, u"abcXY"},     {4, E_OUT_OF_RANGE, u"abc"},
    };
    for (const Case& c : cases) {
        String text(u"abc");
        // Seeded with a failure so a successful Insert must actively reset the last result to
        // E_SUCCESS.
        SetLastResult(E_FAILURE);
        EXPECT_EQ(c.expected, text.Insert(String(u"XY"), c.index)) << c.index;
        EXPECT_EQ(c.expected, GetLastResult()) << c.index;
        EXPECT_EQ(String(c.after), text) << c.index;
    }
}

TEST(StringTest, FormatReplacesTheText)
{
    String text(u"old");
    // %ls takes a wide argument and %s a narrow one; 50 is only a cap, so the shorter result is
    // not padded.
    EXPECT_EQ(E_SUCCESS, text.Format(50, L"%d items at %ls, %s", 3, L"caf\u00E9", "now"));
    EXPECT_EQ(String(u"3 items at caf\u00E9, now"), text);
}

TEST(StringTest, FormatCutsToMaxLength)
{
    String text;
    // Output beyond the cap is cut off, leaving the first five digits; a cap of 0 gives empty text
    // and still succeeds.
    EXPECT_EQ(E_SUCCESS, text.Format(5, L"%d", 1234567890));
    EXPECT_EQ(String(u"12345"), text);

    EXPECT_EQ(E_SUCCESS, text.Format(0, L"abc"));
    EXPECT_TRUE(text.IsEmpty());
}

TEST(StringTest, FormatGrowsPastItsFirstBuffer)
{
    String text;
    // %4000d right-aligns 7 in 4000 columns, and the '|' makes 4001 units, with the digit at index
    // 3999 and spaces before it.
    EXPECT_EQ(E_SUCCESS, text.Format(5000, L"%4000d|", 7));
    ASSERT_EQ(4001, text.GetLength());
    char16_t ch = 0;
    text.GetCharAt(3999, ch);
    EXPECT_EQ(u'7', ch);
    text.GetCharAt(0, ch);
    EXPECT_EQ(u' ', ch);
}

TEST(StringTest, FormatNeverCutsASurrogatePairInHalf)
{
    String text;
    // With a cap of 2, "a" plus the pair would need 3 units; the whole pair is dropped rather than
    // leaving a lone high surrogate.
    EXPECT_EQ(E_SUCCESS, text.Format(2, L"a%ls", L"\U0001F600"));
    EXPECT_EQ(String(u"a"), text);
    EXPECT_EQ(E_SUCCESS, text.Format(3, L"a%ls", L"\U0001F600"));
    EXPECT_EQ(String(L"a\U0001F600"), text);
}

TEST(StringTest, FormatRejectsBadArgumentsAndKeepsTheText)
{
    String text(u"kept");
    // A negative cap, a null format and an unconvertible argument all fail before the text is
    // touched.
    EXPECT_EQ(E_INVALID_ARG, text.Format(-1, L"x"));
    EXPECT_EQ(E_INVALID_ARG, text.Format(10, nullptr));
    // A narrow argument that is not text in the C locale cannot be converted.
    EXPECT_EQ(E_INVALID_ARG, text.Format(10, L"%s", "\xFF"));
    EXPECT_EQ(E_INVALID_ARG, GetLastResult());
    EXPECT_EQ(String(u"kept"), text);
}

TEST(StringTest, ComparisonIsExactAndOrdered)
{
    // Comparison is case-sensitive; a string that is a prefix of another sorts first, and empty
    // text sorts before everything.
    EXPECT_TRUE(String(u"Ad").Equals(String(u"Ad")));
    EXPECT_FALSE(String(u"Ad").Equals(String(u"ad")));
    EXPECT_EQ(0, String(u"abc").CompareTo(String(u"abc")));
    EXPECT_LT(String(u"abc").CompareTo(String(u"abd")), 0);
    EXPECT_GT(String(u"abcd").CompareTo(String(u"abc")), 0);
    EXPECT_LT(String(u"").CompareTo(String(u"a")), 0);
    EXPECT_TRUE(String(u"a") < String(u"b"));
}

TEST(StringTest, PrefixAndSuffix)
{
    const String text(u"tel:12345");
    EXPECT_TRUE(text.StartsWith(String(u"tel:")));
    // An empty prefix always matches; a prefix longer than the text never does, and the same holds
    // for suffixes.
    EXPECT_TRUE(text.StartsWith(String()));
    EXPECT_FALSE(text.StartsWith(String(u"url:")));
    EXPECT_FALSE(String(u"te").StartsWith(text));
    EXPECT_TRUE(text.EndsWith(String(u"345")));
    EXPECT_TRUE(text.EndsWith(text));
    EXPECT_FALSE(text.EndsWith(String(u"34")));
    EXPECT_FALSE(String(u"45").EndsWith(text));
}

TEST(StringTest, IndexOfFindsFromStart)
{
    const String text(u"a , b , c");
    struct Case {
        const char16_t* needle;
        int start;
        int expected;
    } const cases[] = {
        {u" , ", 0, 1}, {u" , ", 2, 5}, {u" , ", 6, -1}, {u"c", 0, 8},
        {u"", 9, 9},    {u"x", 0, -1},  {u"a", -1, -1},  {u"a", 10, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, text.IndexOf(String(c.needle), c.start))
            << std::string(c.needle, c.needle + std::char_traits<char16_t>::length(c.needle)) << " from " << c.start;
    }
}

TEST(StringTest, SubStringChecksBounds)
{
    const String text(u"abcdef");
    String out(u"unchanged");
    EXPECT_EQ(E_SUCCESS, text.SubString(2, 3, out));
    EXPECT_EQ(String(u"cde"), out);
    EXPECT_EQ(E_SUCCESS, text.SubString(6, 0, out));
    EXPECT_TRUE(out.IsEmpty());

    // Start 6 with length 0 is allowed above, but start 7 or an end past 6 is not; {5, INT_MAX} is
    // refused even though 5 plus INT_MAX exceeds the int range.
    const int bad[][2] = {{-1, 1}, {0, 7}, {7, 0}, {2, -1}, {5, INT_MAX}};
    for (const auto& b : bad) {
        out = String(u"unchanged");
        EXPECT_EQ(E_OUT_OF_RANGE, text.SubString(b[0], b[1], out)) << b[0] << "," << b[1];
        EXPECT_EQ(String(u"unchanged"), out);
    }
}

TEST(StringTest, ConcatenationOperators)
{
    String text(u"ab");
    text += String(u"c");
    // operator+ returns a new string and leaves text as it was, unlike += above.
    EXPECT_EQ(String(u"abcd"), text + String(u"d"));
    EXPECT_EQ(String(u"abc"), text);
    text.Clear();
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_EQ(0, text.GetLength());
}

}  // namespace
