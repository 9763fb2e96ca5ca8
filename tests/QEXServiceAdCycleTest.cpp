// The ad cycle on the virtual clock: the configuration request first, the
// rotation interval the server sets, the host's position answers, expiries
// while the banner is out of sight, and persistence mode.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ServiceTestFixture.h"

namespace {

using namespace TavroTest;
using Tavro::QEXService;

class QEXServiceAdCycleTest : public ServiceTest {
protected:
    // geoLocation and keywords of the n-th check-in sent.
    std::string Checkin(std::size_t n) const
    {
        const std::vector<std::string> checkins = Sent("endusercheckin");
        if (n >= checkins.size()) {
            return "(none)";
        }
        return Param(checkins[n], "geoLocation") + " " + Param(checkins[n], "keywords");
    }
};

TEST_F(QEXServiceAdCycleTest, ConfigurationComesFirstAndSetsInterval)
{
    StartDevice();
    m_server->SetConfigAnswer(ScriptedAnswer::Hold());
    ASSERT_EQ(E_SUCCESS, ConstructService());
    ASSERT_TRUE(RunUntil([&] { return m_server->GetHeld().size() == 1; }));
    EXPECT_EQ(0u, CheckinsSent());
    EXPECT_EQ(60000, Service()->AD_TIMER_VALUE);

    m_server->GetHeld()[0]->Respond(200, ConfigAnswer("30"));
    AwaitAnswers(1);
    EXPECT_EQ(30000, Service()->AD_TIMER_VALUE);
    ASSERT_EQ(2u, m_requests.uris.size());
    EXPECT_EQ("sdkconfigxml", Param(m_requests.uris[0], "a"));
    EXPECT_EQ("endusercheckin", Param(m_requests.uris[1], "a"));
    EXPECT_EQ("39.952600,-75.165200 coffee", Checkin(0));
    const std::string first = Sent("endusercheckin")[0];
    EXPECT_EQ("client7", Param(first, "clientName"));
    EXPECT_EQ("s3cret-Pass", Param(first, "clientPassword"));
    EXPECT_TRUE(m_listener.asked.empty());
    Settle();

    ExpectCheckinAfter(30000);
    ExpectCheckinAfter(30000);
    EXPECT_EQ((std::vector<bool>{true, true}), m_listener.asked);
}

// Until the configuration has been handled, any answer that is not an ad
// starts the cycle as the configuration would, with the interval unchanged;
// a configuration request that fails leaves the start to the timer.
TEST_F(QEXServiceAdCycleTest, ConfigurationFailureStillStartsCycle)
{
    struct Case {
        const char* name;
        ScriptedAnswer answer;
        std::size_t checkinsAtOnce;
    };
    const Case cases[] = {
        {"no ad", ScriptedAnswer::Body(ErrorAnswer()), 1},
        {"server error page", ScriptedAnswer::Body("<html>Internal error</html>", 500), 1},
        {"connection reset", ScriptedAnswer::Drop(), 0},
    };
    StartDevice();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_server->SetConfigAnswer(c.answer);
        const std::size_t checkinsBefore = CheckinsSent();
        const int answersBefore = AnswersHandled();
        ASSERT_EQ(E_SUCCESS, ConstructService());
        AwaitAnswers(answersBefore + 1);
        EXPECT_EQ(checkinsBefore + c.checkinsAtOnce, CheckinsSent());
        EXPECT_EQ(60000, Service()->AD_TIMER_VALUE);
        Settle();
        ExpectCheckinAfter(60000);
        RestartDevice();
    }
}

// While the configuration request is out, a check-in sends nothing of its
// own (it would cancel the configuration request): the configuration's
// answer brings exactly one check-in, with the latest position and keyword,
// and the server's interval governs every later one.
TEST_F(QEXServiceAdCycleTest, CheckinsDuringTheConfigurationWaitWaitForItsAnswer)
{
    struct Case {
        const char* name;
        std::function<void()> duringWait;
        const char* firstCheckin;
    };
    const Case cases[] = {
        {"host check-ins",
         [] {
             Service()->SendEndUserCheckinRequest(40.5, -74.5, L"tea");
             Service()->SendEndUserCheckinRequest(41.5, -73.5, L"juice");
         },
         "41.500000,-73.500000 juice"},
        {"timed check-in in persistence mode",
         [this] {
             m_listener.answers = {{42.5, -72.5, L"soup"}};
             Service()->SetPersistenceModeTimer(15000);
             Pass(15000);
             EXPECT_EQ(1u, m_listener.asked.size());
         },
         "42.500000,-72.500000 soup"},
    };
    StartDevice();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_server->SetConfigAnswer(ScriptedAnswer::Hold());
        const std::size_t held = m_server->GetHeld().size();
        ASSERT_EQ(E_SUCCESS, ConstructService());
        ASSERT_TRUE(RunUntil([&] { return m_server->GetHeld().size() == held + 1; }));
        const std::shared_ptr<ServerConnection> configuration = m_server->GetHeld()[held];

        c.duringWait();
        DrainEventLoop();
        EXPECT_EQ(0u, CheckinsSent());
        EXPECT_FALSE(configuration->IsPeerClosed()) << "the configuration request was cancelled";

        const int answers = AnswersHandled();
        configuration->Respond(200, ConfigAnswer("20"));
        AwaitAnswers(answers + 2);  // the configuration, then the first check-in's
        Settle();
        ASSERT_EQ(1u, CheckinsSent());
        EXPECT_EQ(c.firstCheckin, Checkin(0));
        EXPECT_EQ(20000, Service()->AD_TIMER_VALUE);
        ExpectCheckinAfter(20000);
        ExpectCheckinAfter(20000);

        RestartDevice();
        m_requests.uris.clear();
        m_listener.asked.clear();
    }
}

