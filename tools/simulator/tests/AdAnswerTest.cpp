/*
 * Tests AdAnswer::Kind, which names an answer body by what it holds (config, text, image, halvex,
 * expired, empty or none), given whether the body was kept whole and the current time. The halvex
 * cases come from one builder whose expiry and closing tag each test picks.
 */
#include "AdAnswer.h"

#include <gtest/gtest.h>

namespace VunaSim { namespace {

// Noon on the given day, so a comparison with a dotted expiry never hinges on the hour.
Osp::Base::DateTime At(int year, int month, int day)
{
    Osp::Base::DateTime when;
    when.SetValue(year, month, day, 12, 0, 0);
    return when;
}

// The expiry goes inside CDATA in the campaign; with closed false the ilapresponse end tag is left
// out, so the response never ends.
std::string Halvex(const std::string& expiry, bool closed = true)
{
    return "<?xml version=\"1.0\"?><ad type=\"halvex\"><xhtml><ilapresponse><message><campaign>"
           "<expirydate><![CDATA[" +
           expiry + "]]></expirydate></campaign></message>" + (closed ? "</ilapresponse>" : "") + "</xhtml></ad>";
}

TEST(AdAnswerTest, TheAnswerIsNamedByWhatItHolds)
{
    const Osp::Base::DateTime now = At(2026, 12, 13);
    struct Case {
        std::string body;
        const char* kind;
    };
    // An expiry before now, or one not in the dotted form, counts as expired. A whole body whose
    // response lacks its end tag is empty. The type must match in case, and config without its end
    // tag is none.
    const Case cases[] = {
        {"<?xml version=\"1.0\"?><HalVexQexConfig><TimeIntervalToShowAd>30</TimeIntervalToShowAd></HalVexQexConfig>",
         "config"},
        {"<ad type=\"text\"><text>Hello</text><clickurl>http://x</clickurl></ad>", "text"},
        {"<ad type=\"image\"><url>http://x/a.png</url></ad>", "image"},
        {Halvex("2027.01.01.00.00.00"), "halvex"},
        {Halvex("2026.12.01.00.00.00"), "expired"},
        {Halvex("next year"), "expired"},
        {Halvex("2027.01.01.00.00.00", false), "empty"},
        {"<ad type=\"halvex\"><xhtml></xhtml></ad>", "empty"},
        {"<ad type=\"error\"><message>no campaign</message></ad>", "none"},
        {"<ad type=\"Text\"><text>Hello</text></ad>", "none"},
        {"<ad type=\"text\" lang=\"en\"><text>Hello</text></ad>", "none"},  // the type must close the tag
        {"<HalVexQexConfig><TimeIntervalToShowAd>30</TimeIntervalToShowAd>", "none"},
        {"", "none"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.kind, AdAnswer::Kind(c.body, true, now)) << c.body;
    }
}

// Passing false says the body was cut, so a missing end tag is expected. The kind then rests on
// the expiry that was kept, and a body cut before any expiry still counts as halvex.
TEST(AdAnswerTest, ACutOffHalvexAnswerIsJudgedByWhatWasKept)
{
    const Osp::Base::DateTime now = At(2026, 12, 13);
    // The end of the response (and its pictures) lies beyond what was kept.
    EXPECT_EQ("halvex", AdAnswer::Kind(Halvex("2027.01.01.00.00.00", false), false, now));
    EXPECT_EQ("expired", AdAnswer::Kind(Halvex("2026.01.01.00.00.00", false), false, now));
    EXPECT_EQ("halvex", AdAnswer::Kind("<ad type=\"halvex\"><xhtml><ilapresponse><message><campaign>", false, now));
}

}}  // namespace VunaSim
