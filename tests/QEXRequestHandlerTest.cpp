// The ad request handler: classifying the server's answers, storing them in
// the current-ad record, the configuration interval, the gate while the
// landing page is up, decoding a rich ad's pictures and actions, and whole
// exchanges with a test server and with the reference ad server.
#include "QEXRequestHandler.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "AdServerProcess.h"
#include "Connection.h"
#include "HostAppFixture.h"
#include "QEXConstants.h"
#include "QEXRequest.h"
#include "QEXResponse.h"
#include "QEXService.h"
#include "TestImageFolder.h"
#include "Transaction.h"
#include "http/NetworkTest.h"
#include "vuna/base/Clock.h"
#include "vuna/base/Log.h"
#include "vuna/graphics/Bitmap.h"
#include "vuna/net/HttpSettings.h"

namespace {

using Osp::Base::LogCapture;
using Osp::Base::LogEntry;
using Osp::Base::LogLevel;
using Osp::Base::Runtime::Clock;
using Osp::Graphics::Bitmap;
using Tavro::QEXEndUserCheckinResponse;
using Tavro::QEXRequestHandler;
using Tavro::QEXService;
using TavroTest::Base64Encode;
using TavroTest::QueryValue;
using TavroTest::RunUntil;

typedef std::map<std::string, std::string> Fields;
typedef std::vector<std::string> Lines;

// The service never rotates faster than this, whatever the server says.
const int MIN_ROTATION_MS = 15000;
// Relative to the virtual clock's start, 2011.04.03.17.08.52.
const char* const FUTURE = "2011.04.03.17.09.52";
const char* const PAST = "2011.04.03.17.07.52";

// ---- The record as a table of texts ---------------------------------------

typedef std::string QEXEndUserCheckinResponse::*TextField;

// Member pointers to the record's string fields, each paired with its name, so one loop can
// snapshot or fill them all. A string field missing here goes unchecked by every test below.
const std::pair<const char*, TextField> TEXT_FIELDS[] = {
    {"m_clickActionResponseTypes", &QEXEndUserCheckinResponse::m_clickActionResponseTypes},
    {"m_campaignId", &QEXEndUserCheckinResponse::m_campaignId},
    {"m_storeFrontId", &QEXEndUserCheckinResponse::m_storeFrontId},
    {"m_couponCode", &QEXEndUserCheckinResponse::m_couponCode},
    {"m_expiryDate", &QEXEndUserCheckinResponse::m_expiryDate},
    {"m_advertiserName", &QEXEndUserCheckinResponse::m_advertiserName},
    {"m_introText", &QEXEndUserCheckinResponse::m_introText},
    {"m_mainMessageText", &QEXEndUserCheckinResponse::m_mainMessageText},
    {"m_storeFrontName", &QEXEndUserCheckinResponse::m_storeFrontName},
    {"m_address1", &QEXEndUserCheckinResponse::m_address1},
    {"m_address2", &QEXEndUserCheckinResponse::m_address2},
    {"m_addressCity", &QEXEndUserCheckinResponse::m_addressCity},
    {"m_addressState", &QEXEndUserCheckinResponse::m_addressState},
    {"m_addressZip", &QEXEndUserCheckinResponse::m_addressZip},
    {"m_addressPhone", &QEXEndUserCheckinResponse::m_addressPhone},
    {"m_latitude", &QEXEndUserCheckinResponse::m_latitude},
    {"m_longitude", &QEXEndUserCheckinResponse::m_longitude},
    {"m_addressCountryCode", &QEXEndUserCheckinResponse::m_addressCountryCode},
    {"m_bannerImageURL", &QEXEndUserCheckinResponse::m_bannerImageURL},
    {"m_landingImageURL", &QEXEndUserCheckinResponse::m_landingImageURL},
    {"m_couponImageURL", &QEXEndUserCheckinResponse::m_couponImageURL},
    {"m_imageAdImageURL", &QEXEndUserCheckinResponse::m_imageAdImageURL},
    {"m_AdWebURL", &QEXEndUserCheckinResponse::m_AdWebURL},
    {"m_AdWapURL", &QEXEndUserCheckinResponse::m_AdWapURL},
    {"m_actionTypePhoneCall", &QEXEndUserCheckinResponse::m_actionTypePhoneCall},
};

// Every field but the pictures, as text.
Fields Snapshot(const QEXEndUserCheckinResponse& ad)
{
    Fields fields;
    for (const auto& field : TEXT_FIELDS) {
        // Reads each text field through its member pointer and files it under its name.
        fields[field.first] = ad.*field.second;
    }
    fields["m_bNewAd"] = ad.m_bNewAd ? "true" : "false";
    fields["m_bIsLandingPageDrawn"] = ad.m_bIsLandingPageDrawn ? "true" : "false";
    fields["m_bIsUsingWAPUrl"] = ad.m_bIsUsingWAPUrl ? "true" : "false";
    fields["m_imageAdWidth"] = std::to_string(ad.m_imageAdWidth);
    fields["m_imageAdHeight"] = std::to_string(ad.m_imageAdHeight);
    // The response type is stored as its number, so the expected tables write "2" for a text ad,
    // "3" image, "4" halvex and "5" configuration.
    fields["m_responseType"] = std::to_string(static_cast<int>(ad.m_responseType));
    return fields;
}

// A previous image ad with every text field holding something, so that any
// field an answer writes or clears shows.
void StorePreviousAd(QEXEndUserCheckinResponse& ad)
{
    for (const auto& field : TEXT_FIELDS) {
        // Each field holds "previous " followed by its own name, so a field that changed, or was
        // cleared, shows which one it was.
        ad.*field.second = std::string("previous ") + field.first;
    }
    ad.m_bNewAd = false;
    ad.m_bIsLandingPageDrawn = false;
    ad.m_bIsUsingWAPUrl = true;
    ad.m_imageAdWidth = 11;
    ad.m_imageAdHeight = 12;
    // Starting as an image ad makes a switch to any other response type visible.
    ad.m_responseType = image;
}

// Returns base with each entry of changes overwritten or added. base is taken by value, so the
// caller's map is untouched.
Fields With(Fields base, const Fields& changes)
{
    for (const auto& change : changes) {
        base[change.first] = change.second;
    }
    return base;
}

// ---- Answers ---------------------------------------------------------------

std::string TextAnswer(const std::string& text, const std::string& clickUrl)
{
    return "<?xml version=\"1.0\"?>\n<ad type=\"text\"><text>" + text + "</text><clickurl>" + clickUrl +
           "</clickurl></ad>";
}

std::string ConfigAnswer(const std::string& interval)
{
    return "<?xml version=\"1.0\"?>\n<HalVexQexConfig><TimeIntervalToShowAd>" + interval +
           "</TimeIntervalToShowAd></HalVexQexConfig>";
}

std::string ImageAnswer(const std::string& width)
{
    return "<ad type=\"image\"><url>http://img.example.com/bikes.png</url><alt>Liberty Bikes</alt><width>" + width +
           "</width><height>50</height><clickurl>http://bikes.example.com/</clickurl></ad>";
}

// A Halvex answer in the server's layout: single values as CDATA elements,
// then the pictures, then the offered actions, all under ad/xhtml/ilapresponse/message.
struct HalvexAnswer {
    // Default campaign fields as element-name and value pairs; the order here is the order written
    // into the answer.
    std::vector<std::pair<std::string, std::string>> fields = {
        {"campaignid", "42"},         {"advertisername", "Schuylkill Coffee"},
        {"introtext", "Fresh roast"}, {"mainmessagetext", "Free pastry"},
        {"expirydate", FUTURE},       {"couponcode", "PHILLY-LATTE"},
        {"storefrontid", "sf-1"},     {"name", "Market Street"},
        {"addr1", "1200 Market St"},  {"addr2", "Suite 4"},
        {"addrcity", "Philadelphia"}, {"addrstate", "PA"},
        {"addrzip", "19107"},         {"countrycode", "US"},
        {"phone", "+12155550134"},    {"latitude", "39951500"},
        {"longitude", "-75160500"},
    };
    std::vector<std::pair<std::string, std::string>> images;  // type text, Base64 data
    std::vector<std::pair<std::string, std::string>> actions = {
        {"PHONECALL", "+12155550199"}, {"WEBURL", "http://coffee.example.com/"}, {"MAP", ""}};
    std::string beforeImages;  // written right before the first picture

