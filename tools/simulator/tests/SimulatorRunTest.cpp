// Runs vuna-sim in virtual time against the reference ad server it starts
// itself, and checks what the events file and the server say happened.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "SimRun.h"

namespace VunaSim { namespace {

// The sample catalog's campaigns near Philadelphia for "lunch,bike,coffee"
// come round as text, image, Halvex, Halvex (the catch-all). Check-ins go
// out at 0 s (after the configuration) and every 30 s; the sample's walk
// has no fix at every third timed check-in (90 s, 167 s, 658 s here).
const char* const SCRIPT = R"(# first ad: text
shot main-text
wait 31
# 30 s: an image ad; the second form gets it downloaded again
form second
wait 1
form main
wait 30
# 60 s and 90 s: Halvex ads; every paint reports an impression
wait 30
form second
form main
rotate landscape
shot main-halvex-landscape The Halvex ad, turned
rotate portrait
wait 60
# persistence: a 5 s interval is raised to 15 s, 500 s is cut to 120 s
host persist-timer 5000
wait 20
host persist-timer 500000
wait 125
host stop-persist
wait 300
host checkin 39.9500 -75.1700 coffee
wait 31
host persist 39.9600 -75.1500 books
wait 95
)";

// All tests of this suite share one run of SCRIPT, made once before the first test, and only read
// its events, so they can run in any order.
class SimulatorRunTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_run.reset(new SimRun);
        // The virtual clock lets the script's waits of several minutes finish without real
        // waiting.
        s_status = s_run->Run(SCRIPT, "--clock virtual");
        s_events = s_run->ReadEvents();
    }
    static void TearDownTestSuite() { s_run.reset(); }

    void SetUp() override
    {
        // Checking the status here rather than in SetUpTestSuite makes every test fail with the
        // program's output, instead of each test searching an empty or partial event list.
        ASSERT_EQ(0, s_status) << s_run->Output();
        ASSERT_FALSE(s_events.empty());
    }

    // The pointers point into s_events, which is only filled in SetUpTestSuite, so they stay valid
    // for the whole test. An empty type matches events of every type.
    static std::vector<const SimEvent*> OfKind(const std::string& kind, const std::string& type = "")
    {
        std::vector<const SimEvent*> found;
        for (const SimEvent& e : s_events) {
            if (e.kind == kind && (type.empty() || e.Get("type") == type)) {
                found.push_back(&e);
            }
        }
        return found;
    }
    // Index of the step event for a script line's text (the first at or after from).
    static std::size_t StepIndex(const std::string& text, std::size_t from = 0)
    {
        // The text must match the whole step text, so "wait 1" does not find "wait 125". When no
        // step matches, the return value is s_events.size(), and callers must check it before
        // indexing.
        for (std::size_t i = from; i < s_events.size(); ++i) {
            if (s_events[i].kind == "step" && s_events[i].Get("text") == text) {
                return i;
            }
        }
        ADD_FAILURE() << "no step \"" << text << "\"";
        return s_events.size();
    }
    static std::int64_t IntervalMs()
    {
        for (const SimEvent& e : s_events) {
            const std::string message = e.Get("message");
            // The comparison looks at the first 12 characters, which is exactly the length of
            // "TimerValue-[".
            if (e.kind == "log" && message.compare(0, 12, "TimerValue-[") == 0) {
                // stoll reads the digits after the bracket and stops at the first other character;
                // seconds become milliseconds, so a message TimerValue-[30] gives 30000.
                return std::stoll(message.substr(12)) * 1000;
            }
        }
        ADD_FAILURE() << "the configured interval was not logged";
        return 0;
    }

    static std::unique_ptr<SimRun> s_run;
    static int s_status;
    static std::vector<SimEvent> s_events;
};

std::unique_ptr<SimRun> SimulatorRunTest::s_run;
// Starting at -1 means that if the suite set-up never ran the program, SetUp fails every test.
int SimulatorRunTest::s_status = -1;
std::vector<SimEvent> SimulatorRunTest::s_events;