// A configuration request that fails, at once or on the wire, ends the wait:
// the host's check-ins go out again.
TEST_F(QEXServiceAdCycleTest, FailedConfigurationRequestEndsTheWait)
{
    const char* const HELD_BACK = "The configuration request is still out; its answer brings the check-in.";
    struct Case {
        const char* name;
        std::string url;  // the test server's when empty
        ScriptedAnswer answer;
    };
    const Case cases[] = {
        {"connection reset", "", ScriptedAnswer::Drop()},
        {"unusable server address", "no server here", ScriptedAnswer::Hold()},
    };
    StartDevice();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_log.Clear();
        m_setup.url = c.url;
        m_server->SetConfigAnswer(c.answer);
        ASSERT_EQ(E_SUCCESS, ConstructService());
        AwaitAnswers(1);

        Service()->SendEndUserCheckinRequest(40.5, -74.5, L"tea");
        EXPECT_FALSE(m_log.Has(Osp::Base::LogLevel::Info, HELD_BACK));
        if (c.url.empty()) {
            EXPECT_EQ(1u, CheckinsSent());
        }
        RestartDevice();
        m_requests.uris.clear();
    }
}

// The interval is the server's seconds; no period is shorter than 15 s.
TEST_F(QEXServiceAdCycleTest, IntervalHasLowerBound)
{
    struct Case {
        const char* text;
        int timerValue;
        int period;
    };
    const Case cases[] = {
        {"30", 30000, 30000}, {"45", 45000, 45000}, {"10", 10000, 15000},
        {"0", 0, 15000},      {"abc", 0, 15000},    {"-5", -5000, 15000},
    };
    StartDevice();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        m_server->SetConfigAnswer(ScriptedAnswer::Body(ConfigAnswer(c.text)));
        RunService();
        EXPECT_EQ(c.timerValue, Service()->AD_TIMER_VALUE);
        ExpectCheckinAfter(c.period);
        ExpectCheckinAfter(c.period);
        RestartDevice();
    }
}

// A configuration answer later in the cycle sets the interval; the next
// check-in waits for the timer, so a server that answers every check-in with
// its configuration is not asked without pause.
TEST_F(QEXServiceAdCycleTest, LaterConfigurationOnlyResetsInterval)
{
    m_server->QueueCheckinAnswer(ScriptedAnswer::Body(ConfigAnswer("20")));
    m_server->QueueCheckinAnswer(ScriptedAnswer::Body(ConfigAnswer("20")));
    StartAdCycle();
    EXPECT_EQ(1u, CheckinsSent());
    EXPECT_EQ(20000, Service()->AD_TIMER_VALUE);

    ExpectCheckinAfter(20000);
    EXPECT_EQ(2u, CheckinsSent());
    ExpectCheckinAfter(20000);
}

// The host's answer to each position request: (0, 0) repeats the last timed
// position and keyword; anything else is used as given.
TEST_F(QEXServiceAdCycleTest, HostPositionAnswers)
{
    m_listener.answers = {
        {0, 0, L""},
        {40.0, -75.0, L"bike"},
        {0, 0, L"ignored"},
        {0, 5.0, L"tea"},
    };
    StartAdCycle();
    const char* const expected[] = {
        "39.952600,-75.165200 coffee",
        "40.000000,-75.000000 bike",
        "40.000000,-75.000000 bike",
        "0.000000,5.000000 tea",
    };
    for (std::size_t i = 0; i < 4; ++i) {
        ExpectCheckinAfter(30000);
        EXPECT_EQ(expected[i], Checkin(i + 1)) << "expiry " << i + 1;
    }
}

TEST_F(QEXServiceAdCycleTest, WithoutListenerTimedCheckinsRepeatPosition)
{
    StartDevice();
    m_setup.withListener = false;
    RunService();
    ExpectCheckinAfter(30000);
    EXPECT_EQ("39.952600,-75.165200 coffee", Checkin(1));
}