    // Removes every field of this name and returns the answer itself so that calls chain.
    HalvexAnswer& Without(const std::string& name)
    {
        fields.erase(std::remove_if(fields.begin(), fields.end(), [&](const auto& f) { return f.first == name; }),
                     fields.end());
        return *this;
    }
    HalvexAnswer& Set(const std::string& name, const std::string& value)
    {
        // Removing first keeps one entry per name; a replaced field moves to the end of the
        // campaign element.
        Without(name);
        fields.emplace_back(name, value);
        return *this;
    }

    std::string Xml() const
    {
        std::string xml = "<?xml version=\"1.0\"?>\n<ad type=\"halvex\"><xhtml><ilapresponse><message>\n<campaign>";
        for (const auto& f : fields) {
            // Every field value is wrapped in CDATA inside the campaign element.
            xml += "<" + f.first + "><![CDATA[" + f.second + "]]></" + f.first + ">";
        }
        xml += "</campaign>\n" + beforeImages;
        for (const auto& image : images) {
            // Each picture carries its Base64 data, a fixed width of 1 and its type text. The
            // tests expect the stored bitmap's size from the decoded data, not from this width.
            xml += "<image><data>" + image.second + "</data><width>1</width><type>" + image.first + "</type></image>\n";
        }
        xml += "<callstoaction>";
        for (const auto& action : actions) {
            xml += "<calltoaction><action><![CDATA[" + action.first + "]]></action>";
            // An action with empty data, such as the default MAP, gets no data element.
            if (!action.second.empty()) {
                xml += "<data><![CDATA[" + action.second + "]]></data>";
            }
            xml += "</calltoaction>";
        }
        xml += "</callstoaction>\n</message></ilapresponse></xhtml></ad>\n";
        return xml;
    }
};

// What the default HalvexAnswer leaves in the record.
Fields HalvexStored()
{
    // Response type 4 is halvex. m_AdWapURL stays empty and m_bIsUsingWAPUrl false because the
    // default actions offer no WAPURL. The action list writes each action followed by " , ", the
    // last one included.
    return {
        {"m_responseType", "4"},
        {"m_bNewAd", "true"},
        {"m_bIsLandingPageDrawn", "false"},
        {"m_campaignId", "42"},
        {"m_advertiserName", "Schuylkill Coffee"},
        {"m_introText", "Fresh roast"},
        {"m_mainMessageText", "Free pastry"},
        {"m_expiryDate", FUTURE},
        {"m_couponCode", "PHILLY-LATTE"},
        {"m_storeFrontId", "sf-1"},
        {"m_storeFrontName", "Market Street"},
        {"m_address1", "1200 Market St"},
        {"m_address2", "Suite 4"},
        {"m_addressCity", "Philadelphia"},
        {"m_addressState", "PA"},
        {"m_addressZip", "19107"},
        {"m_addressCountryCode", "US"},
        {"m_addressPhone", "+12155550134"},
        {"m_latitude", "39951500"},
        {"m_longitude", "-75160500"},
        {"m_AdWebURL", "http://coffee.example.com/"},
        {"m_AdWapURL", ""},
        {"m_bIsUsingWAPUrl", "false"},
        {"m_actionTypePhoneCall", "+12155550199"},
        {"m_clickActionResponseTypes", "PHONECALL , WEBURL , MAP , "},
    };
}

// What the handler's answer reading logged, as "info: ..." or "debug: ...".
Lines AnswerLog(const LogCapture& capture)
{
    Lines lines;
    for (const LogEntry& entry : capture.Entries()) {
        // Keeps only entries logged from the handler's data-received method, matching its name as
        // a substring of the recorded function.
        if (entry.function.find("QEXRequestHandler::TransactionDataReceived") != std::string::npos) {
            // Entries that are neither debug nor info are labelled "exception: ", so an unexpected
            // level shows in the comparison.
            const char* level = entry.level == LogLevel::Debug  ? "debug: "
                                : entry.level == LogLevel::Info ? "info: "
                                                                : "exception: ";
            lines.push_back(level + entry.message);
        }
    }
    return lines;
}

// ---- Pictures ----------------------------------------------------------------

struct Picture {
    int width;
    int height;
    std::uint8_t red, green, blue;
    const char* colour;  // for ImageMagick
    std::string base64;  // the PNG file, made at SetUpTestSuite
};

Picture g_banner = {30, 5, 255, 0, 0, "red", ""};
Picture g_landing = {20, 20, 0, 255, 0, "lime", ""};
Picture g_coupon = {12, 12, 0, 0, 255, "blue", ""};
Picture g_icon = {4, 4, 255, 255, 0, "yellow", ""};

// Makes each picture as a solid-colour PNG of its size through TestImageFolder and stores the
// file's Base64 text. Stops at the first conversion that fails, which leaves later pictures
// without data.
bool MakePictures()
{
    TestImageFolder folder;
    for (Picture* picture : {&g_banner, &g_landing, &g_coupon, &g_icon}) {
        const std::string name = std::string(picture->colour) + ".png";
        // Asks for a canvas of width by height filled with the picture's named colour, written out
        // as PNG.
        if (!folder.Convert("-size " + std::to_string(picture->width) + "x" + std::to_string(picture->height) +
                                " xc:" + picture->colour,
                            name, "png:")) {
            return false;
        }
        const std::vector<char> bytes = folder.Read(name);
        picture->base64 = Base64Encode(std::string(bytes.begin(), bytes.end()));
    }
    return true;
}

// Checks that bitmap is expected (or null when expected is).
void ExpectPicture(const char* slot, const Picture* expected, const Bitmap* bitmap)
{
    SCOPED_TRACE(slot);
    if (expected == nullptr) {
        EXPECT_EQ(nullptr, bitmap);
        return;
    }
    ASSERT_NE(nullptr, bitmap);
    EXPECT_EQ(expected->width, bitmap->GetWidth());
    EXPECT_EQ(expected->height, bitmap->GetHeight());
    Osp::Graphics::Color colour;
    // Samples the bottom-right pixel; each picture is a single colour, so one pixel tells which
    // picture went into the slot.
    ASSERT_EQ(E_SUCCESS, bitmap->GetPixel(expected->width - 1, expected->height - 1, colour));
    EXPECT_EQ(expected->red, colour.GetRed());
    EXPECT_EQ(expected->green, colour.GetGreen());
    EXPECT_EQ(expected->blue, colour.GetBlue());
}

Bitmap* NewSolidBitmap(int width, int height)
{
    // Every pixel is opaque mid-grey in ARGB8888; the caller owns the returned bitmap.
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width * height), 0xFF808080u);
    Bitmap* bitmap = new Bitmap();
    EXPECT_EQ(E_SUCCESS, bitmap->Construct(pixels.data(), Osp::Graphics::Dimension(width, height),
                                           Osp::Graphics::BITMAP_PIXEL_FORMAT_ARGB8888));
    return bitmap;
}