TEST_F(SimulatorRunTest, TheConfigurationGoesOutFirstAndNoCheckinBeforeItsAnswer)
{
    const auto requests = OfKind("request");
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ("config", requests.front()->Get("type"));
    // The configuration is requested exactly once in the whole run.
    EXPECT_EQ(1u, OfKind("request", "config").size());
    bool configAnswered = false;
    for (const SimEvent& e : s_events) {
        if (e.kind == "answer" && e.Get("type") == "config") {
            configAnswered = true;
        }
        if (e.kind == "request" && e.Get("type") == "checkin") {
            EXPECT_TRUE(configAnswered) << "check-in at " << e.t << " before the configuration answer";
            // Only the first check-in is checked: the loop stops there, after checking that a
            // configuration answer came earlier.
            break;
        }
    }
    EXPECT_TRUE(configAnswered);
    // The first request's URL must not carry the text demo-secret.
    EXPECT_EQ(std::string::npos, requests.front()->Get("url").find("demo-secret"));
}

TEST_F(SimulatorRunTest, TheBannerShowsATextAnImageAndAHalvexAd)
{
    // What the banner shows after each kind of answer, until the next answer.
    std::map<std::string, std::vector<const SimEvent*>> paintedAfter;
    // Banners painted before any answer are ignored; each later banner is filed under the type of
    // the most recent answer.
    std::string lastAnswer;
    for (const SimEvent& e : s_events) {
        if (e.kind == "answer") {
            lastAnswer = e.Get("type");
        } else if (e.kind == "banner" && !lastAnswer.empty()) {
            paintedAfter[lastAnswer].push_back(&e);
        }
    }
    // Because operator[] adds an empty list for an answer type that never came, a missing type
    // gives false instead of failing to find a key.
    auto any = [&paintedAfter](const std::string& answer, auto predicate) {
        for (const SimEvent* e : paintedAfter[answer]) {
            if (predicate(*e)) {
                return true;
            }
        }
        return false;
    };
    // A text ad has text and the normal button face.
    EXPECT_TRUE(any("text", [](const SimEvent& e) {
        return !e.Get("text").empty() && e.Get("buttonFace") == "BrowserButton-Normal-131x59.png";
    })) << "no text ad was painted";
    // An image ad has no text, a picture whose name does not contain "blank", and the normal face.
    EXPECT_TRUE(any("image", [](const SimEvent& e) {
        const std::string picture = e.Get("picture");
        return e.Get("text").empty() && !picture.empty() && picture.find("blank") == std::string::npos &&
               e.Get("buttonFace") == "BrowserButton-Normal-131x59.png";
    })) << "no image ad was painted";
    // A Halvex ad is told apart by the landing-page button face.
    EXPECT_TRUE(any("halvex", [](const SimEvent& e) {
        const std::string picture = e.Get("picture");
        return !picture.empty() && picture.find("blank") == std::string::npos &&
               e.Get("buttonFace") == "LandingPageButton-Normal-131x59.png";
    })) << "no Halvex ad was painted";
}

TEST_F(SimulatorRunTest, AnImageAdIsDownloadedOnceAndAgainAfterAFormSwitch)
{
    const std::size_t formSecond = StepIndex("form second");
    const std::size_t nextStep = StepIndex("wait 1", formSecond);
    std::size_t imageAnswer = s_events.size();
    // The loop runs backwards from the form switch to the latest answer, which is the ad the
    // switch redraws. `i-- > 0` stops after index 0 without the unsigned index wrapping; if no
    // answer is found, imageAnswer stays at size() and the next assertion fails.
    for (std::size_t i = formSecond; i-- > 0;) {
        if (s_events[i].kind == "answer") {
            imageAnswer = i;
            break;
        }
    }
    ASSERT_LT(imageAnswer, formSecond);
    ASSERT_EQ("image", s_events[imageAnswer].Get("type")) << "the catalog no longer rotates as this test expects";
    auto downloadsBetween = [](std::size_t from, std::size_t to) {
        int count = 0;
        for (std::size_t i = from; i < to; ++i) {
            count += s_events[i].kind == "request" && s_events[i].Get("type") == "download";
        }
        return count;
    };
    // The download is counted between the answer and the switch, then once more within the
    // switch's own step.
    EXPECT_EQ(1, downloadsBetween(imageAnswer, formSecond));
    EXPECT_EQ(1, downloadsBetween(formSecond, nextStep));
    // The second form shows the picture.
    bool shownOnSecond = false;
    for (std::size_t i = formSecond; i < nextStep; ++i) {
        // The flag is ORed over every event of the step, so one banner on the second form with a
        // real picture is enough.
        shownOnSecond =
            shownOnSecond ||
            (s_events[i].kind == "banner" && s_events[i].Get("form") == "IDF_SECOND_FORM" &&
             !s_events[i].Get("picture").empty() && s_events[i].Get("picture").find("blank") == std::string::npos);
    }
    EXPECT_TRUE(shownOnSecond);
}

