// Runs the tavro-adserver executable itself: its command line, its one stdout line, and its
// exit on a signal.
#include "AdStore.h"
#include "GeoPosition.h"
#include "ClientReader.h"
#include "TemporaryFolder.h"
#include "TextFiles.h"
#include "TestClient.h"
#include "TestRequests.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

// The process's own environment; Program copies it into the child with TMPDIR replaced.
extern char** environ;

namespace adserver { namespace {

using namespace adserver_test;
using namespace ToolsTest;

// Every wait below is for an event (a line, the end of output) and has a ten-second bound
// only so that a broken server fails the test instead of hanging it.
constexpr int BOUND_MS = 10000;

// Starts the server as a child process with its stdout and stderr on pipes, and owns that child.
// Tests call ReadLine to get the port, Signal to stop the server, and WaitForExit to collect the
// exit code and stderr. The destructor kills and reaps a child that WaitForExit has not reaped,
// then closes both read ends.
class Program {
public:
    Program(const std::vector<std::string>& args, const std::string& tmpdir)
    {
        int out[2];
        int err[2];
        if (pipe(out) != 0 || pipe(err) != 0) {
            throw std::runtime_error("pipe failed");
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // In the child, descriptors 1 and 2 become the pipes' write ends, and the read ends are
        // closed there, so only this process reads them.
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_adddup2(&actions, err[1], 2);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_addclose(&actions, err[0]);

        // argv[0] is the program path, followed by the test's arguments. argStore owns the
        // strings, so the pointers in argv stay valid until posix_spawn returns.
        std::vector<std::string> argStore = {ADSERVER_PROGRAM};
        argStore.insert(argStore.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : argStore) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        // The given TMPDIR comes first and any inherited TMPDIR is dropped, so a server that makes
        // its own folder makes it inside the test's folder.
        std::vector<std::string> envStore = {"TMPDIR=" + tmpdir};
        for (char** e = environ; *e; ++e) {
            if (std::string(*e).rfind("TMPDIR=", 0) != 0) {
                envStore.emplace_back(*e);
            }
        }
        std::vector<char*> envp;
        for (std::string& e : envStore) {
            envp.push_back(e.data());
        }
        envp.push_back(nullptr);

        // posix_spawn reports failure through its return value.
        const int rc = posix_spawn(&m_pid, ADSERVER_PROGRAM, &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        // The parent closes its copies of the write ends. A read then sees end of file once the
        // child's copies close at exit.
        close(out[1]);
        close(err[1]);
        m_out = out[0];
        m_err = err[0];
        if (rc != 0) {
            m_pid = -1;
            throw std::runtime_error("cannot start the server program");
        }
    }

    ~Program()
    {
        // Only a child not yet reaped is killed and reaped. After a successful WaitForExit, m_pid
        // is -1 and this step is skipped.
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        close(m_out);
        close(m_err);
    }

    // The first line on standard output, or "" if the output ends first.
    std::string ReadLine()
    {
        std::string line;
        char c;
        // Reads one byte at a time so that nothing past the newline is taken from the pipe. Each
        // byte waits at most BOUND_MS. A timeout, a read error or the end of output returns "",
        // discarding any partial line.
        while (Readable(m_out) && read(m_out, &c, 1) == 1) {
            if (c == '\n') {
                return line;
            }
            line.push_back(c);
        }
        return "";
    }

    // Waits for the program to end; its exit code, or -1 if it did not end within the bound
    // or ended by a signal.
    int WaitForExit()
    {
        // Both pipes are read to the end before waitpid, so a child blocked on a full pipe can
        // still finish. Stderr is kept for ErrorText; stdout is discarded.
        m_errText += Drain(m_err);
        Drain(m_out);
        int status = 0;
        if (waitpid(m_pid, &status, 0) != m_pid) {
            return -1;
        }
        m_pid = -1;
        // WIFEXITED is false for a death by signal, so a server killed by the SIGKILL in Drain
        // reports -1 instead of an exit code.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Tests send SIGTERM or SIGINT here to ask the server to shut down.
    void Signal(int number) { kill(m_pid, number); }
    // Holds text only after WaitForExit has run, so tests read it after that call.
    const std::string& ErrorText() const { return m_errText; }

private:
    static bool Readable(int fd)
    {
        // Waits up to BOUND_MS. poll returns 1 for available data, for end of file and for a
        // hang-up alike, and the following read tells them apart.
        pollfd p{fd, POLLIN, 0};
        return poll(&p, 1, BOUND_MS) == 1;
    }

    // Reads until the writer closes (the program has exited).
    std::string Drain(int fd)
    {
        std::string text;
        char buffer[4096];
        ssize_t n = 0;
        // The loop ends at end of file (n == 0), at a read error (n == -1), or at a timeout. After
        // a timeout that follows data, n still holds the last positive count. Both of these cases
        // leave n non-zero.
        while (Readable(fd) && (n = read(fd, buffer, sizeof buffer)) > 0) {
            text.append(buffer, static_cast<std::size_t>(n));
        }
        if (n != 0) {
            kill(m_pid, SIGKILL);  // did not end within the bound
        }
        return text;
    }

    // -1 means there is no child to signal or reap.
    pid_t m_pid = -1;
    int m_out = -1;
    int m_err = -1;
    std::string m_errText;
};

// Accepts only the exact startup line with a loopback address. Any other line, including the ""
// that ReadLine returns on failure, gives 0, which tests treat as not started.
unsigned short PortOf(const std::string& line)
{
    std::smatch match;
    static const std::regex pattern("^listening on http://127\\.0\\.0\\.1:([0-9]+)$");
    if (!std::regex_match(line, match, pattern)) {
        return 0;
    }
    return static_cast<unsigned short>(std::stoi(match[1]));
}

// For SIGTERM and then SIGINT, each in a fresh folder: starts a server with a database file, makes
// one config request and stops it. The test then opens the file itself and checks the demo account
// and the single recorded config request.
TEST(AdServerProgramTest, ServesUntilSignalledAndKeepsItsDatabase)
{
    for (int signalNumber : {SIGTERM, SIGINT}) {
        TemporaryFolder folder("adserver-program");
        const std::string db = folder.Path() + "/ads.sqlite";
        {
            // Port 0 lets the system pick a free port, which is why the port is read back from the
            // startup line.
            Program program({"--listen", "127.0.0.1:0", "--db", db, "--quiet"}, folder.Path());
            const std::string line = program.ReadLine();
            const unsigned short port = PortOf(line);
            ASSERT_NE(port, 0) << line;
            Client client(port);
            EXPECT_EQ(ClientReader::ConfigInterval(client.Get(ConfigTarget()).body()), "30");
            program.Signal(signalNumber);
            EXPECT_EQ(program.WaitForExit(), 0) << program.ErrorText();
        }
        // The inner scope has already destroyed the Program, so the server has exited before the
        // store opens its file.
        AdStore store(db);
        EXPECT_TRUE(store.FindAccount("demo", "demo-secret").has_value());
        EXPECT_EQ(store.RequestCount("config"), 1);
    }
}

// Command-line options set the seeded account's name, password and interval. The password uses the
// --opt=value spelling so both spellings are covered. A config request without these credentials
// is then refused with 403.
TEST(AdServerProgramTest, AccountOptionsSeedANewDatabase)
{
    TemporaryFolder folder("adserver-program");
    Program program({"--client-name", "alice", "--client-password=s3cret", "--interval", "45", "--quiet"},
                    folder.Path());
    const unsigned short port = PortOf(program.ReadLine());
    ASSERT_NE(port, 0);
    Client client(port);
    EXPECT_EQ(ClientReader::ConfigInterval(client.Get(ConfigTarget({"alice", "s3cret"})).body()), "45");
    EXPECT_EQ(client.Get(ConfigTarget()).result_int(), 403);
    program.Signal(SIGTERM);
    EXPECT_EQ(program.WaitForExit(), 0);
}

// With no --db, the server makes its own folder under TMPDIR, which Program points at the test's
// folder. An entry with the checked prefix must exist while the server runs, and the folder must
// be empty once it exits.
TEST(AdServerProgramTest, DefaultDatabaseLivesInATemporaryFolderRemovedAtExit)
{
    TemporaryFolder folder("adserver-program");
    Program program({"--quiet"}, folder.Path());
    ASSERT_NE(PortOf(program.ReadLine()), 0);
    bool created = false;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
        created = created || entry.path().filename().string().rfind("tavro-adserver-", 0) == 0;
    }
    EXPECT_TRUE(created);
    program.Signal(SIGTERM);
    EXPECT_EQ(program.WaitForExit(), 0);
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
}

TEST(AdServerProgramTest, RefusesBadCommandLines)
{
    TemporaryFolder folder("adserver-program");
    // A file that is not a database is named, and left as it was.
    const std::string notADatabase = folder.Path() + "/notadb.txt";
    std::string text;
    for (int i = 0; i < 40; ++i) {
        text += "These are notes, not a database: line " + std::to_string(i) + "\n";
    }
    WriteText(notADatabase, text);
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // Each case expects no startup line, a non-zero exit and the message fragment somewhere in
    // stderr. The fragments copy the server's wording, so rewording a message there means updating
    // it here.
    const Case cases[] = {
        {{"--listen", "0.0.0.0:8080"}, "loopback"},
        {{"--interval", "soon"}, "--interval"},
        {{"--db", "/nonexistent-folder/x/ads.sqlite", "--quiet"},
         "cannot open database /nonexistent-folder/x/ads.sqlite: "},
        {{"--db", notADatabase, "--quiet"}, "cannot open database " + notADatabase + ": file is not a database"},
        {{"--campaigns", "/nonexistent-folder/ads.json", "--quiet"},
         "/nonexistent-folder/ads.json: cannot read the campaign file"},
    };
    for (const Case& c : cases) {
        Program program(c.args, folder.Path());
        EXPECT_EQ(program.ReadLine(), "");
        EXPECT_NE(program.WaitForExit(), 0);
        EXPECT_NE(program.ErrorText().find(c.message), std::string::npos) << program.ErrorText();
    }
    // The failed open must leave the file's bytes unchanged.
    EXPECT_EQ(text, ReadText(notADatabase));
}

TEST(AdServerProgramTest, HelpPrintsUsage)
{
    TemporaryFolder folder("adserver-program");
    Program program({"--help"}, folder.Path());
    // rfind at position 0 checks that the first line starts with the usage text.
    EXPECT_EQ(program.ReadLine().rfind("usage: tavro-adserver", 0), 0u);
    EXPECT_EQ(program.WaitForExit(), 0);
}

// The server's answer to a POST of body to target.
http::response<http::string_body> Post(Client& client, const std::string& target, const std::string& body)
{
    // Writes the HTTP request by hand. Content-Length is the body's size in bytes and must match
    // for the server to read the whole body.
    return client.SendRaw("POST " + target + " HTTP/1.1\r\nHost: " + client.Host() + "\r\nContent-Type: text/xml\r\n"
                          "Content-Length: " +
                          std::to_string(body.size()) + "\r\n\r\n" + body);
}

std::string RouteRequest(const GeoPosition& from, const GeoPosition& to)
{
    char points[256];
    // Each gml:pos carries latitude, then longitude, with seven decimals.
    std::snprintf(points, sizeof points,
                  "<StartPoint><Position><gml:Point><gml:pos>%.7f %.7f</gml:pos></gml:Point></Position></StartPoint>"
                  "<EndPoint><Position><gml:Point><gml:pos>%.7f %.7f</gml:pos></gml:Point></Position></EndPoint>",
                  from.latitude, from.longitude, to.latitude, to.longitude);
    // The XML header carries the demo account's credentials, the same ones DEMO_STATS uses.
    return "<?xml version=\"1.0\"?><XLS xmlns=\"http://www.opengis.net/xls\" xmlns:gml=\"http://www.opengis.net/gml\" "
           "version=\"1.1\"><RequestHeader clientName=\"demo\" clientPassword=\"demo-secret\"/>"
           "<Request methodName=\"DetermineRouteRequest\" requestID=\"1\" version=\"1.1\">"
           "<DetermineRouteRequest distanceUnit=\"M\"><RoutePlan><WayPointList>" +
           std::string(points) +
           "</WayPointList></RoutePlan><RouteGeometryRequest/></DetermineRouteRequest></Request></XLS>";
}

// The last point of the route's line, as the device's map reads it.
std::optional<GeoPosition> RouteEnd(const std::string& answer)
{
    // Takes the last gml:pos before the first closing LineString tag, which is the route's last
    // point. With no such tag, rfind from npos searches the whole answer, so the npos check on
    // lineEnd is what rejects that answer.
    const std::size_t lineEnd = answer.find("</gml:LineString>");
    const std::size_t last = answer.rfind("<gml:pos>", lineEnd);
    if (lineEnd == std::string::npos || last == std::string::npos) {
        return std::nullopt;
    }
    GeoPosition end;
    // Scanning starts at that tag and reads latitude, then longitude. Anything other than two
    // numbers gives nullopt.
    if (std::sscanf(answer.c_str() + last, "<gml:pos>%lf %lf", &end.latitude, &end.longitude) != 2) {
        return std::nullopt;
    }
    return end;
}

// What /stats shows the demo account (the one the check-ins here use).
const char* const DEMO_STATS = "/stats?clientName=demo&clientPassword=demo-secret";

// The campaign ids /stats lists for the check-ins, oldest first.
std::vector<std::string> CheckinCampaigns(Client& client)
{
    // parse or at throws if /stats does not answer with JSON holding "checkins", and that fails
    // the test.
    const nlohmann::json stats = nlohmann::json::parse(client.Get(DEMO_STATS).body());
    std::vector<std::string> ids;
    for (const nlohmann::json& checkin : stats.at("checkins")) {
        ids.push_back(checkin.at("campaignId").get<std::string>());
    }
    return ids;
}

// The campaign file of the root README's recipe, taken from the README itself, so that the
// recipe is tried as a reader would follow it.
TEST(AdServerProgramTest, TheReadmesCampaignFileGivesItsStoresAdWithARouteToTheStore)
{
    // The README is reached three levels above the campaigns directory. The campaign file is the
    // text between the marker and the next code fence.
    const std::string readme = ReadText(std::string(ADSERVER_CAMPAIGNS_DIR) + "/../../../README.md");
    const std::string marker = "in `ads.json`:\n\n```json\n";
    const std::size_t start = readme.find(marker);
    ASSERT_NE(start, std::string::npos);
    const std::size_t end = readme.find("```", start + marker.size());
    TemporaryFolder folder("adserver-program");
    const std::string file = folder.Path() + "/ads.json";
    WriteText(file, readme.substr(start + marker.size(), end - start - marker.size()));

    // Only --campaigns is given, so the new database gets this file's campaigns. The Philadelphia
    // check-in below shows that the sample catalogue is absent.
    Program program({"--campaigns", file, "--quiet"}, folder.Path());
    const unsigned short port = PortOf(program.ReadLine());
    ASSERT_NE(port, 0);
    Client client(port);
    Checkin checkin;
    // This position is about 180 m east of the store at 40.7336, -74.0061.
    checkin.latitude = 40.7340;
    checkin.longitude = -74.0040;
    checkin.keywords = "bagel";
    checkin.device = "reader-1";
    const std::string ad = client.Get(CheckinTarget(checkin)).body();
    ASSERT_EQ(ClientReader::AdType(ad), "halvex") << ad;
    // Values copied from the README's JSON, so an edit there needs the same edit here. Coordinates
    // are in millionths of a degree: 40733600 stands for 40.7336.
    const std::pair<const char*, const char*> fields[] = {
        {"campaignid", "hudson-bagels"},
        {"advertisername", "Hudson Bagels"},
        {"introtext", "Hand-rolled bagels, baked every hour"},
        {"mainmessagetext", "Show the coupon at the counter for a free coffee with any dozen bagels."},
        {"couponcode", "HUDSON-DOZEN"},
        {"expirydate", "2099.12.31.23.59.59"},
        {"name", "Hudson Bagels West Village"},
        {"addr1", "502 Hudson St"},
        {"addrcity", "New York"},
        {"phone", "+12125550187"},
        {"latitude", "40733600"},
        {"longitude", "-74006100"},
    };
    for (const auto& field : fields) {
        EXPECT_EQ(ClientReader::CdataField(ad, field.first), field.second) << field.first;
    }
    EXPECT_EQ(ClientReader::ActionData(ad, "PHONECALL"), "+12125550187");
    // The trailing separator in the match keeps a longer action name that merely starts with ROUTE
    // from counting.
    EXPECT_NE(ClientReader::ReadTree(ad).actions.find("ROUTE , "), std::string::npos);

    // The route the device asks for, from the check-in to the store's position in the ad.
    const GeoPosition from{checkin.latitude, checkin.longitude};
    // Divides the millionths back to degrees: 40733600 / 1e6 = 40.7336.
    const GeoPosition store{std::stod(ClientReader::CdataField(ad, "latitude")) / 1e6,
                            std::stod(ClientReader::CdataField(ad, "longitude")) / 1e6};
    const auto route = Post(client, "/openls", RouteRequest(from, store));
    ASSERT_EQ(route.result_int(), 200) << route.body();
    const std::optional<GeoPosition> routeEnd = RouteEnd(route.body());
    ASSERT_TRUE(routeEnd.has_value()) << route.body();
    // Routes run on streets: the line ends at the street point nearest the store.
    EXPECT_LT(routeEnd->DistanceTo(store), 60.0) << routeEnd->latitude << "," << routeEnd->longitude;

    // The file took the sample catalog's place: Philadelphia has nothing for this account.
    Checkin philadelphia;
    philadelphia.latitude = 39.9526;
    philadelphia.longitude = -75.1652;
    philadelphia.keywords = "coffee";
    // With no campaign here for this account, the server still answers with an ad document, one of
    // type "error".
    EXPECT_EQ(ClientReader::AdType(client.Get(CheckinTarget(philadelphia)).body()), "error");

    const nlohmann::json stats = nlohmann::json::parse(client.Get(DEMO_STATS).body());
    // Both check-ins are recorded, the unmatched one too, oldest first. The unmatched one has an
    // empty campaignId.
    ASSERT_EQ(stats.at("checkins").size(), 2u);
    const nlohmann::json& traced = stats["checkins"][0];
    EXPECT_EQ(traced.at("campaignId"), "hudson-bagels");
    EXPECT_EQ(traced.at("device"), "reader-1");
    // The reason must start with the matched keyword.
    EXPECT_EQ(traced.at("reason").get<std::string>().rfind("keyword \"bagel\", ", 0), 0u) << traced;
    EXPECT_EQ(stats["checkins"][1].at("campaignId"), "");
    program.Signal(SIGTERM);
    EXPECT_EQ(program.WaitForExit(), 0);
}

// Plays the same nine check-ins against two new databases. It expects the same campaign ids in the
// same order both times, so on fresh data the choice depends only on the requests.
TEST(AdServerProgramTest, ANewDatabaseGivesTheSameAdsOnEveryRun)
{
    // Two devices in Philadelphia and Seoul, with keywords some campaigns share.
    struct Step {
        const char* device;
        double latitude;
        double longitude;
        const char* keywords;
    };
    const Step script[] = {
        {"a", 39.9526, -75.1652, "coffee"}, {"a", 39.9526, -75.1652, "coffee"}, {"a", 39.9526, -75.1652, "coffee"},
        {"b", 37.5665, 126.9780, "coffee lunch"}, {"b", 37.5665, 126.9780, "coffee lunch"},
        {"b", 37.5665, 126.9780, "coffee lunch"}, {"a", 37.5665, 126.9780, "books"},
        {"a", 39.9526, -75.1652, "bike food"}, {"a", 39.9526, -75.1652, "bike food"},
    };
    // One id per step, in script order. They follow from the campaigns a new database gets and
    // from how the server chooses among them.
    const std::vector<std::string> expected = {"3", "7", "3", "4", "6", "7", "6", "7", "1"};
    for (int run = 0; run < 2; ++run) {
        TemporaryFolder folder("adserver-program");
        Program program({"--quiet"}, folder.Path());
        const unsigned short port = PortOf(program.ReadLine());
        ASSERT_NE(port, 0);
        Client client(port);
        for (const Step& step : script) {
            Checkin checkin;
            checkin.device = step.device;
            checkin.latitude = step.latitude;
            checkin.longitude = step.longitude;
            checkin.keywords = step.keywords;
            // ASSERT ends the run at the first refused check-in, before the ids are compared.
            ASSERT_EQ(client.Get(CheckinTarget(checkin)).result_int(), 200);
        }
        EXPECT_EQ(CheckinCampaigns(client), expected) << "run " << run + 1;
        program.Signal(SIGTERM);
        EXPECT_EQ(program.WaitForExit(), 0);
    }
}

TEST(AdServerProgramTest, AnInvalidCampaignFileStopsTheServerBeforeItListens)
{
    TemporaryFolder folder("adserver-program");
    const std::string file = folder.Path() + "/ads.json";
    nlohmann::json campaigns = nlohmann::json::parse(ReadText(std::string(ADSERVER_CAMPAIGNS_DIR) + "/sample.json"));
    // Breaks two campaigns: the third gets radius 0 and the fifth gets an unknown type. The server
    // must report both, numbered from 1, before it gives up.
    campaigns["campaigns"][2]["area"]["radius_m"] = 0;
    campaigns["campaigns"][4]["type"] = "video";
    WriteText(file, campaigns.dump());
    Program program({"--campaigns", file, "--quiet"}, folder.Path());
    EXPECT_EQ(program.ReadLine(), "");
    // Exit code 1 is expected for an invalid campaign file.
    EXPECT_EQ(program.WaitForExit(), 1);
    const std::string& err = program.ErrorText();
    EXPECT_NE(err.find(file + ": campaign \"3\" (#3): area.radius_m: must be more than 0"), std::string::npos) << err;
    EXPECT_NE(err.find(file + ": campaign \"5\" (#5): type: \"video\" is not text, image or halvex"), std::string::npos)
        << err;
    EXPECT_NE(err.find("not started: the campaign file has 2 problems"), std::string::npos) << err;
}

TEST(AdServerProgramTest, CampaignFilesFillNewDatabasesOnly)
{
    TemporaryFolder folder("adserver-program");
    const std::string db = folder.Path() + "/ads.sqlite";
    {
        // The first run creates and seeds the database, then exits cleanly.
        Program first({"--db", db, "--quiet"}, folder.Path());
        ASSERT_NE(PortOf(first.ReadLine()), 0);
        first.Signal(SIGTERM);
        EXPECT_EQ(first.WaitForExit(), 0);
    }
    Program second({"--db", db, "--campaigns", std::string(ADSERVER_CAMPAIGNS_DIR) + "/example.json", "--quiet"},
                   folder.Path());
    EXPECT_EQ(second.ReadLine(), "");
    // Exit code 2 is the refusal to load campaigns into a database that already holds some,
    // distinct from the 1 for an invalid file.
    EXPECT_EQ(second.WaitForExit(), 2);
    EXPECT_NE(second.ErrorText().find("already holds campaigns"), std::string::npos) << second.ErrorText();
}

}}  // namespace adserver