std::string Repeat(const std::string& text, int times)
{
    std::string out;
    out.reserve(text.size() * static_cast<std::size_t>(times));
    for (int i = 0; i < times; ++i) {
        out += text;
    }
    return out;
}

std::string RandomBytes(std::size_t size, unsigned seed)
{
    // Seeded, so a given seed yields the same bytes on every run; each byte is the low 8 bits of
    // one generator output.
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) {
        c = static_cast<char>(generator() & 0xFF);
    }
    return bytes;
}

// ---- Fixture -----------------------------------------------------------------

class QEXRequestHandlerTest : public TavroTest::HostAppTest {
protected:
    // The pictures are made once per suite. A failure is recorded, not asserted, so only the tests
    // that need pictures fail.
    static void SetUpTestSuite() { s_picturesReady = MakePictures(); }

    void SetUp() override
    {
        HostAppTest::SetUp();
        m_handler.reset(new QEXRequestHandler());
    }
    void TearDown() override
    {
        // The handler is destroyed before the host fixture tears down, so its transaction ends
        // while the host still exists.
        m_handler.reset();
        HostAppTest::TearDown();
    }

    QEXService& Service() { return m_host->Service(); }
    QEXEndUserCheckinResponse& Ad() { return m_host->Ad(); }

    // Sends a check-in through the handler under test and runs the exchange,
    // and whatever the service does on completion, to the end.
    bool CheckIn(const std::string& keyword)
    {
        m_handler->SendRequest(keyword, 40.5, -75.25, "partner", "device-1", "endusercheckin");
        // Waits until the handler has released its transaction and no HTTP exchange is in flight,
        // which also covers requests the service sends on completion, such as impression reports.
        return RunUntil([this] { return !m_handler->GetCurrentTransaction() && Idle(); });
    }

    std::unique_ptr<QEXRequestHandler> m_handler;
    static bool s_picturesReady;
};

bool QEXRequestHandlerTest::s_picturesReady = false;

// ---- Classification and storage ---------------------------------------------

const int KEEP = INT_MIN + 1;  // AD_TIMER_VALUE not set by the answer

struct AnswerCase {
    const char* name;
    std::string answer;
    Lines log;       // what the handler logs, in order
    Fields changes;  // fields that take new values; all others keep theirs
    int timerValue;  // AD_TIMER_VALUE afterwards, or KEEP
};