TEST_F(SimulatorRunTest, EachHalvexPaintReportsOneImpressionThatTheServerRecords)
{
    // A Halvex paint: a Halvex answer, or a form switch while one is the current ad.
    int paints = 0;
    int impressions = 0;
    std::string current;
    for (const SimEvent& e : s_events) {
        // Only the three ad types change the current ad; other answer types, such as the
        // configuration, leave it as it was.
        if (e.kind == "answer" && (e.Get("type") == "text" || e.Get("type") == "image" || e.Get("type") == "halvex")) {
            current = e.Get("type");
            paints += current == "halvex";
        } else if (e.kind == "step" && e.Get("text").compare(0, 5, "form ") == 0 && current == "halvex") {
            ++paints;
        } else if (e.kind == "report") {
            EXPECT_EQ("IMPRESSION", e.Get("action"));
            EXPECT_EQ("0", e.Get("sid"));
            EXPECT_EQ("halvex", current) << "a report at " << e.t << " without a Halvex ad";
            ++impressions;
        }
    }
    // By the script, the Halvex answers at 60 s and 90 s and the two form steps after 90 s make
    // four. The rotations are not counted as paints.
    EXPECT_GE(paints, 4);  // two Halvex ads, two form switches while the second shows
    EXPECT_EQ(paints, impressions);

    const boost::property_tree::ptree stats = s_run->ReadStats();
    // The server's count must match the report events in the event file.
    EXPECT_EQ(impressions, stats.get<int>("reportCount", -1));
    const auto reportEvents = OfKind("report");
    std::size_t i = 0;
    // The empty default child means a stats file without reports gives no iterations. If report
    // events exist, the final count check then fails.
    for (const auto& entry : stats.get_child("reports", boost::property_tree::ptree())) {
        const boost::property_tree::ptree& report = entry.second;
        EXPECT_EQ("IMPRESSION", report.get<std::string>("actionType", ""));
        EXPECT_EQ("0", report.get<std::string>("storeFrontId", ""));
        ASSERT_LT(i, reportEvents.size());
        // The server keeps reports in the order the events show them, so the i-th stored report
        // matches the i-th report event's campaign.
        EXPECT_EQ(reportEvents[i]->Get("cid"), report.get<std::string>("campaignId", ""));
        ++i;
    }
    EXPECT_EQ(reportEvents.size(), i);
}

TEST_F(SimulatorRunTest, RotationFollowsTheConfiguredInterval)
{
    const std::int64_t interval = IntervalMs();
    ASSERT_GT(interval, 0);
    // Only check-ins before the first host step are timed here, because the persistence steps
    // change the timer after that point.
    const std::size_t firstHostStep = StepIndex("host persist-timer 5000");
    std::vector<std::int64_t> times;
    for (std::size_t i = 0; i < firstHostStep; ++i) {
        if (s_events[i].kind == "request" && s_events[i].Get("type") == "checkin") {
            times.push_back(s_events[i].t);
        }
    }
    // With check-ins every 30 s from 0 s, the 152 s of script before the first host step leave six
    // check-ins (0 to 150 s); at least five are required.
    ASSERT_GE(times.size(), 5u);
    for (std::size_t k = 1; k < times.size(); ++k) {
        // Every gap must equal the interval exactly; for example, 30000 between 60000 and 90000.
        EXPECT_EQ(interval, times[k] - times[k - 1]) << "check-in " << k;
    }
}

