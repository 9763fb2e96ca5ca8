#include "BrowserFrontEnd.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "AdRequest.h"
#include "DeviceWebServer.h"
#include "StandInStatsServer.h"

namespace VunaSim { namespace {

using Clock = BrowserFrontEnd::Clock;
using std::chrono::milliseconds;

// A device that records what it was asked and answers as told.
class FakeDevice : public LiveDevice {
public:
    void SetListener(Listener* pListener) override { pListener_ = pListener; }
    bool RunRealTime(int, double speed) override
    {
        ++slices;
        lastSpeed = speed;
        if (onSlice) {
            onSlice();
        }
        return false;
    }
    bool Touch(TouchPhase phase, int x, int y, std::string& error) override
    {
        return Record("touch " + std::to_string(static_cast<int>(phase)) + " " + std::to_string(x) + "," +
                          std::to_string(y),
                      error);
    }
    bool PressKey(StepKey key, std::string& error) override
    {
        return Record("key " + std::to_string(static_cast<int>(key)), error);
    }
    bool Rotate(std::string& error) override
    {
        state.landscape = !state.landscape;
        std::swap(state.width, state.height);
        return Record("rotate", error);
    }
    bool SwitchForm(std::string& error) override
    {
        state.secondForm = !state.secondForm;
        return Record("form", error);
    }
    bool SetProfile(ScreenChoice profile, std::string& error) override
    {
        state = DeviceState();
        state.profile = profile;
        state.width = profile == ScreenChoice::High ? 480 : 240;
        state.height = profile == ScreenChoice::High ? 800 : 400;
        ended = false;
        screen = "png of a new app";
        return Record(profile == ScreenChoice::High ? "profile high" : "profile low", error);
    }
    bool Locate(const std::string& name, LocatedArea& area, std::string& error) override
    {
        if (name != "Map") {
            error = "nothing named \"" + name + "\"";
            return false;
        }
        area = LocatedArea{10, 20, 30, 40};
        return true;
    }
    bool RunStepLine(const std::string& line, std::string& error) override { return Record("step " + line, error); }
    bool EncodeScreen(std::string& png) override
    {
        ++encodings;
        png = screen;
        return !screen.empty();
    }
    DeviceState GetState() const override { return state; }
    bool IsAppEnded() const override { return ended; }
    AdInspector* GetInspector() override { return &inspector; }

    bool Record(const std::string& action, std::string& error)
    {
        actions.push_back(action);
        if (!failWith.empty()) {
            error = failWith;
            return false;
        }
        return true;
    }

    Listener* pListener_ = nullptr;
    DeviceState state{ScreenChoice::High, 480, 800, false, false, true, "Exit", "", ""};
    std::string screen = "png 1";
    std::string failWith;  // every action fails with this when set
    bool ended = false;
    int encodings = 0;
    int slices = 0;
    double lastSpeed = -1;
    std::function<void()> onSlice;
    std::vector<std::string> actions;
    AdInspector inspector;
};

// The pages as the front-end sees them: what went to whom, in order.
class FakePages : public PageChannel {
public:
    struct Sent {
        std::uint64_t to;  // 0: every page
        bool binary;
        std::string bytes;
    };
    void SendText(std::uint64_t socketId, const std::string& json) override { sent.push_back({socketId, false, json}); }
    void SendBinary(std::uint64_t socketId, std::shared_ptr<const std::string> bytes) override
    {
        sent.push_back({socketId, true, *bytes});
    }
    void BroadcastText(const std::string& json) override { sent.push_back({0, false, json}); }
    void BroadcastBinary(std::shared_ptr<const std::string> bytes) override { sent.push_back({0, true, *bytes}); }
    std::size_t GetPageCount() const override { return 1; }

    // The texts sent (to anyone) that contain part.
    std::vector<std::string> TextsWith(const std::string& part) const
    {
        std::vector<std::string> found;
        for (const Sent& s : sent) {
            if (!s.binary && s.bytes.find(part) != std::string::npos) {
                found.push_back(s.bytes);
            }
        }
        return found;
    }
    std::vector<std::string> Frames() const
    {
        std::vector<std::string> frames;
        for (const Sent& s : sent) {
            if (s.binary) {
                frames.push_back(s.bytes);
            }
        }
        return frames;
    }

