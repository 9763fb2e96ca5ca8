/*
 * Tests the URI, method and body setters of HttpRequest, and the way HttpResponse hands its
 * received body over through ReadBodyN. The fixture resets HttpSettings and HttpFaults before and
 * after each test, so a cap or fault set in one test cannot carry into the next. Fill builds a
 * ByteBuffer holding the given bytes and flips it ready for reading. The response tests show that
 * pending body pieces are handed over once and are joined together, except that a single waiting
 * piece is passed on in its own array.
 */
#include "vuna/net/HttpRequest.h"

#include <memory>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "vuna/net/HttpResponse.h"
#include "vuna/net/HttpSettings.h"

using namespace Osp::Net::Http;
using Osp::Base::ByteBuffer;
using Osp::Base::String;

namespace {

class HttpRequestTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        HttpSettings::Reset();
        HttpFaults::Reset();
    }
    void TearDown() override
    {
        HttpSettings::Reset();
        HttpFaults::Reset();
    }

    static void Fill(ByteBuffer& buffer, const std::string& bytes)
    {
        // The capacity equals the byte count; SetArray writes from position 0 and moves the
        // position to the end, and Flip then makes 0 to that end the readable range.
        ASSERT_EQ(E_SUCCESS, buffer.Construct(static_cast<int>(bytes.size())));
        ASSERT_EQ(E_SUCCESS,
                  buffer.SetArray(reinterpret_cast<const byte*>(bytes.data()), 0, static_cast<int>(bytes.size())));
        buffer.Flip();
    }
};

TEST_F(HttpRequestTest, SetUriTakesOnlyAbsoluteHttpAddresses)
{
    // Accepted addresses include an uppercase scheme, a bracketed IPv6 host and user information,
    // while port 0, port 65536, a port that is not a number, an empty host, spaces, raw non-ASCII,
    // an unclosed bracket and the empty string are refused.
    const struct {
        const char16_t* uri;
        result expected;
    } cases[] = {
        {u"http://example.com", E_SUCCESS},
        {u"HTTPS://Example.COM:8443/a?b=c#d", E_SUCCESS},
        {u"http://127.0.0.1:80/x", E_SUCCESS},
        {u"http://[::1]:8080/", E_SUCCESS},
        {u"http://user:pw@example.com/", E_SUCCESS},
        {u"ftp://example.com/", E_INVALID_ARG},
        {u"/relative/path", E_INVALID_ARG},
        {u"http://", E_INVALID_ARG},
        {u"http://:80/", E_INVALID_ARG},
        {u"http://example.com:0/", E_INVALID_ARG},
        {u"http://example.com:65536/", E_INVALID_ARG},
        {u"http://example.com:8x/", E_INVALID_ARG},
        {u"http://exa mple.com/", E_INVALID_ARG},
        {u"http://example.com/a b", E_INVALID_ARG},
        {u"http://example.com/caf\u00e9", E_INVALID_ARG},
        {u"http://[::1/", E_INVALID_ARG},
        {u"", E_INVALID_ARG},
    };
    for (const auto& c : cases) {
        HttpRequest request;
        const String uri(c.uri);
        // The message narrows each UTF-16 unit to a char, which serves only for display in a
        // failure.
        EXPECT_EQ(c.expected, request.SetUri(uri)) << std::string(uri.ToU16String().begin(), uri.ToU16String().end());
        // On a new request a refused URI leaves GetUri empty, and an accepted one reads back
        // unchanged.
        EXPECT_EQ(c.expected == E_SUCCESS ? uri : String(), request.GetUri());
    }
}

TEST_F(HttpRequestTest, RejectedUriKeepsThePreviousOne)
{
    HttpRequest request;
    ASSERT_EQ(E_SUCCESS, request.SetUri(String(u"http://example.com/one")));
    EXPECT_EQ(E_INVALID_ARG, request.SetUri(String(u"not an address")));
    EXPECT_EQ(String(u"http://example.com/one"), request.GetUri());
}

TEST_F(HttpRequestTest, SetMethodRefusesUnknownCodes)
{
    HttpRequest request;
    // A new request starts as GET, and an unknown code leaves the previous method in place.
    EXPECT_EQ(NET_HTTP_METHOD_GET, request.GetMethod());
    EXPECT_EQ(E_SUCCESS, request.SetMethod(NET_HTTP_METHOD_PUT));
    EXPECT_EQ(E_INVALID_ARG, request.SetMethod(static_cast<NetHttpMethod>(0x45)));
    EXPECT_EQ(NET_HTTP_METHOD_PUT, request.GetMethod());
}