TEST_F(SimulatorRunTest, AHostAnswerOfZeroRepeatsTheLastPositionAndKeyword)
{
    // The library's idea of the last position and keyword, replayed from the events.
    std::string geo;
    // The expected position and keywords are rebuilt from the events in order, as the library
    // should hold them.
    std::string keywords;
    bool noFixPending = false;
    std::string lastStep;
    int repeats = 0;
    bool persistedRepeat = false;
    for (const SimEvent& e : s_events) {
        if (e.kind == "step") {
            lastStep = e.Get("text");
            // After a host persist step, the persisted position (written with six decimals) and
            // keyword become what a check-in without a fix must repeat.
            if (lastStep.compare(0, 13, "host persist ") == 0) {
                geo = "39.960000,-75.150000";
                keywords = "books";
            }
        } else if (e.kind == "location") {
            // A location event without a fix marks the next check-in as one that must repeat the
            // last position and keyword.
            noFixPending = e.Get("fix") == "false";
        } else if (e.kind == "request" && e.Get("type") == "checkin") {
            if (noFixPending) {
                EXPECT_EQ(geo, e.Get("geo")) << "at " << e.t;
                EXPECT_EQ(keywords, e.Get("keywords")) << "at " << e.t;
                ++repeats;
                persistedRepeat = persistedRepeat || keywords == "books";
                noFixPending = false;
            } else if (lastStep.compare(0, 13, "host checkin ") == 0) {
                // The host's own check-in changes the keyword, not the timed position.
                keywords = e.Get("keywords");
                // A check-in right after a host checkin step is the host's own: it carries the
                // step's coordinates but updates only the keyword.
                EXPECT_EQ("39.950000,-75.170000", e.Get("geo"));
            } else {
                // A timed check-in with a fix becomes the new last position and keyword.
                geo = e.Get("geo");
                keywords = e.Get("keywords");
            }
            // Clearing the step makes only the first check-in after a host checkin step count as
            // the host's own.
            lastStep.clear();
        }
    }
    // The header lists three check-ins without a fix (90 s, 167 s and 658 s).
    EXPECT_GE(repeats, 3);
    // At least one repeat must come after host persist, so it carries the books keyword.
    EXPECT_TRUE(persistedRepeat) << "no timed check-in used the persisted position";
}

TEST_F(SimulatorRunTest, PersistenceModeBoundsItsTimerAndStops)
{
    const std::int64_t interval = IntervalMs();
    // The first check-in after a step, and when the step ran.
    auto firstCheckinAfter = [](const std::string& stepText, std::int64_t& stepTime) -> const SimEvent* {
        // When StepIndex finds no step it has already recorded a failure, and the lambda returns
        // null.
        const std::size_t step = StepIndex(stepText);
        if (step >= s_events.size()) {
            return nullptr;
        }
        // stepTime is written only once the step is found, so `at` keeps its earlier value
        // otherwise.
        stepTime = s_events[step].t;
        for (std::size_t i = step + 1; i < s_events.size(); ++i) {
            if (s_events[i].kind == "request" && s_events[i].Get("type") == "checkin") {
                return &s_events[i];
            }
        }
        return nullptr;
    };
    std::int64_t at = 0;
    const SimEvent* raised = firstCheckinAfter("host persist-timer 5000", at);
    ASSERT_NE(nullptr, raised);
    // A 5 s persistence interval is raised to 15000 ms after the step.
    EXPECT_EQ(at + 15000, raised->t);
    const SimEvent* cut = firstCheckinAfter("host persist-timer 500000", at);
    ASSERT_NE(nullptr, cut);
    // A 500 s interval is cut to 120000 ms.
    EXPECT_EQ(at + 120000, cut->t);

    // Stopped: nothing during the five minutes that follow.
    const SimEvent* afterStop = firstCheckinAfter("host stop-persist", at);
    // After this call, `at` holds the stop-persist step's time, which the check at the end of this
    // block measures from.
    ASSERT_NE(nullptr, afterStop);
    std::int64_t hostCheckinAt = 0;
    const SimEvent* hostCheckin = firstCheckinAfter("host checkin 39.9500 -75.1700 coffee", hostCheckinAt);
    ASSERT_NE(nullptr, hostCheckin);
    EXPECT_EQ(hostCheckin, afterStop) << "a check-in went out while persistence mode was stopped";
    // The script's wait 300 separates the stop from the host check-in, so nothing goes out in
    // between and the host's check-in comes exactly 300000 ms after the stop.
    EXPECT_EQ(at + 300000, hostCheckin->t);
    EXPECT_EQ("coffee", hostCheckin->Get("keywords"));

    // The host's check-in starts the timer again.
    const std::size_t step = StepIndex("host checkin 39.9500 -75.1700 coffee");
    int later = 0;
    for (std::size_t i = step + 1; i < s_events.size(); ++i) {
        // Requiring a time later than the host's own check-in skips that check-in, so only the
        // next timed check-in is compared with the interval.
        if (s_events[i].kind == "request" && s_events[i].Get("type") == "checkin" && s_events[i].t > hostCheckinAt) {
            EXPECT_EQ(hostCheckinAt + interval, s_events[i].t);
            ++later;
            break;
        }
    }
    EXPECT_EQ(1, later);
}