// Expiries while the banner's form is out of sight ask nothing and send
// nothing, and the timer keeps going. (The landing page in front is one such
// case: see the library's screens' tests.)
TEST_F(QEXServiceAdCycleTest, ExpiriesOutOfSightSendNothing)
{
    struct Case {
        const char* name;
        std::function<void(bool)> hide;
    };
    const Case cases[] = {
        {"another form current",
         [this](bool on) { Frame()->SetCurrentForm(on ? *m_app.pPlainForm : *m_app.pMainForm); }},
        {"form hidden", [this](bool on) { m_app.pMainForm->SetShowState(!on); }},
        {"form disabled", [this](bool on) { m_app.pMainForm->SetEnabled(!on); }},
    };
    StartAdCycle();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t checkins = CheckinsSent();
        const std::size_t asked = m_listener.asked.size();
        c.hide(true);
        Pass(30000);
        Pass(30000);
        EXPECT_EQ(checkins, CheckinsSent());
        EXPECT_EQ(asked, m_listener.asked.size());

        c.hide(false);
        ExpectCheckinAfter(30000);
    }
}

// A persistence interval is bounded to 15 s .. 120 s and restarts the timer.
TEST_F(QEXServiceAdCycleTest, PersistenceTimerIsBounded)
{
    struct Case {
        int requested;
        int period;
    };
    const Case cases[] = {{5000, 15000}, {15000, 15000}, {50000, 50000}, {120001, 120000}, {500000, 120000}};
    StartAdCycle();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.requested);
        Pass(10000);  // part of the way through a period
        Service()->SetPersistenceModeTimer(c.requested);
        ExpectCheckinAfter(c.period);
    }
}

TEST_F(QEXServiceAdCycleTest, NegativePersistenceTimerChangesNothing)
{
    StartAdCycle();
    Pass(10000);
    Service()->SetPersistenceModeTimer(-5000);
    ExpectCheckinAfter(20000);
    ExpectCheckinAfter(30000);
}

// Stopping persistence stops the timer until the host checks in itself; that
// check-in goes out at once and the timer runs again from it.
TEST_F(QEXServiceAdCycleTest, StoppedTimerRestartsWithHostCheckin)
{
    struct Case {
        const char* name;
        std::function<void()> stop;
    };
    const Case cases[] = {
        {"StopPersistenceMode", [] { EXPECT_TRUE(Service()->StopPersistenceMode()); }},
        {"timer 0", [] { Service()->SetPersistenceModeTimer(0); }},
        {"StopPersistenceMode in persistence mode",
         [] {
             Service()->SetPersistenceModeTimer(20000);
             EXPECT_TRUE(Service()->StopPersistenceMode());
         }},
    };
    StartDevice();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunService();
        const std::size_t checkins = CheckinsSent();
        c.stop();
        Pass(600000);
        EXPECT_EQ(checkins, CheckinsSent());

        Service()->SendEndUserCheckinRequest(40.5, -74.5, L"tea");
        ASSERT_EQ(checkins + 1, CheckinsSent());
        EXPECT_EQ("40.500000,-74.500000 tea", Checkin(checkins));
        Settle();
        ExpectCheckinAfter(30000);
        RestartDevice();
    }
}

// The host's own check-in goes out at once and the next timed one a full
// interval later. It changes the keyword of later timed check-ins but not
// their position, which stays the last timed one.
TEST_F(QEXServiceAdCycleTest, HostCheckinRestartsTimer)
{
    StartAdCycle();
    Pass(20000);
    Service()->SendEndUserCheckinRequest(40.5, -74.5, L"tea");
    ASSERT_EQ(2u, CheckinsSent());
    EXPECT_EQ("40.500000,-74.500000 tea", Checkin(1));
    Settle();

    ExpectCheckinAfter(30000);
    EXPECT_EQ("39.952600,-75.165200 tea", Checkin(2));
}

// Persistence mode sends nothing now; timed check-ins then use its position
// and keyword whenever the host leaves the position at 0.
TEST_F(QEXServiceAdCycleTest, PersistenceModeSetsTimedPosition)
{
    m_listener.answers = {{0, 0, L""}, {41.0, -73.0, L"bike"}};
    StartAdCycle();
    Pass(10000);
    EXPECT_TRUE(Service()->SetPersistenceMode(37.5665, 126.978, L"books"));
    EXPECT_EQ(1u, CheckinsSent());

    ExpectCheckinAfter(30000);
    EXPECT_EQ("37.566500,126.978000 books", Checkin(1));
    ExpectCheckinAfter(30000);
    EXPECT_EQ("41.000000,-73.000000 bike", Checkin(2));
}

}  // namespace