TEST_F(QEXRequestHandlerTest, EachAnswerIsClassifiedAndStoredAsItsKindRequires)
{
    // For a text ad the text lands in m_advertiserName and the click URL in m_AdWebURL, with
    // response type 2.
    const Fields textHello = {{"m_responseType", "2"},
                              {"m_advertiserName", "Hello"},
                              {"m_AdWebURL", "http://example.com/hello"},
                              {"m_bNewAd", "true"}};
    const Fields imageStored = {{"m_responseType", "3"},
                                {"m_imageAdWidth", "300"},
                                {"m_imageAdHeight", "50"},
                                {"m_advertiserName", "Liberty Bikes"},
                                {"m_imageAdImageURL", "http://img.example.com/bikes.png"},
                                {"m_AdWebURL", "http://bikes.example.com/"},
                                {"m_bNewAd", "true"}};
    const Lines noAds = {"info: No Ads.\n"};
    const Lines halvexExpired = {"info: halvex Ads.\n", "info: Expired Ad.\n"};
    const Lines configLog = {"info: Ad Configuration.\n"};
    HalvexAnswer withWap;
    withWap.actions.emplace_back("WAPURL", "http://wap.coffee.example.com/m");
    HalvexAnswer noStore;
    // Drops the store-front id and the position, which the handler then stores as "0".
    noStore.Without("storefrontid").Without("latitude").Without("longitude");

    // A text ad without text changes nothing. A well-formed double-quoted ad type decides over a
    // configuration, while an unterminated one falls back to the configuration. Intervals are read
    // as atoi reads them, then turned into milliseconds with clamping: "  42s" gives 42000 and
    // "soon" gives 0. 2147484 seconds, just over INT_MAX milliseconds, gives INT_MAX. An expired
    // halvex ad, or one with no expiry, leaves the record alone.
    const AnswerCase cases[] = {
        {"text ad", TextAnswer("Hello", "http://example.com/hello"), {"info: text Ads.\n"}, textHello, KEEP},
        {"text ad without text",
         "<ad type=\"text\"><clickurl>http://example.com/</clickurl></ad>",
         {"info: text Ads.\n"},
         {},
         KEEP},
        {"unknown ad type", "<ad type=\"video\"><text>Hello</text></ad>", noAds, {}, KEEP},
        {"ad types are case-sensitive", "<ad type=\"Text\"><text>Hello</text></ad>", noAds, {}, KEEP},
        {"error ad", "<ad type=\"error\"><message>none</message></ad>", noAds, {}, KEEP},
        {"neither ad type nor configuration", "<html><body>Service Unavailable</body></html>", noAds, {}, KEEP},
        {"empty answer", "", noAds, {}, KEEP},
        {"ad type marker wins over a configuration",
         "<ad type=\"text\"><text>Hello</text><clickurl>http://example.com/hello</clickurl>"
         "<HalVexQexConfig><TimeIntervalToShowAd>5</TimeIntervalToShowAd></HalVexQexConfig></ad>",
         {"info: text Ads.\n"},
         textHello,
         KEEP},
        {"unterminated ad type marker falls back to the configuration",
         "<ad type=\"text><HalVexQexConfig><TimeIntervalToShowAd>45</TimeIntervalToShowAd></HalVexQexConfig>",
         {"info: Ad Configuration.\n", "debug: TimerValue-[45]"},
         {{"m_responseType", "5"}},
         45000},
        {"single-quoted ad type is no marker", "<ad type='text'><text>Hello</text></ad>", noAds, {}, KEEP},
        {"configuration of 30 seconds",
         ConfigAnswer("30"),
         {"info: Ad Configuration.\n", "debug: TimerValue-[30]"},
         {{"m_responseType", "5"}},
         30000},
        {"configuration read as atoi reads it",
         ConfigAnswer("  42s"),
         {"info: Ad Configuration.\n", "debug: TimerValue-[  42s]"},
         {{"m_responseType", "5"}},
         42000},
        {"non-numeric interval",
         ConfigAnswer("soon"),
         {"info: Ad Configuration.\n", "debug: TimerValue-[soon]"},
         {{"m_responseType", "5"}},
         0},
        {"interval beyond int",
         ConfigAnswer("99999999999999999999"),
         {"info: Ad Configuration.\n", "debug: TimerValue-[99999999999999999999]"},
         {{"m_responseType", "5"}},
         INT_MAX},
        {"interval in milliseconds beyond int",
         ConfigAnswer("2147484"),
         {"info: Ad Configuration.\n", "debug: TimerValue-[2147484]"},
         {{"m_responseType", "5"}},
         INT_MAX},
        {"negative interval beyond int",
         ConfigAnswer("-99999999999999999999"),
         {"info: Ad Configuration.\n", "debug: TimerValue-[-99999999999999999999]"},
         {{"m_responseType", "5"}},
         INT_MIN},
        {"configuration without interval",
         "<HalVexQexConfig><Other>1</Other></HalVexQexConfig>",
         configLog,
         {{"m_responseType", "5"}},
         KEEP},
        {"image ad", ImageAnswer("300"), {"info: image Ads.\n"}, imageStored, KEEP},
        {"image ad with a width that is no number",
         ImageAnswer("wide"),
         {"info: image Ads.\n"},
         With(imageStored, {{"m_imageAdWidth", "0"}}),
         KEEP},
        {"halvex ad", HalvexAnswer().Xml(), {"info: halvex Ads.\n"}, HalvexStored(), KEEP},
        {"halvex ad with a WAP address",
         withWap.Xml(),
         {"info: halvex Ads.\n"},
         With(HalvexStored(), {{"m_AdWapURL", "http://wap.coffee.example.com/m"},
                               {"m_bIsUsingWAPUrl", "true"},
                               {"m_clickActionResponseTypes", "PHONECALL , WEBURL , MAP , WAPURL , "}}),
         KEEP},
        {"halvex ad without store-front id and position",
         noStore.Xml(),
         {"info: halvex Ads.\n"},
         With(HalvexStored(), {{"m_storeFrontId", "0"}, {"m_latitude", "0"}, {"m_longitude", "0"}}),
         KEEP},
        {"expired halvex ad", HalvexAnswer().Set("expirydate", PAST).Xml(), halvexExpired, {}, KEEP},
        {"halvex ad without expiry", HalvexAnswer().Without("expirydate").Xml(), halvexExpired, {}, KEEP},
        {"halvex ad without ilapresponse",
         "<ad type=\"halvex\"><xhtml><campaignid><![CDATA[42]]></campaignid></xhtml></ad>",
         {"info: halvex Ads.\n", "info: Empty response.\n"},
         {},
         KEEP},
        {"halvex ad with an empty ilapresponse",
         "<ad type=\"halvex\"><xhtml><ilapresponse/></xhtml></ad>",
         {"info: halvex Ads.\n", "info: Empty response.\n"},
         {},
         KEEP},
        {"4 MiB of random bytes", RandomBytes(4 << 20, 7), noAds, {}, KEEP},
    };

    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from the same previous ad, so changes lists only what the answer
        // writes.
        StorePreviousAd(Ad());
        const Fields before = Snapshot(Ad());
        // A fresh rotation timer, a second old, so that a restart shows.
        Service().AD_TIMER_VALUE = 60000;
        Service().RestartTimer();
        Clock::Advance(1000);
        const std::int64_t deadlineBefore = Clock::GetNextDeadline();

        LogCapture capture;
        // The answer goes straight to the data handler, with no transaction behind it.
        m_handler->TransactionDataReceived(nullptr, c.answer);

        EXPECT_EQ(c.log, AnswerLog(capture));
        EXPECT_EQ(With(before, c.changes), Snapshot(Ad()));
        if (c.timerValue == KEEP) {
            EXPECT_EQ(60000, Service().AD_TIMER_VALUE);
            // An unchanged deadline means the timer was not restarted.
            EXPECT_EQ(deadlineBefore, Clock::GetNextDeadline()) << "the timer was restarted";
        } else {
            EXPECT_EQ(c.timerValue, Service().AD_TIMER_VALUE);
            // A new interval restarts the timer from now with a floor of MIN_ROTATION_MS: for
            // 30000 the deadline is now + 30000, for 0 it is now + 15000.
            EXPECT_EQ(Clock::GetTicks() + std::max(c.timerValue, MIN_ROTATION_MS), Clock::GetNextDeadline())
                << "the timer was not restarted";
        }
    }
}