TEST_F(SimulatorRunTest, EachScreenshotIsListedWithItsCaptionInTheOrderTaken)
{
    // shots.tsv has one line per shot, in order: the file name, a tab, then the caption.
    std::ifstream index(s_run->Folder() + "/shots/shots.tsv");
    ASSERT_TRUE(index);
    std::vector<std::string> lines;
    for (std::string line; std::getline(index, line);) {
        lines.push_back(line);
    }
    // A shot without a caption is captioned with its name.
    const std::vector<std::string> expected = {"main-text.png\tmain-text",
                                               "main-halvex-landscape.png\tThe Halvex ad, turned"};
    EXPECT_EQ(expected, lines);
}

TEST_F(SimulatorRunTest, ScreenshotsAreSavedInBothOrientations)
{
    struct Shot {
        const char* name;
        unsigned width;
        unsigned height;
    };
    // The landscape shot has the portrait size with its sides swapped.
    for (const Shot& shot : {Shot{"main-text", 480, 800}, Shot{"main-halvex-landscape", 800, 480}}) {
        std::ifstream png(s_run->Folder() + "/shots/" + shot.name + ".png", std::ios::binary);
        ASSERT_TRUE(png) << shot.name;
        unsigned char header[24] = {};
        // 24 bytes cover the PNG signature and the IHDR chunk's length, type, width and height.
        png.read(reinterpret_cast<char*>(header), sizeof header);
        // Only the signature's first byte is checked.
        ASSERT_EQ(0x89, header[0]) << shot.name;
        // The width is at offsets 16 to 19 and the height at 20 to 23, both big-endian.
        const unsigned width = (header[16] << 24) | (header[17] << 16) | (header[18] << 8) | header[19];
        const unsigned height = (header[20] << 24) | (header[21] << 16) | (header[22] << 8) | header[23];
        EXPECT_EQ(shot.width, width) << shot.name;
        EXPECT_EQ(shot.height, height) << shot.name;
    }
}

TEST_F(SimulatorRunTest, TheSummaryCountsRequestsAnswersAndReports)
{
    const std::string output = s_run->Output();
    EXPECT_NE(std::string::npos, output.find("the server recorded ")) << output;
    // The summary must show each count exactly as the event file gives it, e.g. "checkin 9" if
    // nine check-in requests were logged.
    const std::string checkins = "checkin " + std::to_string(OfKind("request", "checkin").size());
    const std::string impressions = "IMPRESSION " + std::to_string(OfKind("report").size());
    EXPECT_NE(std::string::npos, output.find("requests:")) << output;
    EXPECT_NE(std::string::npos, output.find(checkins)) << output;
    EXPECT_NE(std::string::npos, output.find("answers:")) << output;
    EXPECT_NE(std::string::npos, output.find(impressions)) << output;
}

TEST(SimulatorScriptTest, AFailingStepStopsTheRunAndNamesItsLine)
{
    SimRun run;
    EXPECT_EQ(1, run.Run("wait 1\n\ntap NoSuchControl\nshot never\n", "--clock virtual"));
    const std::string output = run.Output();
    EXPECT_NE(std::string::npos, output.find("line 3: tap NoSuchControl")) << output;
    // The run stops at the failing step, so the shot on the next line is never written.
    std::ifstream never(run.Folder() + "/shots/never.png");
    EXPECT_FALSE(never.good());
}

