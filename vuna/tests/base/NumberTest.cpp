/*
 * Tests Integer and Float text conversion. Parse accepts only plain signed decimal text. On
 * rejection it returns E_NUM_FORMAT, also stores it as the last result, and leaves the output
 * variable untouched. ToString output must parse back to exactly the same value, and for floats it
 * must also be short, keep the sign of zero and cover denormals.
 */
#include "vuna/base/Integer.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <limits>
#include <string>

using Osp::Base::Float;
using Osp::Base::Integer;
using Osp::Base::String;

namespace {

// Each UTF-16 unit is cut to one char, so this only suits the ASCII text these tests compare and
// print.
std::string Narrow(const String& text)
{
    return std::string(text.ToU16String().begin(), text.ToU16String().end());
}

TEST(NumberTest, IntegerParseAcceptsSignedDecimal)
{
    // Leading zeros and either sign are allowed, and both int limits parse exactly.
    struct Case {
        const char* text;
        int expected;
    } const cases[] = {
        {"0", 0},  {"42", 42}, {"+5", 5}, {"-17", -17}, {"007", 7}, {"2147483647", INT_MAX}, {"-2147483648", INT_MIN},
        {"-0", 0},
    };
    for (const Case& c : cases) {
        // Preset to a value no case produces, so a successful parse must really write the output.
        int value = 99;
        EXPECT_EQ(E_SUCCESS, Integer::Parse(String(c.text), value)) << c.text;
        EXPECT_EQ(c.expected, value) << c.text;
    }
}

TEST(NumberTest, IntegerParseRefusesEverythingElse)
{
    // Besides whitespace, lone signs, hex and fractions, values just one past either int limit are
    // refused instead of wrapping around.
    const char* const bad[] = {
        "",
        "+",
        "-",
        " 5",
        "5 ",
        "12a",
        "1.0",
        "0x10",
        "--1",
        "+-1",
        "2147483648",
        "-2147483649",
        "99999999999999999999",
    };
    for (const char* text : bad) {
        int value = 99;
        EXPECT_EQ(E_NUM_FORMAT, Integer::Parse(String(text), value)) << '"' << text << '"';
        EXPECT_EQ(E_NUM_FORMAT, GetLastResult());
        // The preset 99 still being there shows a failed parse never writes the output.
        EXPECT_EQ(99, value) << text;
    }
    int value = 99;
    // Digits of other scripts are not decimal digits here.
    EXPECT_EQ(E_NUM_FORMAT, Integer::Parse(String(u"\u0661"), value));
}

TEST(NumberTest, IntegerToStringReadsBack)
{
    for (int n : {0, 7, -7, INT_MAX, INT_MIN}) {
        int back = 0;
        EXPECT_EQ(E_SUCCESS, Integer::Parse(Integer::ToString(n), back));
        EXPECT_EQ(n, back);
    }
    // INT_MIN keeps all of its digits and the minus sign.
    EXPECT_EQ(String(u"-2147483648"), Integer::ToString(INT_MIN));
}

TEST(NumberTest, FloatParseReadsDecimalNotation)
{
    // The exponent may use either letter case, and either the integer part or the fraction part
    // may be missing.
    struct Case {
        const char* text;
        float expected;
    } const cases[] = {
        {"40.1", 40.1f},
        {"-74.0059", -74.0059f},
        {"+2.5", 2.5f},
        {"-1e3", -1000.0f},
        {"1E-2", 0.01f},
        {".5", 0.5f},
        {"5.", 5.0f},
        {"0", 0.0f},
        {"3.4028235e38", FLT_MAX},
    };
    for (const Case& c : cases) {
        float value = -99.0f;
        EXPECT_EQ(E_SUCCESS, Float::Parse(String(c.text), value)) << c.text;
        EXPECT_EQ(c.expected, value) << c.text;
    }
    float negativeZero = 1.0f;
    EXPECT_EQ(E_SUCCESS, Float::Parse(String("-0"), negativeZero));
    // -0.0f compares equal to 0.0f, so signbit is the only way to see that the sign survived.
    EXPECT_TRUE(std::signbit(negativeZero));
}

TEST(NumberTest, FloatParseRefusesOtherText)
{
    // "1e39" is above the float range, and "1e-50" is far below even the smallest denormal, so
    // both are refused rather than turned into infinity or zero.
    const char* const bad[] = {
        "",    " 1",    "1 ",    "1,5", "1e",   "e5",  ".",        "-",    "+",     "+-1",
        "--1", "1.2.3", "0x1p3", "inf", "-inf", "nan", "infinity", "1e39", "-1e39", "1e-50",
    };
    for (const char* text : bad) {
        float value = -99.0f;
        EXPECT_EQ(E_NUM_FORMAT, Float::Parse(String(text), value)) << '"' << text << '"';
        EXPECT_EQ(E_NUM_FORMAT, GetLastResult());
        EXPECT_EQ(-99.0f, value) << text;
    }
}

// The text is the shortest that reads back: 0.1f prints as "0.1", not its longer exact value, and
// 100 has no decimal point.
TEST(NumberTest, FloatToStringIsShort)
{
    struct Case {
        float value;
        const char* text;
    } const cases[] = {
        {1.5f, "1.5"}, {0.1f, "0.1"}, {40.1f, "40.1"}, {-74.0059f, "-74.0059"}, {100.0f, "100"}, {0.0f, "0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.text, Narrow(Float::ToString(c.value)));
    }
}

TEST(NumberTest, FloatToStringReadsBackExactly)
{
    // 16777217 is 2^24 + 1, which float cannot hold, so the value is its rounded neighbour; the
    // nextafter values differ from their neighbours only in the last bit, so the text must carry
    // enough digits to tell them apart.
    const float values[] = {
        0.1f,
        1.0f / 3.0f,
        16777217.0f,
        123456.789f,
        -0.0f,
        FLT_MAX,
        -FLT_MAX,
        FLT_MIN,
        std::numeric_limits<float>::denorm_min(),
        std::nextafter(1.0f, 2.0f),
        std::nextafter(40.1f, 0.0f),
    };
    for (float v : values) {
        const String text = Float::ToString(v);
        float back = 0.0f;
        ASSERT_EQ(E_SUCCESS, Float::Parse(text, back)) << Narrow(text);
        EXPECT_EQ(v, back) << Narrow(text);
        EXPECT_EQ(std::signbit(v), std::signbit(back)) << Narrow(text);
        // Even FLT_MAX, the denormal and the negative values must fit within 15 UTF-16 units.
        EXPECT_LE(text.GetLength(), 15) << Narrow(text);
    }
}

}  // namespace