TEST_F(QEXRequestHandlerTest, ANewHalvexAdClosesTheLandingPageOfThePreviousOne)
{
    StorePreviousAd(Ad());
    Ad().m_bIsLandingPageDrawn = true;  // the host form stays on screen, so the answer is read
    m_handler->TransactionDataReceived(nullptr, HalvexAnswer().Xml());
    EXPECT_EQ(halvex, Ad().m_responseType);
    // A new, unexpired halvex ad clears the landing-page flag.
    EXPECT_FALSE(Ad().m_bIsLandingPageDrawn);

    // An expired one leaves everything, the landing page included, as it was.
    Ad().m_bIsLandingPageDrawn = true;
    // The expired answer must keep campaign 42 and leave the landing-page flag set.
    m_handler->TransactionDataReceived(nullptr, HalvexAnswer().Set("campaignid", "43").Set("expirydate", PAST).Xml());
    EXPECT_TRUE(Ad().m_bIsLandingPageDrawn);
    EXPECT_EQ("42", Ad().m_campaignId);
}

// ---- The gate while the landing page is up -----------------------------------

TEST_F(QEXRequestHandlerTest, AnAnswerBehindTheLandingPageIsIgnoredYetItsCompletionReachesTheService)
{
    // Only the first case is ignored: the answer is skipped when the landing page is up and the
    // host form is hidden, and read in every other combination.
    const struct {
        const char* name;
        bool landingPageDrawn;
        bool hostFormShown;
        bool ignored;
    } cases[] = {
        {"landing page up, host form hidden", true, false, true},
        {"landing page up, host form shown", true, true, false},
        {"no landing page, host form hidden", false, false, false},
    };
    // The test server gives this answer to every check-in in this test.
    m_checkinAnswer = TextAnswer("Hello", "http://example.com/hello");

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // On screen: a rich ad, whose repaint reports an impression of its campaign.
        StorePreviousAd(Ad());
        Ad().m_responseType = halvex;
        Ad().m_campaignId = "77";
        delete Ad().m_pBannerBmp;
        Ad().m_pBannerBmp = NewSolidBitmap(30, 5);
        Ad().m_bIsLandingPageDrawn = c.landingPageDrawn;
        // The form's visibility is set for the case before the check-in and shown again
        // afterwards, so the next case starts from the same screen.
        ASSERT_EQ(E_SUCCESS, m_host->Form().SetShowState(c.hostFormShown));
        const Fields before = Snapshot(Ad());
        // Counts the reports sent so far, so only those sent during this case are compared.
        const std::size_t reportsBefore = Targets("enduseractions").size();

        LogCapture capture;
        ASSERT_TRUE(CheckIn(KEYWORD));
        ASSERT_EQ(E_SUCCESS, m_host->Form().SetShowState(true));

        const std::vector<std::string> reports = Targets("enduseractions");
        if (c.ignored) {
            EXPECT_EQ(Lines{}, AnswerLog(capture));
            EXPECT_EQ(before, Snapshot(Ad()));
            // The service repainted what it had and reported it again.
            ASSERT_EQ(reportsBefore + 1, reports.size());
            EXPECT_EQ("IMPRESSION", QueryValue(reports.back(), "typ"));
            EXPECT_EQ("77", QueryValue(reports.back(), "cid"));
        } else {
            EXPECT_EQ(Lines{"info: text Ads.\n"}, AnswerLog(capture));
            EXPECT_EQ(With(before, {{"m_responseType", "2"},
                                    {"m_advertiserName", "Hello"},
                                    {"m_AdWebURL", "http://example.com/hello"},
                                    {"m_bNewAd", "true"}}),
                      Snapshot(Ad()));
            // A text ad reaches the banner as text.
            EXPECT_EQ(reportsBefore, reports.size()) << "a text ad is not reported";
            ASSERT_NE(nullptr, m_host->BannerContent());
            EXPECT_EQ(Osp::Base::String("Hello"), m_host->BannerContent()->GetText());
        }
    }
}

TEST_F(QEXRequestHandlerTest, AFailedCheckInIsOnlyLoggedAndLeavesTheServiceAlone)
{
    StorePreviousAd(Ad());
    Ad().m_responseType = halvex;
    delete Ad().m_pBannerBmp;
    Ad().m_pBannerBmp = NewSolidBitmap(30, 5);
    const Fields before = Snapshot(Ad());
    const std::size_t reportsBefore = Targets("enduseractions").size();
    // The fixture then keeps check-in connections unanswered in m_held, so the test can reset one.
    m_holdCheckins = true;

    LogCapture capture;
    m_handler->SendRequest(KEYWORD, 40.5, -75.25, "partner", "device-1", "endusercheckin");
    ASSERT_TRUE(RunUntil([this] { return m_held.size() == 1; }));
    // Resetting the connection makes the check-in transaction fail.
    m_held[0]->Reset();
    ASSERT_TRUE(RunUntil([this] { return !m_handler->GetCurrentTransaction(); }));

    // Had the service been told, it would have repainted the rich ad and
    // put its impression report on the wire at once.
    EXPECT_TRUE(Idle());
    // No new impression report went out, so the service did not repaint.
    EXPECT_EQ(reportsBefore, Targets("enduseractions").size());
    EXPECT_TRUE(capture.Has(LogLevel::Info, "TransactionFailed"));
    EXPECT_EQ(before, Snapshot(Ad()));
    EXPECT_TRUE(m_handler->IsConnectionReady()) << "only a session failure rebuilds the session";
}

// ---- Requests ------------------------------------------------------------------

TEST_F(QEXRequestHandlerTest, CheckInsAskForTheScreenProfileWithTheRecordsCredentials)
{
    const struct {
        bool highResolution;
        const char* sizes;
    } cases[] = {
        {true, "&bannerSizes=104&imageSizes=203&couponSizes=303&iconsizes=4&imageType=binary"},
        {false, "&bannerSizes=103&imageSizes=202&couponSizes=302&iconsizes=3&imageType=binary"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.highResolution ? "high resolution" : "low resolution");
        // The service's resolution flag picks the size codes: 104, 203, 303 and 4 for high
        // resolution, 103, 202, 302 and 3 for low.
        Service().m_bIsHighResolution = c.highResolution;
        ASSERT_TRUE(CheckIn("rewards"));
        // Client name and password come from the service's record, acme and s3cret here, not from
        // the handler call.
        EXPECT_EQ(std::string("/rest/ad/xml?siteId=2158&keywords=rewards&geoLocation=40.500000,-75.250000"
                              "&partnerName=partner&deviceSerialNum=device-1&a=endusercheckin"
                              "&clientName=acme&clientPassword=s3cret") +
                      c.sizes,
                  Targets("endusercheckin").back());
    }
    Service().m_bIsHighResolution = true;

    // The test server's configuration answer sets AD_TIMER_VALUE to 60000 ms again.
    m_handler->SendConfigRequest("partner");
    ASSERT_TRUE(RunUntil([this] { return !m_handler->GetCurrentTransaction() && Idle(); }));
    EXPECT_EQ("/rest/ad/xml?a=sdkconfigxml&clientName=acme&clientPassword=s3cret&partnerName=partner",
              Targets("sdkconfigxml").back());
    EXPECT_EQ(60000, Service().AD_TIMER_VALUE) << "the test server's interval, read again";
}