TEST(SimulatorScriptTest, ABadScriptIsRefusedBeforeAnythingRuns)
{
    SimRun run;
    // Exit status 2 means the script was refused while being checked, before any step ran.
    EXPECT_EQ(2, run.Run("wait 1\nrotate sideways\n", "--clock virtual"));
    EXPECT_NE(std::string::npos, run.Output().find("line 2: rotate takes portrait or landscape")) << run.Output();
    // No events file exists, showing that nothing started.
    std::ifstream events(run.Folder() + "/events.jsonl");
    EXPECT_FALSE(events.good());
}

TEST(SimulatorScriptTest, AServerAddressTheAppCannotUseIsRefusedBeforeAnythingRuns)
{
    // Both a bare host:port and a URL with a path are refused; the message quotes the address as
    // given.
    for (const char* server : {"127.0.0.1:9", "http://127.0.0.1:9/ads"}) {
        SimRun run;
        EXPECT_EQ(2, run.Run("wait 1\n", std::string("--clock virtual --server ") + server)) << server;
        EXPECT_NE(std::string::npos, run.Output().find(std::string("\"") + server + "\"")) << run.Output();
        EXPECT_EQ(std::string::npos, run.Output().find("started the reference ad server")) << run.Output();
        EXPECT_FALSE(std::ifstream(run.Folder() + "/events.jsonl").good()) << server;
    }
}

// The host releases the library and keeps its forms on screen: taps on the
// banner left behind and the device's turns reach nothing (a build with
// AddressSanitizer would stop at a use after free), and no request goes out.
TEST(SimulatorScriptTest, NothingGoesOutOnceTheHostHasReleasedTheLibrary)
{
    SimRun run;
    ASSERT_EQ(0, run.Run("wait 5\nhost release\ntap banner\nrotate landscape\nrotate portrait\nwait 120\n",
                         "--clock virtual"))
        << run.Output();
    const std::vector<SimEvent> events = run.ReadEvents();
    // release stays at size() until the host release step is seen; until then, events are only
    // counted.
    std::size_t release = events.size();
    std::size_t requestsBefore = 0;
    std::vector<std::string> stepsAfter;
    for (std::size_t i = 0; i < events.size(); ++i) {
        const SimEvent& e = events[i];
        if (release == events.size()) {
            // The release step itself sets the index and is skipped, so only the events after it
            // are checked.
            release = e.kind == "step" && e.Get("text") == "host release" ? i : release;
            requestsBefore += e.kind == "request" ? 1 : 0;
            continue;
        }
        if (e.kind == "step") {
            stepsAfter.push_back(e.Get("text"));
        }
        EXPECT_NE("request", e.kind) << "at " << e.t << " ms: " << e.Get("url");
        EXPECT_NE("app-control", e.kind) << "at " << e.t << " ms";
    }
    ASSERT_LT(release, events.size()) << "no host release step";
    // At least the configuration and the first check-in went out in the 5 s before the release.
    EXPECT_GE(requestsBefore, 2u) << "the configuration and the first check-in";
    EXPECT_EQ((std::vector<std::string>{"tap banner", "rotate landscape", "rotate portrait", "wait 120"}), stepsAfter);
}

TEST(SimulatorScriptTest, TheLowResolutionDeviceGetsTheSmallBanner)
{
    SimRun run;
    // The first banner comes from the portrait start, and the last comes after the rotation to
    // landscape.
    ASSERT_EQ(0, run.Run("shot low\nrotate landscape\nwait 1\n", "--clock virtual --screen low")) << run.Output();
    std::vector<std::string> panels;
    for (const SimEvent& e : run.ReadEvents()) {
        if (e.kind == "banner") {
            panels.push_back(e.Get("panel"));
        }
    }
    ASSERT_FALSE(panels.empty());
    // 240 wide and 40 high in portrait, 400 wide in landscape.
    EXPECT_NE(std::string::npos, panels.front().find(",240,40")) << panels.front();
    // The panel keeps its 40 height in landscape and only widens to 400.
    EXPECT_NE(std::string::npos, panels.back().find(",400,40")) << panels.back();
}