    std::vector<Sent> sent;
};

const char* const REPORT_REPLY = R"({"t":5,"kind":"reply","request":"action","status":200,"bytes":2})";

class BrowserFrontEndTest : public ::testing::Test {
protected:
    BrowserFrontEnd::Settings MakeSettings()
    {
        BrowserFrontEnd::Settings settings;
        settings.serverUrl = "http://127.0.0.1:4242";
        // Fetches are answered when the test says so (AnswerStats), as the
        // page server's io_context would answer them later.
        settings.fetchStats = [this](StatsClient::Done done) {
            ++statsFetches;
            pendingStats.push_back(std::move(done));
        };
        settings.pLog = &log;
        return settings;
    }

    // Answers the fetches under way with statsBody (a failure when it is empty).
    void AnswerStats(bool cut = false)
    {
        std::vector<StatsClient::Done> pending;
        pending.swap(pendingStats);
        for (const StatsClient::Done& done : pending) {
            StatsResult result;
            result.ok = !statsBody.empty();
            result.body = statsBody;
            result.cut = cut;
            result.error = statsBody.empty() ? "connection refused" : "";
            done(result);
        }
    }

    FakeDevice device;
    FakePages pages;
    std::ostringstream log;
    int statsFetches = 0;
    std::vector<StatsClient::Done> pendingStats;
    std::string statsBody = R"({"reports":[{"actionType":"IMPRESSION"},{"actionType":"IMPRESSION"},)"
                            R"({"actionType":"LANDINGPAGE"}]})";
    BrowserFrontEnd frontEnd{device, pages, MakeSettings()};
    Clock::time_point start = Clock::now();
};

TEST_F(BrowserFrontEndTest, APageThatConnectsGetsTheStateTheScreenTheRecentEventsAndTheReports)
{
    for (int i = 0; i < 205; ++i) {
        device.pListener_->OnEventLine(R"({"t":)" + std::to_string(i) + R"(,"kind":"log"})");
    }
    pages.sent.clear();
    frontEnd.OnPageOpened(3);

    // Nothing waits for the ad server: the reports come once fetched; the
    // ad inspector (with nothing in it yet) comes after the events.
    ASSERT_EQ(1u + 1u + 200u + 1u, pages.sent.size());
    EXPECT_EQ(R"({"type":"device","profile":"high","width":480,"height":800,"orientation":"portrait",)"
              R"("form":"main","keys":{"softkey0":"Exit","softkey1":"","option":""},"speed":1,)"
              R"("server":"http://127.0.0.1:4242"})",
              pages.sent[0].bytes);
    EXPECT_EQ(R"({"type":"inspector","reports":[],"reportsSent":0})", pages.sent[202].bytes);
    // The first frame is rendered for every page, this one included.
    EXPECT_TRUE(pages.sent[1].binary);
    EXPECT_EQ("png 1", pages.sent[1].bytes);
    // The last 200 events, oldest first, to this page only.
    EXPECT_EQ(3u, pages.sent[2].to);
    EXPECT_EQ(R"({"type":"event","event":{"t":5,"kind":"log"}})", pages.sent[2].bytes);
    EXPECT_EQ(R"({"type":"event","event":{"t":204,"kind":"log"}})", pages.sent[201].bytes);
    EXPECT_EQ(0, statsFetches);
    frontEnd.Tick(start);
    EXPECT_EQ(1, statsFetches);
    AnswerStats();
    EXPECT_EQ(R"({"type":"stats","total":3,"reports":{"IMPRESSION":2,"LANDINGPAGE":1}})", pages.sent.back().bytes);
    EXPECT_EQ(0u, pages.sent.back().to);

    // A second page gets the frame already rendered and the last reports at
    // once, to itself only.
    pages.sent.clear();
    const int encodings = device.encodings;
    frontEnd.OnPageOpened(4);
    ASSERT_TRUE(pages.sent[1].binary);
    EXPECT_EQ(4u, pages.sent[1].to);
    EXPECT_EQ(encodings, device.encodings);
    EXPECT_EQ(R"({"type":"stats","total":3,"reports":{"IMPRESSION":2,"LANDINGPAGE":1}})", pages.sent.back().bytes);
    EXPECT_EQ(4u, pages.sent.back().to);
}

// The reports are never waited for: while a fetch is out, pages open and
// their commands are carried out; one fetch at a time; a list over the cap
// reaches the pages marked cut; a failing server is told once per spell.
TEST_F(BrowserFrontEndTest, TheReportsAreFetchedOneAtATimeWithoutHoldingPagesOrCommands)
{
    frontEnd.OnPageOpened(1);
    frontEnd.Tick(start);
    ASSERT_EQ(1, statsFetches);
    frontEnd.OnPageOpened(2);
    frontEnd.OnPageMessage(2, R"({"type":"rotate","id":1})");
    EXPECT_EQ(std::vector<std::string>{"rotate"}, device.actions);
    EXPECT_EQ(1u, pages.TextsWith(R"({"type":"result","id":1,"ok":true})").size());
    frontEnd.Tick(start + milliseconds(5000));
    EXPECT_EQ(1, statsFetches) << "a second fetch while one is out";

    AnswerStats(true);
    EXPECT_EQ(1u, pages.TextsWith(R"("reports":{"IMPRESSION":2,"LANDINGPAGE":1},"cut":true})").size());
    // The page that opened meanwhile asked for fresh reports too.
    frontEnd.Tick(start + milliseconds(6000));
    EXPECT_EQ(2, statsFetches);

    statsBody.clear();
    AnswerStats();
    for (int i = 0; i < 3; ++i) {
        device.pListener_->OnEventLine(REPORT_REPLY);
        frontEnd.Tick(start + milliseconds(7000 + 1000 * i));
        AnswerStats();
    }
    EXPECT_EQ(5, statsFetches);
    const std::string told = log.str();
    EXPECT_NE(std::string::npos, told.find("the ad server's reports cannot be read: connection refused")) << told;
    EXPECT_EQ(told.find("cannot be read"), told.rfind("cannot be read")) << "told more than once:\n" << told;
}

// A page's text may hold terminal escapes; the terminal gets them escaped.
TEST_F(BrowserFrontEndTest, ARefusedMessageIsToldOnTheTerminalWithItsControlCharactersEscaped)
{
    frontEnd.OnPageMessage(2, R"({"type":"fly\u001b]0;owned\u0007\u001b[2J\n","id":5})");
    device.failWith = "nothing named \x1b[31mred";
    frontEnd.OnPageMessage(2, R"({"type":"step","text":"tap x"})");
    const std::string told = log.str();
    EXPECT_NE(std::string::npos, told.find(R"(unknown message type "fly\x1b]0;owned\x07\x1b[2J\n")")) << told;
    EXPECT_NE(std::string::npos, told.find(R"(nothing named \x1b[31mred)")) << told;
    for (const char c : told) {
        EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 && c != '\n') << "a control character reached the log";
    }
    EXPECT_EQ(2, static_cast<int>(std::count(told.begin(), told.end(), '\n')));
    // The page itself gets its answer as JSON, escaped the JSON way.
    EXPECT_EQ(1u, pages.TextsWith(R"(unknown message type \"fly\u001b]0;owned\u0007\u001b[2J\n\")").size());
}

TEST_F(BrowserFrontEndTest, CarriesOutEachCommandAndAnswersItsId)
{
    struct Case {
        const char* message;
        const char* action;  // what the device was asked, "" for nothing
    };
    const Case cases[] = {
        {R"({"type":"touch","status":"pressed","x":12,"y":34,"id":1})", "touch 0 12,34"},
        {R"({"type":"touch","status":"double","x":5,"y":6,"id":1})", "touch 4 5,6"},
        {R"({"type":"key","key":"option","id":1})", "key 2"},
        {R"({"type":"rotate","id":1})", "rotate"},
        {R"({"type":"form","id":1})", "form"},
        {R"({"type":"profile","profile":"low","id":1})", "profile low"},
        {R"({"type":"step","text":"tap banner","id":1})", "step tap banner"},
        {R"({"type":"speed","factor":10,"id":1})", ""},
    };
    for (const Case& c : cases) {
        device.actions.clear();
        pages.sent.clear();
        frontEnd.OnPageMessage(9, c.message);
        EXPECT_EQ(std::vector<std::string>(*c.action ? 1 : 0, c.action), device.actions) << c.message;
        EXPECT_EQ(1u, pages.TextsWith(R"({"type":"result","id":1,"ok":true})").size()) << c.message;
    }
    EXPECT_EQ(10.0, frontEnd.GetSpeed());
}

TEST_F(BrowserFrontEndTest, TellsEveryPageWhenTheDeviceStateChanges)
{
    frontEnd.OnPageOpened(1);
    pages.sent.clear();
    frontEnd.OnPageMessage(1, R"({"type":"rotate"})");
    frontEnd.OnPageMessage(1, R"({"type":"speed","factor":2.5})");
    frontEnd.OnPageMessage(1, R"({"type":"speed","factor":2.5})");
    const std::vector<std::string> states = pages.TextsWith(R"("type":"device")");
    ASSERT_EQ(2u, states.size());
    EXPECT_NE(std::string::npos, states[0].find(R"("width":800,"height":480,"orientation":"landscape")"));
    EXPECT_NE(std::string::npos, states[1].find(R"("speed":2.5)"));
    // No id, no result.
    EXPECT_TRUE(pages.TextsWith(R"("type":"result")").empty());
}

TEST_F(BrowserFrontEndTest, RefusalsAreAnsweredAndTheSessionGoesOn)
{
    frontEnd.OnPageMessage(2, R"({"type":"fly","id":5})");
    frontEnd.OnPageMessage(2, "not json at all");
    device.failWith = "the point 900,10 is not on the 480x800 screen";
    frontEnd.OnPageMessage(2, R"({"type":"touch","status":"pressed","x":900,"y":10,"id":6})");
    device.failWith.clear();
    frontEnd.OnPageMessage(2, R"({"type":"key","key":"softkey1","id":7})");

    const std::vector<std::string> results = pages.TextsWith(R"("type":"result")");
    ASSERT_EQ(3u, results.size());
    EXPECT_EQ(R"({"type":"result","id":5,"ok":false,"error":"unknown message type \"fly\""})", results[0]);
    EXPECT_EQ(R"({"type":"result","id":6,"ok":false,"error":"the point 900,10 is not on the 480x800 screen"})",
              results[1]);
    EXPECT_EQ(R"({"type":"result","id":7,"ok":true})", results[2]);
}