// ---- Rich ad pictures and actions ------------------------------------------------

TEST_F(QEXRequestHandlerTest, PicturesAreDecodedIntoTheSlotTheirTypeDigitNames)
{
    // Stops here when SetUpTestSuite could not make the pictures.
    ASSERT_TRUE(s_picturesReady) << "the test pictures could not be made";
    // The slot is chosen by the type text's first character: 1 banner, 2 landing page, 3 coupon, 4
    // icon. A type text of a single character goes to the icon slot whatever that character is.
    // Data that does not decode leaves its slot empty while the other pictures still load, and the
    // order in the answer does not matter.
    const struct {
        const char* name;
        std::vector<std::pair<std::string, std::string>> images;
        std::string beforeImages;
        const Picture* banner;
        const Picture* landing;
        const Picture* coupon;
        const Picture* icon;
    } cases[] = {
        {"one of each",
         {{"1-banner", g_banner.base64},
          {"2-landing", g_landing.base64},
          {"3-coupon", g_coupon.base64},
          {"4-icon", g_icon.base64}},
         "",
         &g_banner,
         &g_landing,
         &g_coupon,
         &g_icon},
        {"in reverse order",
         {{"4-icon", g_icon.base64},
          {"3-coupon", g_coupon.base64},
          {"2-landing", g_landing.base64},
          {"1-banner", g_banner.base64}},
         "",
         &g_banner,
         &g_landing,
         &g_coupon,
         &g_icon},
        {"a type text of one character counts as an icon",
         {{"1-banner", g_banner.base64}, {"2", g_landing.base64}},
         "",
         &g_banner,
         nullptr,
         nullptr,
         &g_landing},
        {"data that is not Base64 PNG",
         {{"1-banner", "this is not a picture"}, {"2-landing", g_landing.base64}},
         "",
         nullptr,
         &g_landing,
         nullptr,
         nullptr},
        {"no pictures", {}, "", nullptr, nullptr, nullptr, nullptr},
        {"after an element nested fifty deep",
         {{"1-banner", g_banner.base64}, {"3-coupon", g_coupon.base64}},
         Repeat("<n a=\"/>\">", 50) + Repeat("</n>", 50),
         &g_banner,
         nullptr,
         &g_coupon,
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HalvexAnswer answer;
        answer.images = c.images;
        answer.beforeImages = c.beforeImages;
        // ParseHalvexData is called directly with no transaction, so only tree reading is tested,
        // not classification.
        m_handler->ParseHalvexData(nullptr, answer.Xml());
        ExpectPicture("banner", c.banner, Ad().m_pBannerBmp);
        ExpectPicture("landing page", c.landing, Ad().m_pLandingPageBmp);
        ExpectPicture("coupon", c.coupon, Ad().m_pCouponBmp);
        ExpectPicture("icon", c.icon, Ad().m_pIconBmp);
        // The default actions are read in every case, pictures or not.
        EXPECT_EQ("PHONECALL , WEBURL , MAP , ", Ad().m_clickActionResponseTypes);
    }
}

TEST_F(QEXRequestHandlerTest, TheActionListHasEveryOfferedActionFollowedByTheSeparator)
{
    const struct {
        std::vector<std::pair<std::string, std::string>> actions;
        const char* expected;
    } cases[] = {
        {{{"WEBURL", "http://coffee.example.com/"}}, "WEBURL , "},
        {{{"LANDINGPAGE", ""}, {"PHONECALL", "+1215"}, {"COUPONCODE", ""}}, "LANDINGPAGE , PHONECALL , COUPONCODE , "},
        {{}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        HalvexAnswer answer;
        answer.actions = c.actions;
        m_handler->ParseHalvexData(nullptr, answer.Xml());
        EXPECT_EQ(c.expected, Ad().m_clickActionResponseTypes);
    }
}

TEST_F(QEXRequestHandlerTest, AnAnswerThatIsNoUsableTreeGivesNoPicturesAndNoActions)
{
    ASSERT_TRUE(s_picturesReady) << "the test pictures could not be made";
    HalvexAnswer full;
    full.images = {{"1-banner", g_banner.base64}, {"4-icon", g_icon.base64}};
    const std::string xml = full.Xml();
    // The first picture's opening tag, replaced below to break the tree.
    const std::string pictures = "<image>";

    HalvexAnswer nested = full;
    // 100000 nested elements ahead of the pictures; the expected outcome is that the whole tree is
    // given up.
    nested.beforeImages = Repeat("<n>", 100000) + Repeat("</n>", 100000);
    // A tag's end hides inside an attribute value; every one still opens an element.
    HalvexAnswer nestedQuoted = full;
    nestedQuoted.beforeImages = Repeat("<n a=\"/>\">", 100000) + Repeat("</n>", 100000);
    // 2.8 MB, under the body cap: a quote inside an attribute name once hid
    // everything behind it from the nesting check.
    HalvexAnswer nestedBehindQuotedName = full;
    nestedBehindQuotedName.beforeImages = Repeat("<n>", 400000) + Repeat("</n>", 400000);
    std::string quotedName = nestedBehindQuotedName.Xml();
    // Replaces the seven characters of "<xhtml>" with a tag whose attribute name holds a stray
    // quote, ahead of the 400000-deep nesting.
    quotedName.replace(quotedName.find("<xhtml>"), 7, "<xhtml ty\"e='q' a=\"1\">");
    HalvexAnswer garbage = full;
    // 4 << 20 is 4194304 bytes of random data placed before the pictures; seed 11 keeps it the
    // same on every run.
    garbage.beforeImages = RandomBytes(4 << 20, 11);

    // In every case the pictures and actions are dropped, yet single fields are still found by
    // text search, so the advertiser survives. With only random bytes it ends up empty.
    const struct {
        const char* name;
        std::string answer;
        const char* advertiser;  // still found by text search
    } cases[] = {
        {"cut off after the pictures", xml.substr(0, xml.find("<callstoaction>")), "Schuylkill Coffee"},
        {"an attribute without a value", std::string(xml).replace(xml.find(pictures), pictures.size(), "<image a>"),
         "Schuylkill Coffee"},
        {"no xhtml on the path", "<ad type=\"halvex\"><html><ilapresponse>" + xml.substr(xml.find("<message>")),
         "Schuylkill Coffee"},
        {"names on the path are case-sensitive",
         std::string(xml)
             .replace(xml.find("<message>"), 9, "<Message>")
             .replace(xml.rfind("</message>"), 10, "</Message>"),
         "Schuylkill Coffee"},
        {"elements nested 100000 deep", nested.Xml(), "Schuylkill Coffee"},
        {"elements nested 100000 deep behind quoted '/>'", nestedQuoted.Xml(), "Schuylkill Coffee"},
        {"elements nested 400000 deep behind a quote in an attribute name", quotedName, "Schuylkill Coffee"},
        {"4 MiB of random bytes among the elements", garbage.Xml(), "Schuylkill Coffee"},
        {"4 MiB of random bytes and nothing else", RandomBytes(4 << 20, 13), ""},
    };
    // Handed in alone (parsed from a copy), and as the body of the
    // transaction that received it (parsed where it lies).
    Tavro::http::Connection connection;
    ASSERT_EQ(E_SUCCESS, connection.Init("http://127.0.0.1/"));
    // One transaction serves every case; its response body is overwritten before each parse.
    const Tavro::util::RefPtr<Tavro::http::Transaction> transaction = connection.Open("http://127.0.0.1/ad");
    for (const auto& c : cases) {
        for (const bool inTransaction : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (inTransaction ? ", in its transaction" : ", alone"));
            // The previous ad's pictures are replaced, not kept.
            Bitmap** slots[] = {&Ad().m_pBannerBmp, &Ad().m_pLandingPageBmp, &Ad().m_pCouponBmp, &Ad().m_pIconBmp};
            for (Bitmap** slot : slots) {
                // Each slot gets a fresh 2x2 bitmap, so an empty slot afterwards proves the parse
                // cleared it.
                delete *slot;
                *slot = NewSolidBitmap(2, 2);
            }
            Ad().m_clickActionResponseTypes = "previous";

            if (inTransaction) {
                transaction->GetResponseBody() = c.answer;
                m_handler->ParseHalvexData(transaction.get(), transaction->GetResponseBody());
            } else {
                m_handler->ParseHalvexData(nullptr, c.answer);
            }

            for (Bitmap** slot : slots) {
                EXPECT_EQ(nullptr, *slot);
            }
            // The action list is cleared as well, not left as "previous".
            EXPECT_EQ("", Ad().m_clickActionResponseTypes);
            EXPECT_EQ(c.advertiser, Ad().m_advertiserName);
        }
    }
}

// ---- Whole exchanges -------------------------------------------------------------

TEST_F(QEXRequestHandlerTest, ARichAdFromTheServerFillsTheRecordAndIsReportedOnceShown)
{
    ASSERT_TRUE(s_picturesReady) << "the test pictures could not be made";
    HalvexAnswer answer;
    answer.images = {{"1-banner", g_banner.base64},
                     {"2-landing", g_landing.base64},
                     {"3-coupon", g_coupon.base64},
                     {"4-icon", g_icon.base64}};
    // The test server answers the check-in with this rich ad, all four pictures included.
    m_checkinAnswer = answer.Xml();
    StorePreviousAd(Ad());
    const Fields before = Snapshot(Ad());

    LogCapture capture;
    ASSERT_TRUE(CheckIn(KEYWORD));

    EXPECT_EQ(Lines{"info: halvex Ads.\n"}, AnswerLog(capture));
    // The record ends as the previous ad with every default halvex field applied.
    EXPECT_EQ(With(before, HalvexStored()), Snapshot(Ad()));
    ExpectPicture("banner", &g_banner, Ad().m_pBannerBmp);
    ExpectPicture("landing page", &g_landing, Ad().m_pLandingPageBmp);
    ExpectPicture("coupon", &g_coupon, Ad().m_pCouponBmp);
    ExpectPicture("icon", &g_icon, Ad().m_pIconBmp);

    // Completion reached the service, which put the ad up and reported it.
    const std::vector<std::string> reports = Targets("enduseractions");
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ("IMPRESSION", QueryValue(reports.back(), "typ"));
    EXPECT_EQ("42", QueryValue(reports.back(), "cid"));
    // The report's sid is 0 although the answer's store-front id is sf-1.
    EXPECT_EQ("0", QueryValue(reports.back(), "sid"));
}

TEST_F(QEXRequestHandlerTest, AConfigurationFromTheServerSetsTheRotationInterval)
{
    m_checkinAnswer = ConfigAnswer("30");
    const std::size_t checkinsBefore = Targets("endusercheckin").size();
    ASSERT_TRUE(CheckIn(KEYWORD));

    EXPECT_EQ(30000, Service().AD_TIMER_VALUE);
    EXPECT_EQ(config, Ad().m_responseType);
    // The deadline is exactly 30 s from now: 30000 is above MIN_ROTATION_MS, so the floor does not
    // apply.
    EXPECT_EQ(Clock::GetTicks() + 30000, Clock::GetNextDeadline());
    // Not the answer to the start-up request: the next check-in waits for the timer.
    EXPECT_EQ(checkinsBefore + 1, Targets("endusercheckin").size());
}

// ---- Against the reference ad server ---------------------------------------------

class QEXRequestHandlerAdServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The clock is reset and started at a fixed virtual moment, so expiry dates in the
        // server's answers compare against a known time.
        Clock::ResetForTests();
        Osp::Base::DateTime start;
        start.SetValue(2011, 4, 3, 17, 8, 52);
        Clock::UseVirtualTime(start);
        Osp::Net::Http::HttpSettings::Reset();
        std::string error;
        // Starts the reference ad server process; the error text is printed if it cannot start.
        ASSERT_TRUE(m_server.Start(TAVRO_ADSERVER, error)) << error;
    }
    void TearDown() override
    {
        // Handler and host are destroyed before the server stops, then the loop is drained so
        // pending network events end before the clock is reset.
        m_handler.reset();
        m_host.reset();
        m_server.Stop();
        TavroTest::DrainEventLoop();
        Clock::ResetForTests();
    }

    // Idle when the platform reports no HTTP exchange in flight.
    static bool Idle() { return Osp::Net::Http::HttpTraffic::GetExchangesInFlight() == 0; }

    bool CheckIn(const std::string& keyword, double latitude, double longitude, const std::string& device)
    {
        m_handler->SendRequest(keyword, latitude, longitude, "tavro-test", device, "endusercheckin");
        // Waits, with a limit of 10000 passed to RunUntil, for the handler's transaction to end
        // and the traffic to settle.
        return RunUntil([this] { return !m_handler->GetCurrentTransaction() && Idle(); }, 10000);
    }

    // The server's statistics, fetched over the platform's HTTP client.
    std::string Stats()
    {
        Tavro::http::Connection connection;
        // Any failure returns an empty string, which makes the statistics check below fail with
        // the text printed.
        if (IsFailed(connection.Init(m_server.GetAddress() + "/openls"))) {
            return "";
        }
        TavroTest::EventRecorder recorder;
        Tavro::util::RefPtr<Tavro::http::Transaction> transaction = connection.Open(m_server.GetAddress() + "/stats");
        transaction->SetDelegate(&recorder);
        transaction->Start(false);
        // Exactly two recorded events are accepted, and the first is returned as the statistics.
        if (!RunUntil([&recorder] { return recorder.Finished(); }, 10000) || recorder.events.size() != 2) {
            return "";
        }
        return recorder.events[0];
    }

    TavroTest::AdServerProcess m_server;
    std::unique_ptr<TavroTest::HostApp> m_host{new TavroTest::HostApp()};
    std::unique_ptr<QEXRequestHandler> m_handler;
};