// A server that takes connections and never answers.
class StalledServer {
public:
    // The kernel completes connections into the listen backlog, but nothing accepts or reads them,
    // so every request waits without an answer.
    StalledServer()
    {
        m_socket = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        // The zeroed port lets the kernel choose a free one, which getsockname then reads back.
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_socket < 0 || bind(m_socket, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            listen(m_socket, 16) != 0 || getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            ADD_FAILURE() << "no stalled server";
            return;
        }
        // On failure, m_url stays empty and the test has already recorded a failure.
        m_url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    }
    ~StalledServer()
    {
        if (m_socket >= 0) {
            close(m_socket);
        }
    }
    const std::string& Url() const { return m_url; }

private:
    int m_socket = -1;
    std::string m_url;
};

TEST(SimulatorServerTest, AStalledServerNeitherHangsVirtualTimeNorStopsTheCycle)
{
    StalledServer stalled;
    SimRun run;
    // The run must still finish with status 0 and its full 200 virtual seconds, despite the
    // exchanges that never end.
    ASSERT_EQ(0, run.Run("wait 200\n", "--clock virtual --server " + stalled.Url())) << run.Output();
    std::vector<std::int64_t> checkins;
    bool failed = false;
    for (const SimEvent& e : run.ReadEvents()) {
        if (e.kind == "request" && e.Get("type") == "checkin") {
            checkins.push_back(e.t);
        }
        // TransactionFailed in a log shows that at least one exchange timed out rather than
        // blocking.
        failed = failed || (e.kind == "log" && e.Get("message").find("TransactionFailed") != std::string::npos);
        EXPECT_NE("answer", e.kind) << "the stalled server answered at " << e.t;
    }
    EXPECT_TRUE(failed) << "no exchange timed out";
    // Without a configuration the library keeps its own 60 s rotation.
    EXPECT_EQ((std::vector<std::int64_t>{60000, 120000, 180000}), checkins);
}

// The address of a loopback port that nothing listens on (bound for a
// moment to get a free one): a connection there is refused.
std::string RefusingUrl()
{
    // The probe is bound to a free loopback port and closed at once, leaving that port with no
    // listener.
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    const bool bound = probe >= 0 && bind(probe, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
                       getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) == 0;
    if (probe >= 0) {
        close(probe);
    }
    // An empty string means no port could be obtained; the test asserts against it.
    return bound ? "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) : std::string();
}

TEST(SimulatorServerTest, ARefusedConnectionIsToldWithTheServersAddressAndTheReason)
{
    const std::string url = RefusingUrl();
    ASSERT_FALSE(url.empty());
    SimRun run;
    // A 61 s wait covers the configuration request at the start and the library's first own
    // check-in at 60 s.
    ASSERT_EQ(0, run.Run("wait 61\n", "--clock virtual --server " + url)) << run.Output();
    // The platform tells a refusal from an unreachable host, and names the address it tried.
    const std::string reason = "the server at " + url.substr(std::string("http://").size()) + " refused the connection";
    const std::string output = run.Output();
    // Once on the terminal as it happens, and in the summary with the count.
    EXPECT_NE(std::string::npos, output.find("cannot reach the ad server at " + url + ": " + reason)) << output;
    int failures = 0;
    for (const SimEvent& e : run.ReadEvents()) {
        if (e.kind == "failure") {
            ++failures;
            EXPECT_EQ(url, e.Get("server"));
            EXPECT_EQ(reason, e.Get("reason"));
        }
    }
    // The configuration request, and the check-ins at 60 s (the library's
    // own rotation without a configuration) at least.
    EXPECT_GE(failures, 2);
    // The summary line gives the address, the reason and the number of failure events, e.g. "(2
    // exchanges)" when two failed.
    EXPECT_NE(std::string::npos,
              output.find("  failed:   " + url + ": " + reason + " (" + std::to_string(failures) + " exchanges)\n"))
        << output;
}

}}  // namespace VunaSim