TEST_F(BrowserFrontEndTest, LocateAnswersTheAskingPageWithoutTouchingAnything)
{
    frontEnd.OnPageMessage(4, R"({"type":"locate","name":"Map","id":11})");
    frontEnd.OnPageMessage(4, R"({"type":"locate","name":"Moon","id":12})");
    EXPECT_TRUE(device.actions.empty());
    ASSERT_GE(pages.sent.size(), 4u);
    EXPECT_EQ(4u, pages.sent[0].to);
    EXPECT_EQ(R"({"type":"located","id":11,"name":"Map","found":true,"x":10,"y":20,"width":30,"height":40})",
              pages.sent[0].bytes);
    EXPECT_EQ(R"({"type":"result","id":11,"ok":true})", pages.sent[1].bytes);
    EXPECT_EQ(R"({"type":"located","id":12,"name":"Moon","found":false,"error":"nothing named \"Moon\""})",
              pages.sent[2].bytes);
    EXPECT_EQ(R"({"type":"result","id":12,"ok":false,"error":"nothing named \"Moon\""})", pages.sent[3].bytes);
}

TEST_F(BrowserFrontEndTest, RendersAtMostEveryHundredMillisecondsAndSendsOnlyChangedScreens)
{
    frontEnd.Tick(start);
    ASSERT_EQ(1, device.encodings);
    EXPECT_EQ(std::vector<std::string>{"png 1"}, pages.Frames());

    // Something happened, but too soon after the last rendering.
    device.pListener_->OnEventLine(R"({"t":1,"kind":"view"})");
    device.screen = "png 2";
    frontEnd.Tick(start + milliseconds(50));
    EXPECT_EQ(1, device.encodings);
    frontEnd.Tick(start + milliseconds(100));
    EXPECT_EQ(2, device.encodings);
    EXPECT_EQ((std::vector<std::string>{"png 1", "png 2"}), pages.Frames());

    // Nothing happened: nothing is rendered.
    frontEnd.Tick(start + milliseconds(600));
    EXPECT_EQ(2, device.encodings);

    // Rendered again, the same bytes: not sent.
    frontEnd.OnPageMessage(1, R"({"type":"touch","status":"released","x":1,"y":1})");
    frontEnd.Tick(start + milliseconds(700));
    EXPECT_EQ(3, device.encodings);
    EXPECT_EQ(2u, pages.Frames().size());
}