TEST_F(QEXRequestHandlerAdServerTest, TheReferenceServersAnswersFillTheRecord)
{
    using TavroTest::HostApp;
    // The service starts the cycle itself: configuration, then a check-in for
    // coffee in Philadelphia, which brings the coffee roaster's rich ad.
    ASSERT_EQ(E_SUCCESS, m_host->Start(m_server.GetAddress(), TavroTest::AdServerProcess::CLIENT,
                                       TavroTest::AdServerProcess::PASSWORD, "coffee"));
    QEXEndUserCheckinResponse& ad = m_host->Ad();
    // The host's service drives this exchange itself, so the test waits for the rich ad to land
    // and the traffic to stop.
    ASSERT_TRUE(RunUntil([&ad] { return ad.m_responseType == halvex && Idle(); }, 10000));
    EXPECT_EQ(30000, m_host->Service().AD_TIMER_VALUE);
    EXPECT_EQ("Schuylkill Coffee Roasters", ad.m_advertiserName);
    EXPECT_EQ("3", ad.m_campaignId);
    EXPECT_EQ("sf-phl-01", ad.m_storeFrontId);
    EXPECT_EQ("PHILLY-LATTE", ad.m_couponCode);
    // GetAddress joins the first two address lines with ", ", then puts city, state and zip on a
    // second line.
    EXPECT_EQ("1200 Market St, Suite 4\nPhiladelphia, PA, 19107", ad.GetAddress());
    EXPECT_EQ("39951500", ad.m_latitude);
    EXPECT_EQ("-75160500", ad.m_longitude);
    EXPECT_EQ("http://wap.coffee.example.com/m", ad.m_AdWapURL);
    EXPECT_TRUE(ad.m_bIsUsingWAPUrl);
    EXPECT_EQ("+12155550134", ad.m_actionTypePhoneCall);
    EXPECT_EQ("LANDINGPAGE , STOREINFO , PHONECALL , WEBURL , WAPURL , MAP , ROUTE , COUPONCODE , ",
              ad.m_clickActionResponseTypes);
    // The expected sizes are those of the images the reference server sends, decoded into each
    // slot.
    const std::pair<const Bitmap*, Osp::Graphics::Dimension> pictures[] = {{ad.m_pBannerBmp, {300, 50}},
                                                                           {ad.m_pLandingPageBmp, {216, 216}},
                                                                           {ad.m_pCouponBmp, {216, 216}},
                                                                           {ad.m_pIconBmp, {24, 24}}};
    for (const auto& picture : pictures) {
        ASSERT_NE(nullptr, picture.first);
        EXPECT_EQ(picture.second.width, picture.first->GetWidth());
        EXPECT_EQ(picture.second.height, picture.first->GetHeight());
    }
    // Its impression reached the server and was recorded.
    const std::string stats = Stats();
    // The recorded impression carries store-front id 0 here too, not the ad's sf-phl-01.
    EXPECT_NE(std::string::npos,
              stats.find("\"actionType\":\"IMPRESSION\",\"campaignId\":\"3\",\"storeFrontId\":\"0\""))
        << stats;

    // The test's own handler is created only now; the exchange above was driven by the host's
    // service.
    m_handler.reset(new QEXRequestHandler());
    // Devices the server has not seen get the first matching campaign.
    ASSERT_TRUE(CheckIn("lunch", HostApp::LATITUDE, HostApp::LONGITUDE, "text-device"));
    EXPECT_EQ(text, ad.m_responseType);
    EXPECT_EQ("Reading Terminal Deli: fresh pretzels two blocks away", ad.m_advertiserName);
    EXPECT_EQ("http://deli.example.com/philadelphia", ad.m_AdWebURL);

    ASSERT_TRUE(CheckIn("bike", HostApp::LATITUDE, HostApp::LONGITUDE, "image-device"));
    EXPECT_EQ(image, ad.m_responseType);
    EXPECT_EQ("Liberty Bikes", ad.m_advertiserName);
    // An image ad's picture address is stored as given; it points back at the reference server.
    EXPECT_EQ(m_server.GetAddress() + "/images/c2-banner-300x50.png", ad.m_imageAdImageURL);
    EXPECT_EQ(300, ad.m_imageAdWidth);
    EXPECT_EQ(50, ad.m_imageAdHeight);
    EXPECT_EQ("http://bikes.example.com/philadelphia", ad.m_AdWebURL);

    // Far from every city only the offer shown anywhere matches: no coupon, no WAP address.
    ASSERT_TRUE(CheckIn("rewards", 51.5074, -0.1278, "halvex-device"));
    EXPECT_EQ(halvex, ad.m_responseType);
    EXPECT_EQ("Tavro Demo Rewards", ad.m_advertiserName);
    EXPECT_EQ("", ad.m_couponCode);
    EXPECT_EQ("", ad.m_AdWapURL);
    EXPECT_FALSE(ad.m_bIsUsingWAPUrl);
    // Without a WAPURL or COUPONCODE action, the list lacks both and the WAP flag stays false.
    EXPECT_EQ("LANDINGPAGE , STOREINFO , PHONECALL , WEBURL , MAP , ROUTE , ", ad.m_clickActionResponseTypes);
    EXPECT_NE(nullptr, ad.m_pBannerBmp);
}

}  // namespace
