/*
 * Checks how AdRequest::FromUrl reads an ad-server URL. It covers the request kind chosen from the
 * `a` query parameter, the stored url with each clientPassword value masked, raw lookups through
 * Get, and percent-decoded lookups through GetDecoded. Each test builds a request from a literal
 * URL and compares its fields.
 */
#include "AdRequest.h"

#include <gtest/gtest.h>

namespace VunaSim { namespace {

TEST(AdRequestTest, KindComesFromTheAParameter)
{
    struct Case {
        const char* url;
        const char* kind;
    };
    // The `a` value picks the kind wherever it sits in the query: sdkconfigxml gives config,
    // endusercheckin gives checkin, enduseractions gives action, any other value gives other. A
    // URL with no `a` gives download, even when another parameter holds a known value.
    const Case cases[] = {
        {"http://h:1/rest/ad/xml?a=sdkconfigxml&clientName=demo&clientPassword=x&partnerName=p", "config"},
        {"http://h:1/rest/ad/xml?siteId=2158&keywords=coffee&geoLocation=1.000000,2.000000&a=endusercheckin",
         "checkin"},
        {"http://h:1/rest/ad/xml?a=enduseractions&lon=1&lat=2&cid=3&sid=0&typ=IMPRESSION", "action"},
        {"http://h:1/rest/ad/xml?a=somethingelse", "other"},
        {"http://h:1/images/campaign-2-300x50.png", "download"},
        {"http://h:1/rest/ad/xml?b=endusercheckin", "download"},
    };
    for (const Case& c : cases) {
        // The URL is streamed so that a failing case names itself.
        EXPECT_EQ(c.kind, AdRequest::FromUrl(c.url).kind) << c.url;
    }
}

TEST(AdRequestTest, ThePasswordNeverShowsAndTheRestStaysAsSent)
{
    const AdRequest request = AdRequest::FromUrl(
        "http://127.0.0.1:8080/rest/ad/xml?a=enduseractions&clientName=demo&clientPassword=demo-secret"
        "&typ=IMPRESSION&sid=0&keywords=lunch,bike coffee&flag");
    // Only the password's value becomes eight asterisks; spaces, commas and a bare flag without
    // '=' stay exactly as sent.
    EXPECT_EQ("http://127.0.0.1:8080/rest/ad/xml?a=enduseractions&clientName=demo&clientPassword=********"
              "&typ=IMPRESSION&sid=0&keywords=lunch,bike coffee&flag",
              request.url);
    EXPECT_EQ(std::string::npos, request.url.find("demo-secret"));
    EXPECT_EQ("IMPRESSION", request.Get("typ"));
    EXPECT_EQ("0", request.Get("sid"));
    EXPECT_EQ("lunch,bike coffee", request.Get("keywords"));
    // A parameter sent without '=' and one never sent both read as "".
    EXPECT_EQ("", request.Get("flag"));
    EXPECT_EQ("", request.Get("cid"));
}

TEST(AdRequestTest, APasswordGivenTwiceIsHiddenBothTimes)
{
    const AdRequest request = AdRequest::FromUrl("http://h/x?clientPassword=a&clientPassword=b");
    EXPECT_EQ("http://h/x?clientPassword=********&clientPassword=********", request.url);
}

}}  // namespace VunaSim

namespace VunaSim { namespace {

TEST(AdRequestTest, DecodedValuesUndoPercentEscapesOnly)
{
    // Upper and lower case hex escapes both decode, so %2C and %2c give commas. A '%' without two
    // hex digits after it stays as written, as in 50% and %zz1. '+' stays a plus, not a space.
    const AdRequest request =
        AdRequest::FromUrl("http://h/x?keywords=lunch%2Cbike%2ccoffee&geo=1.5,2&odd=50%&bad=%zz1&plus=a+b");
    EXPECT_EQ("lunch,bike,coffee", request.GetDecoded("keywords"));
    EXPECT_EQ("1.5,2", request.GetDecoded("geo"));
    EXPECT_EQ("50%", request.GetDecoded("odd"));
    EXPECT_EQ("%zz1", request.GetDecoded("bad"));
    EXPECT_EQ("a+b", request.GetDecoded("plus"));
    EXPECT_EQ("", request.GetDecoded("missing"));
}

}}  // namespace VunaSim