// GET /screen.png may come any number of times: it is the frame last
// rendered, encoded only when there is none yet.
TEST_F(BrowserFrontEndTest, TheScreenIsReadFromTheLastFrameWithoutEncodingAgain)
{
    std::string png;
    ASSERT_TRUE(frontEnd.ReadScreen(png));
    EXPECT_EQ("png 1", png);
    frontEnd.Tick(start);
    const int encodings = device.encodings;
    device.screen = "png 2";
    for (int i = 0; i < 50; ++i) {
        ASSERT_TRUE(frontEnd.ReadScreen(png));
    }
    EXPECT_EQ("png 1", png);
    EXPECT_EQ(encodings, device.encodings);
    device.pListener_->OnEventLine(R"({"t":1,"kind":"view"})");
    frontEnd.Tick(start + milliseconds(100));
    ASSERT_TRUE(frontEnd.ReadScreen(png));
    EXPECT_EQ("png 2", png);
}

TEST_F(BrowserFrontEndTest, FetchesTheReportsAfterAnsweredReportsAtMostOnceASecond)
{
    frontEnd.Tick(start);
    EXPECT_EQ(0, statsFetches);
    device.pListener_->OnEventLine(R"({"t":1,"kind":"reply","request":"download","status":200,"bytes":9})");
    frontEnd.Tick(start + milliseconds(1000));
    EXPECT_EQ(0, statsFetches);

    device.pListener_->OnEventLine(REPORT_REPLY);
    frontEnd.Tick(start + milliseconds(1000));
    EXPECT_EQ(1, statsFetches);
    AnswerStats();
    device.pListener_->OnEventLine(REPORT_REPLY);
    device.pListener_->OnEventLine(REPORT_REPLY);
    frontEnd.Tick(start + milliseconds(1500));
    EXPECT_EQ(1, statsFetches);
    frontEnd.Tick(start + milliseconds(2000));
    EXPECT_EQ(2, statsFetches);
    AnswerStats();
    EXPECT_EQ(2u, pages.TextsWith(R"({"type":"stats","total":3,)").size());

    // A server that cannot be reached: nothing is sent, and nothing breaks.
    statsBody.clear();
    device.pListener_->OnEventLine(REPORT_REPLY);
    frontEnd.Tick(start + milliseconds(3000));
    EXPECT_EQ(3, statsFetches);
    AnswerStats();
    EXPECT_EQ(2u, pages.TextsWith(R"("type":"stats")").size());
}

