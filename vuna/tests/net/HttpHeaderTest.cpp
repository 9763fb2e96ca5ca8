/*
 * Tests how HttpHeader validates fields, refuses a second field of the same name, keeps field
 * order, stores values as UTF-8 and removes fields by name. The fixture resets network faults
 * before and after every test, so a field fault set somewhere else cannot make AddField fail here.
 * Names must be tokens, while values may be empty or non-ASCII but must not contain CR, LF or NUL,
 * any of which could end the header line early.
 */
#include "vuna/net/HttpHeader.h"
#include "vuna/device/Network.h"

#include <gtest/gtest.h>


using namespace Osp::Net::Http;
using Osp::Base::String;

namespace {

class HttpHeaderTest : public ::testing::Test {
protected:
    void SetUp() override { VunaDevice::Network::ResetFaults(); }
    void TearDown() override { VunaDevice::Network::ResetFaults(); }
};

TEST_F(HttpHeaderTest, AddFieldAcceptsTokensAndRejectsWhatCouldSplitTheHead)
{
    // The second name uses every punctuation mark a token allows, while a space, a colon, a
    // non-ASCII letter or an empty name is refused.
    const struct {
        const char16_t* name;
        const char16_t* value;
        result expected;
    } cases[] = {
        {u"Accept", u"text/xml", E_SUCCESS},
        {u"X-Custom_Name.1!#$%&'*+^`|~", u"v", E_SUCCESS},
        {u"X-Empty", u"", E_SUCCESS},
        {u"X-Utf8", u"caf\u00e9 \u20ac", E_SUCCESS},
        {u"", u"v", E_INVALID_ARG},
        {u"Bad Name", u"v", E_INVALID_ARG},
        {u"Bad:Name", u"v", E_INVALID_ARG},
        {u"Bad\u00e9", u"v", E_INVALID_ARG},
        {u"X-Injected", u"a\r\nSet-Cookie: x", E_INVALID_ARG},
        {u"X-Lf", u"a\nb", E_INVALID_ARG},
        {u"X-Cr", u"a\rb", E_INVALID_ARG},
    };
    for (std::size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        HttpHeader header;
        EXPECT_EQ(cases[i].expected, header.AddField(String(cases[i].name), String(cases[i].value))) << "case " << i;
        // A refused field adds nothing, so the count is 1 only on success.
        EXPECT_EQ(cases[i].expected == E_SUCCESS ? 1 : 0, header.GetCount()) << "case " << i;
    }
}

TEST_F(HttpHeaderTest, ValueWithNulIsRejected)
{
    HttpHeader header;
    // The explicit length of 3 keeps the NUL inside the string rather than ending it there.
    const std::u16string value(u"a\0b", 3);
    EXPECT_EQ(E_INVALID_ARG, header.AddField(String(u"X-Nul"), String(value)));
}

TEST_F(HttpHeaderTest, SecondFieldOfTheSameNameInAnyCaseIsRefused)
{
    HttpHeader header;
    ASSERT_EQ(E_SUCCESS, header.AddField(String(u"Accept"), String(u"a")));
    // Names are compared without regard to case, and the refusal is also left as the last result.
    EXPECT_EQ(E_FIELD_ALREADY_EXISTS, header.AddField(String(u"ACCEPT"), String(u"b")));
    EXPECT_EQ(E_FIELD_ALREADY_EXISTS, GetLastResult());
    EXPECT_EQ(1, header.GetCount());
}

TEST_F(HttpHeaderTest, FieldsKeepTheirOrderAndUtf8Values)
{
    HttpHeader header;
    ASSERT_EQ(E_SUCCESS, header.AddField(String(u"B"), String(u"2")));
    ASSERT_EQ(E_SUCCESS, header.AddField(String(u"A"), String(u"caf\u00e9")));
    ASSERT_EQ(2u, header.GetFields().size());
    EXPECT_EQ("B", header.GetFields()[0].first);
    EXPECT_EQ("A", header.GetFields()[1].first);
    // The value is stored as UTF-8, where é becomes the bytes C3 A9, and GetFieldValue, which
    // finds "a" whatever its case, decodes it back.
    EXPECT_EQ("caf\xc3\xa9", header.GetFields()[1].second);

    String value;
    ASSERT_EQ(E_SUCCESS, header.GetFieldValue(String(u"a"), value));
    EXPECT_EQ(String(u"caf\u00e9"), value);
}

TEST_F(HttpHeaderTest, RemoveFieldTakesEveryFieldOfThatName)
{
    HttpHeader header;
    // AddRawField accepts a second Set-Cookie field, which AddField would refuse, so the header
    // can hold two fields with one name.
    header.AddRawField("Set-Cookie", "a=1");
    header.AddRawField("Other", "x");
    header.AddRawField("set-cookie", "b=2");
    // Both Set-Cookie fields go in one call, which leaves only Other, and a second removal finds
    // nothing.
    EXPECT_EQ(E_SUCCESS, header.RemoveField(String(u"SET-COOKIE")));
    EXPECT_EQ(1, header.GetCount());
    String value;
    EXPECT_EQ(E_OBJ_NOT_FOUND, header.GetFieldValue(String(u"Set-Cookie"), value));
    EXPECT_EQ(E_OBJ_NOT_FOUND, header.RemoveField(String(u"Set-Cookie")));
}

TEST_F(HttpHeaderTest, ValueThatIsNotUtf8ReadsAsLatin1)
{
    HttpHeader header;
    // A lone byte E9 is not valid UTF-8, so the value is read as Latin-1, where E9 is é.
    header.AddRawField("X-Old", "caf\xe9");
    String value;
    ASSERT_EQ(E_SUCCESS, header.GetFieldValue(String(u"X-Old"), value));
    EXPECT_EQ(String(u"caf\u00e9"), value);
}

}  // namespace