TEST_F(HttpRequestTest, WriteBodyCopiesFromPositionToLimit)
{
    HttpRequest request;
    ByteBuffer buffer;
    // Position 4 and limit 10 select the six bytes "\0body\0", NULs included, so the copy goes by
    // length and not by string end.
    Fill(buffer, std::string("skip\0body\0", 10));
    ASSERT_EQ(E_SUCCESS, buffer.SetPosition(4));
    ASSERT_EQ(E_SUCCESS, request.WriteBody(buffer));
    EXPECT_EQ(std::string("\0body\0", 6), request.GetBody());
    EXPECT_EQ(4, buffer.GetPosition());  // the caller's buffer is left as it was
}

TEST_F(HttpRequestTest, WriteBodyAboveTheCapIsRefused)
{
    // With a cap of 8, eight bytes fit, nine are refused, and the refusal keeps the body that was
    // already written.
    HttpSettings::Get().maxRequestBodyBytes = 8;
    HttpRequest request;
    ByteBuffer fits;
    Fill(fits, "12345678");
    EXPECT_EQ(E_SUCCESS, request.WriteBody(fits));
    ByteBuffer tooBig;
    Fill(tooBig, "123456789");
    EXPECT_EQ(E_BODY_SIZE_OUT_OF_RANGE, request.WriteBody(tooBig));
    EXPECT_EQ("12345678", request.GetBody());
}

TEST(HttpResponseTest, ReadBodyNHandsOverWhatIsPendingOnce)
{
    HttpResponse response;
    // With nothing pending, ReadBodyN returns null and leaves E_INVALID_STATE as the last result.
    EXPECT_EQ(nullptr, response.ReadBodyN());
    EXPECT_EQ(E_INVALID_STATE, GetLastResult());

    // The two chunks, two bytes each, come back as one four-byte buffer; after that read nothing
    // is pending and the next read returns null.
    response.PutChunk(std::string("a\0", 2));
    response.PutChunk("bc", 2);
    std::unique_ptr<ByteBuffer> bytes(response.ReadBodyN());
    ASSERT_TRUE(bytes);
    EXPECT_EQ(0, bytes->GetPosition());
    ASSERT_EQ(4, bytes->GetLimit());
    EXPECT_EQ(std::string("a\0bc", 4), std::string(reinterpret_cast<const char*>(bytes->GetPointer()), 4));
    EXPECT_EQ(0u, response.GetPendingSize());
    EXPECT_EQ(nullptr, response.ReadBodyN());
}

// A piece the transport read into its own array is handed on as it is when
// nothing else waits, and joins what the receiver has not read otherwise.
TEST(HttpResponseTest, BodyPiecesAreHandedOnWithoutCopyingWhenNothingWaits)
{
    HttpResponse response;
    std::unique_ptr<byte[]> first(new byte[8]{'f', 'i', 'r', 's', 't', '?', '?', '?'});
    const byte* firstArray = first.get();
    // Only 5 of the 8 bytes count, and the same array is handed on with its capacity cut to 5
    // rather than copied.
    response.PutBody(std::move(first), 5);
    std::unique_ptr<ByteBuffer> bytes(response.ReadBodyN());
    ASSERT_TRUE(bytes);
    EXPECT_EQ(firstArray, bytes->GetPointer());
    EXPECT_EQ(5, bytes->GetLimit());
    EXPECT_EQ(5, bytes->GetCapacity());

    response.PutBody(std::unique_ptr<byte[]>(new byte[3]{'a', 'b', 'c'}), 3);
    response.PutBody(std::unique_ptr<byte[]>(new byte[2]{'d', 'e'}), 2);
    // A piece of length 0 adds nothing, so 3 + 2 + 0 = 5 bytes are pending and are joined into
    // "abcde".
    response.PutBody(std::unique_ptr<byte[]>(new byte[1]{'x'}), 0);
    EXPECT_EQ(5u, response.GetPendingSize());
    bytes.reset(response.ReadBodyN());
    ASSERT_TRUE(bytes);
    EXPECT_EQ("abcde", std::string(reinterpret_cast<const char*>(bytes->GetPointer()), 5));
    EXPECT_EQ(nullptr, response.ReadBodyN());
}

}  // namespace