// The inspector's messages go to every page when they change (the raw
// answer only with a new answer), to a page that opens at once, and a
// check-in's answer has the server's trace fetched to tell why.
TEST_F(BrowserFrontEndTest, TheAdInspectorReachesThePagesWhenItChangesAndLearnsWhyFromTheServer)
{
    frontEnd.Tick(start);
    EXPECT_TRUE(pages.TextsWith(R"({"type":"inspector",)").empty()) << "nothing changed yet";

    const std::string checkin = "http://ads.tavro.test/rest/ad/xml?a=endusercheckin&geoLocation=1.000000,2.000000"
                                "&keywords=tea&deviceSerialNum=d";
    const std::string answer = "<ad type=\"halvex\"><campaign><campaignid><![CDATA[c7]]></campaignid></campaign>";
    device.inspector.OnCheckinSent(4, 0, AdRequest::FromUrl(checkin));
    device.inspector.OnCheckinAnswered(4, 10, 200, "halvex", answer, answer.size());
    device.pListener_->OnEventLine(R"({"t":10,"kind":"answer","request":"checkin","status":200,"bytes":80})");
    frontEnd.Tick(start + milliseconds(1000));
    frontEnd.Tick(start + milliseconds(1020));  // nothing new: nothing sent again
    EXPECT_EQ(1u, pages.TextsWith(R"("type":"answer-raw","answer":1,)").size());
    ASSERT_EQ(1u, pages.TextsWith(R"({"type":"inspector",)").size());
    EXPECT_NE(std::string::npos, pages.TextsWith(R"({"type":"inspector",)").back().find(R"("campaign":"c7")"));

    // The answer asked for the server's trace; its record tells why.
    ASSERT_EQ(1, statsFetches);
    statsBody = R"({"reports":[],"checkins":[{"id":1,"device":"d","keywords":"tea","lat":1.000000,)"
                R"("lon":2.000000,"campaignId":"c7","kind":"halvex","reason":"keyword \"tea\"","matching":1}]})";
    AnswerStats();
    frontEnd.Tick(start + milliseconds(1040));
    EXPECT_EQ(1u, pages.TextsWith(R"("reason":"keyword \"tea\"")").size());
    EXPECT_EQ(1u, pages.TextsWith(R"("type":"answer-raw")").size()) << "the same answer is not sent again";

    pages.sent.clear();
    frontEnd.OnPageOpened(9);
    EXPECT_EQ(1u, pages.TextsWith(R"("type":"answer-raw","answer":1,)").size());
    for (const FakePages::Sent& sent : pages.sent) {
        EXPECT_EQ(9u, sent.to) << "only the page that opened: " << sent.bytes;
    }
    EXPECT_EQ(1u, pages.TextsWith(R"("reason":"keyword \"tea\"")").size());
}

TEST_F(BrowserFrontEndTest, HandoffsAndTheAppsEndReachEveryPage)
{
    device.pListener_->OnHandoff("Browser", {"url:http://example.com/offer"});
    EXPECT_EQ(1u,
              pages.TextsWith(R"({"type":"handoff","app":"Browser","args":["url:http://example.com/offer"]})").size());

    device.ended = true;
    frontEnd.Tick(start);
    frontEnd.Tick(start + milliseconds(200));
    EXPECT_EQ(1u, pages.TextsWith(R"({"type":"ended"})").size());

    // Only a new profile (a new app) is carried out now.
    frontEnd.OnPageMessage(1, R"({"type":"touch","status":"pressed","x":1,"y":1,"id":1})");
    EXPECT_TRUE(device.actions.empty());
    EXPECT_EQ(1u, pages.TextsWith("the app has ended").size());
    frontEnd.OnPageMessage(1, R"({"type":"profile","profile":"high","id":2})");
    EXPECT_EQ(std::vector<std::string>{"profile high"}, device.actions);
    frontEnd.Tick(start + milliseconds(400));
    EXPECT_EQ("png of a new app", pages.Frames().back());
    // Should the new app end too, the pages are told again.
    device.ended = true;
    frontEnd.Tick(start + milliseconds(600));
    EXPECT_EQ(2u, pages.TextsWith(R"({"type":"ended"})").size());
}

// A page of the loop tests: connects to the server; once handshaken it
// calls onOpen, then collects every message (calling onMessage after each).
struct LoopPage {
    typedef boost::beast::websocket::stream<boost::beast::tcp_stream> Socket;

    LoopPage(DeviceWebServer& server, std::function<void(Socket&)> onOpen,
             std::function<void(const std::string&)> onMessage = nullptr)
        : ws(server.GetContext()), m_onMessage(std::move(onMessage))
    {
        boost::beast::get_lowest_layer(ws).connect(
            boost::asio::ip::tcp::endpoint(boost::asio::ip::address_v4::loopback(), server.GetPort()));
        ws.async_handshake("127.0.0.1:" + std::to_string(server.GetPort()), "/ws",
                           [this, onOpen](boost::beast::error_code ec) {
                               ASSERT_FALSE(ec) << ec.message();
                               if (onOpen) {
                                   onOpen(ws);
                               }
                               ReadNext();
                           });
    }

    void ReadNext()
    {
        ws.async_read(m_buffer, [this](boost::beast::error_code ec, std::size_t) {
            if (ec) {
                return;
            }
            received.push_back(boost::beast::buffers_to_string(m_buffer.data()));
            m_buffer.consume(m_buffer.size());
            if (m_onMessage) {
                m_onMessage(received.back());
            }
            ReadNext();
        });
    }

    Socket ws;
    std::vector<std::string> received;

private:
    boost::beast::flat_buffer m_buffer;
    std::function<void(const std::string&)> m_onMessage;
};

// The loop itself, with the real web server: a page that connects while it
// runs is served between the device's slices, and once the loop ends the
// server no longer reaches the front-end.
TEST(BrowserFrontEndRunTest, ServesPagesBetweenTheDevicesSlicesUntilStopped)
{
    namespace beast = boost::beast;
    char folder[] = "/tmp/vuna-web-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(folder));
    DeviceWebServer server(folder);
    std::string error;
    ASSERT_TRUE(server.Listen(0, error)) << error;
    FakeDevice device;
    BrowserFrontEnd::Settings settings;
    settings.serverUrl = "http://127.0.0.1:4242";
    BrowserFrontEnd frontEnd(device, server.GetChannel(), settings);

    LoopPage loopPage(server, [](LoopPage::Socket& page) {
        page.text(true);
        page.write(boost::asio::buffer(std::string(R"({"type":"speed","factor":3})")));
    });
    LoopPage::Socket& page = loopPage.ws;
    const std::vector<std::string>& received = loopPage.received;

    // Stops once the page has its greeting and its speed took effect, or
    // after a bound of slices (some 20 ms each).
    volatile std::sig_atomic_t stop = 0;
    device.onSlice = [&] {
        if ((received.size() >= 2 && device.lastSpeed == 3.0) || device.slices > 500) {
            stop = 1;
        }
    };
    frontEnd.Run(server, stop);

    EXPECT_LE(device.slices, 500);
    ASSERT_GE(received.size(), 2u);
    EXPECT_NE(std::string::npos, received[0].find(R"("type":"device")")) << received[0];
    EXPECT_EQ("png 1", received[1]);
    EXPECT_EQ(3.0, frontEnd.GetSpeed());
    // No longer the server's listener: the screen is not read for it.
    beast::tcp_stream http(server.GetContext());
    http.connect(boost::asio::ip::tcp::endpoint(boost::asio::ip::address_v4::loopback(), server.GetPort()));
    beast::http::request<beast::http::string_body> request(beast::http::verb::get, "/screen.png", 11);
    request.set(beast::http::field::host, "127.0.0.1:" + std::to_string(server.GetPort()));
    beast::http::response<beast::http::string_body> response;
    beast::flat_buffer httpBuffer;
    bool answered = false;
    beast::http::async_write(http, request, [&](beast::error_code ec, std::size_t) {
        ASSERT_FALSE(ec) << ec.message();
        beast::http::async_read(http, httpBuffer, response, [&](beast::error_code, std::size_t) { answered = true; });
    });
    for (int i = 0; i < 500 && !answered; ++i) {
        server.RunUntil(Clock::now() + std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(answered);
    EXPECT_EQ(beast::http::status::service_unavailable, response.result());
    beast::get_lowest_layer(page).close();
    rmdir(folder);
}

}}  // namespace VunaSim

namespace VunaSim { namespace {

// The loop with the real web server and an ad server whose /stats never
// comes (it accepts, then says nothing; or sends far more than the cap): a
// page opens and its commands are carried out while the fetch is still out,
// and the fetch ends at its own limits.
TEST(BrowserFrontEndRunTest, PagesAndTheirCommandsNeverWaitForTheReports)
{
    namespace beast = boost::beast;
    for (const auto answer : {StandInStatsServer::Answer::Silence, StandInStatsServer::Answer::Huge}) {
        char folder[] = "/tmp/vuna-web-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(folder));
        DeviceWebServer server(folder);
        std::string error;
        ASSERT_TRUE(server.Listen(0, error)) << error;
        StandInStatsServer adServer(server.GetContext(), answer, 512 * 1024 * 1024);
        FakeDevice device;
        std::ostringstream log;
        BrowserFrontEnd::Settings settings;
        settings.serverUrl = adServer.GetUrl();
        settings.pLog = &log;
        bool fetchDone = false;
        StatsResult fetched;
        settings.fetchStats = [&](StatsClient::Done done) {
            StatsLimits limits;
            limits.maxBytes = 64 * 1024;
            limits.timeout = std::chrono::milliseconds(1500);
            StatsClient::FetchAsync(server.GetContext(), adServer.GetUrl(), limits,
                                    [&, done](const StatsResult& result) {
                                        fetchDone = true;
                                        fetched = result;
                                        done(result);
                                    });
        };
        BrowserFrontEnd frontEnd(device, server.GetChannel(), settings);

        bool answeredWhileFetching = false;
        LoopPage loopPage(server, nullptr, [&](const std::string& message) {
            if (message.find(R"({"type":"result","id":1,"ok":true})") != std::string::npos) {
                answeredWhileFetching = !fetchDone && adServer.GetConnections() == 1;
            }
        });
        LoopPage::Socket& page = loopPage.ws;
        const std::vector<std::string>& received = loopPage.received;

        // Once the fetch is out, the page rotates the device; the loop stops
        // when the fetch is done and the page has what it brought, or after
        // a bound of slices (some 20 ms each).
        const auto has = [&received](const std::string& part) {
            return std::any_of(received.begin(), received.end(),
                               [&part](const std::string& text) { return text.find(part) != std::string::npos; });
        };
        const bool silent = answer == StandInStatsServer::Answer::Silence;
        bool asked = false;
        volatile std::sig_atomic_t stop = 0;
        device.onSlice = [&] {
            if (!asked && adServer.GetConnections() == 1 && !received.empty()) {
                asked = true;
                page.text(true);
                page.write(boost::asio::buffer(std::string(R"({"type":"rotate","id":1})")));
            }
            if ((fetchDone && has(R"("id":1)") && (silent || has(R"("cut":true)"))) || device.slices > 400) {
                stop = 1;
            }
        };
        frontEnd.Run(server, stop);

        EXPECT_EQ(std::vector<std::string>{"rotate"}, device.actions);
        ASSERT_TRUE(fetchDone);
        if (silent) {
            EXPECT_TRUE(answeredWhileFetching) << "the command waited for the reports";
            EXPECT_FALSE(fetched.ok);
            EXPECT_NE(std::string::npos, log.str().find("no whole answer within 1500 ms")) << log.str();
        } else {
            EXPECT_TRUE(fetched.ok) << fetched.error;
            EXPECT_TRUE(fetched.cut);
            EXPECT_EQ(64u * 1024, fetched.body.size());
            EXPECT_TRUE(has(R"("cut":true)")) << "the page was not told that the list was cut";
            EXPECT_LT(adServer.GetBytesSent(), 64u * 1024 * 1024) << "the rest was read after all";
        }
        beast::get_lowest_layer(page).close();
        rmdir(folder);
    }
}

}}  // namespace VunaSim
