/*
 * Checks that command lines parse into SimOptions and checks the usage text. Each option comes as
 * --name value or --name=value, and a refusal must carry a given fragment. An OptionSet picks
 * either the sample app's full set or the reduced set for an app's own program, which refuses the
 * sample-only options. HelpSteps reads the usage text back, and its list of steps is compared with
 * ScriptParser::StepNames, so the help cannot drift from the parser unnoticed.
 */
#include "SimOptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ScriptParser.h"

namespace VunaSim { namespace {

// The steps a help text lists: each alternative of its "Script steps:" part
// ("tap X Y | drag X1 Y1 X2 Y2 | ..."), by its first word, or its first two
// for the host's.
std::set<std::string> HelpSteps(const std::string& usage)
{
    const std::string heading = "Script steps: ";
    const std::size_t start = usage.find(heading);
    std::set<std::string> steps;
    // Without the heading the set is empty, which fails the later comparisons with the parser's
    // steps.
    if (start == std::string::npos) {
        return steps;
    }
    // Everything from the heading to the end of the usage is taken, so the steps part must come
    // last. Newlines become spaces so a wrapped list reads as one line.
    std::string text = usage.substr(start + heading.size());
    std::replace(text.begin(), text.end(), '\n', ' ');
    std::size_t from = 0;
    while (from < text.size()) {
        // Splits only on space-bar-space. A bar without spaces, as in form main|second, stays
        // inside one alternative, so form is read once.
        std::size_t bar = text.find(" | ", from);
        if (bar == std::string::npos) {
            bar = text.size();
        }
        std::istringstream alternative(text.substr(from, bar - from));
        std::string word;
        std::string second;
        alternative >> word >> second;
        // Host steps share their first word, so they are keyed by two words. For example, "host
        // checkin LAT LON" gives "host checkin", while "tap X Y" gives "tap".
        steps.insert(word == "host" ? word + " " + second : word);
        // After the last alternative, bar equals the size, so from passes the end and the loop
        // stops.
        from = bar + 3;
    }
    return steps;
}

TEST(SimOptionsTest, DefaultsRunTheDemoAccountInRealTimeAgainstAStartedServer)
{
    SimOptions options;
    std::string error;
    ASSERT_TRUE(SimOptions::Parse({}, options, error)) << error;
    EXPECT_TRUE(options.serverUrl.empty());
    EXPECT_EQ("demo", options.clientName);
    EXPECT_EQ("demo-secret", options.clientPassword);
    EXPECT_EQ(ClockChoice::Real, options.clock);
    EXPECT_EQ(ScreenChoice::High, options.screen);
    EXPECT_TRUE(options.scriptPath.empty());
    // -1 lies outside the 0 to 65535 range that --browser accepts, so it marks the option as not
    // given.
    EXPECT_EQ(-1, options.browserPort);
    EXPECT_TRUE(options.webDir.empty());
}

TEST(SimOptionsTest, EachOptionSetsItsField)
{
    struct Case {
        std::vector<std::string> args;
        std::function<bool(const SimOptions&)> check;
    };
    // --keyword= gives an empty keyword, while --server= is refused below, so whether an empty
    // value is allowed depends on the option.
    const Case cases[] = {
        {{"--server", "http://127.0.0.1:9000"},
         [](const SimOptions& o) { return o.serverUrl == "http://127.0.0.1:9000"; }},
        {{"--server=http://a:1"}, [](const SimOptions& o) { return o.serverUrl == "http://a:1"; }},
        {{"--lat", "37.5665", "--lon", "126.978"},
         [](const SimOptions& o) { return o.latitude == 37.5665 && o.longitude == 126.978; }},
        {{"--lat=-90", "--lon=180"}, [](const SimOptions& o) { return o.latitude == -90 && o.longitude == 180; }},
        {{"--keyword", "books,coffee"}, [](const SimOptions& o) { return o.keyword == "books,coffee"; }},
        {{"--keyword="}, [](const SimOptions& o) { return o.keyword.empty(); }},
        {{"--client-name", "acme", "--client-password", "s3cret"},
         [](const SimOptions& o) { return o.clientName == "acme" && o.clientPassword == "s3cret"; }},
        {{"--app-id", "walker", "--country", "KR", "--imei", "490154203237518"},
         [](const SimOptions& o) {
             return o.appId == "walker" && o.countryCode == "KR" && o.imei == "490154203237518";
         }},
        {{"--screen", "low"}, [](const SimOptions& o) { return o.screen == ScreenChoice::Low; }},
        {{"--screen=high"}, [](const SimOptions& o) { return o.screen == ScreenChoice::High; }},
        {{"--clock", "virtual"}, [](const SimOptions& o) { return o.clock == ClockChoice::Virtual; }},
        {{"--script", "a.script", "--shots", "out/shots", "--events", "out/e.jsonl", "--stats", "out/s.json"},
         [](const SimOptions& o) {
             return o.scriptPath == "a.script" && o.shotsDir == "out/shots" && o.eventsPath == "out/e.jsonl" &&
                    o.statsPath == "out/s.json";
         }},
        {{"--adserver", "/opt/bin/tavro-adserver"},
         [](const SimOptions& o) { return o.adServerPath == "/opt/bin/tavro-adserver"; }},
        {{"--help"}, [](const SimOptions& o) { return o.help; }},
        {{"--browser", "0"}, [](const SimOptions& o) { return o.browserPort == 0; }},
        {{"--browser=8123", "--web-dir", "/tmp/page"},
         [](const SimOptions& o) { return o.browserPort == 8123 && o.webDir == "/tmp/page"; }},
        {{"--browser", "65535"}, [](const SimOptions& o) { return o.browserPort == 65535; }},
        // The last of a repeated option wins.
        {{"--screen", "low", "--screen", "high"}, [](const SimOptions& o) { return o.screen == ScreenChoice::High; }},
    };
    for (const Case& c : cases) {
        SimOptions options;
        std::string error;
        ASSERT_TRUE(SimOptions::Parse(c.args, options, error)) << c.args[0] << ": " << error;
        EXPECT_TRUE(c.check(options)) << c.args[0];
    }
}

TEST(SimOptionsTest, BadCommandLinesAreRefusedWithTheReason)
{
    struct Case {
        std::vector<std::string> args;
        const char* errorPart;
    };
    // Degree values must parse completely and lie in range. 90.5 and -180.01 are past the latitude
    // and longitude limits, 1e999 overflows, and 12abc has trailing text. --browser takes a whole
    // number from 0 to 65535 and cannot be given with --script.
    const Case cases[] = {
        {{"--verbose"}, "unknown option \"--verbose\""},
        {{"server"}, "unknown option"},
        {{"--lat"}, "--lat needs a value"},
        {{"--lat", "north"}, "--lat takes degrees"},
        {{"--lat", "90.5"}, "--lat takes degrees"},
        {{"--lon", "-180.01"}, "--lon takes degrees"},
        {{"--lon", "1e999"}, "--lon takes degrees"},
        {{"--lat", "nan"}, "--lat takes degrees"},
        {{"--lat", "12abc"}, "--lat takes degrees"},
        {{"--screen", "medium"}, "--screen takes high or low"},
        {{"--clock", "fast"}, "--clock takes virtual or real"},
        {{"--script"}, "--script needs a value"},
        {{"--server="}, "--server needs a value"},
        {{"--events="}, "--events needs a value"},
        {{"--help=yes"}, "--help takes no value"},
        {{"--browser"}, "--browser needs a value"},
        {{"--browser", "-1"}, "--browser takes a port"},
        {{"--browser", "65536"}, "--browser takes a port"},
        {{"--browser", "http"}, "--browser takes a port"},
        {{"--web-dir="}, "--web-dir needs a value"},
        {{"--browser", "0", "--script", "a.script"}, "--browser and --script do not go together"},
    };
    for (const Case& c : cases) {
        SimOptions options;
        std::string error;
        EXPECT_FALSE(SimOptions::Parse(c.args, options, error)) << c.args[0];
        EXPECT_NE(std::string::npos, error.find(c.errorPart)) << c.args[0] << " gave: " << error;
    }
}

TEST(SimOptionsTest, TheServerIsASchemeAndAnAuthorityAloneAndARefusalNamesTheValue)
{
    // The accepted ones, as kept: a trailing "/" is dropped, since the app
    // puts each request's path after the address.
    const std::pair<const char*, const char*> accepted[] = {
        {"http://127.0.0.1:9000", "http://127.0.0.1:9000"},
        {"http://127.0.0.1:9000/", "http://127.0.0.1:9000"},
        {"https://ads.example.com", "https://ads.example.com"},
        {"https://ads.example.com/", "https://ads.example.com"},
        {"http://[::1]:8080", "http://[::1]:8080"},
        {"http://[::1]", "http://[::1]"},
        {"http://localhost:65535", "http://localhost:65535"},
    };
    for (const auto& c : accepted) {
        SimOptions options;
        std::string error;
        EXPECT_TRUE(SimOptions::Parse({"--server", c.first}, options, error)) << c.first << ": " << error;
        EXPECT_EQ(c.second, options.serverUrl);
    }

    const struct {
        const char* value;
        const char* error;
    } refused[] = {
        {"127.0.0.1:9", "--server takes an address starting with http:// or https:// (such as "
                        "http://127.0.0.1:8080), not \"127.0.0.1:9\""},
        {"ftp://127.0.0.1", "--server takes an address starting with http:// or https:// (such as "
                            "http://127.0.0.1:8080), not \"ftp://127.0.0.1\""},
        {"HTTP//host", "not \"HTTP//host\""},
        {"http://host/path", "--server takes the server's address without a path or query (http://HOST[:PORT]): "
                             "\"http://host/path\" has \"/path\" after it"},
        {"http://host:8080/ads/", "\"http://host:8080/ads/\" has \"/ads/\" after it"},
        {"http://host//", "\"http://host//\" has \"//\" after it"},
        {"http://host?a=1", "\"http://host?a=1\" has \"?a=1\" after it"},
        {"http://host#top", "\"http://host#top\" has \"#top\" after it"},
        {"http://", "--server: \"http://\" names no host, or no port from 1 to 65535 after its colon"},
        {"http:///", "--server: \"http:///\" names no host"},
        {"http://:8080", "--server: \"http://:8080\" names no host"},
        {"http://host:0", "--server: \"http://host:0\" names no host, or no port from 1 to 65535"},
        {"http://host:65536", "--server: \"http://host:65536\" names no host, or no port"},
        {"http://host:port", "--server: \"http://host:port\" names no host, or no port"},
        {"http://user@host", "--server: \"http://user@host\" names no host"},
    };
    for (const auto& c : refused) {
        SimOptions options;
        std::string error;
        // Only the =value form is used here, and each case gets a fresh SimOptions.
        EXPECT_FALSE(SimOptions::Parse({"--server=" + std::string(c.value)}, options, error)) << c.value;
        EXPECT_NE(std::string::npos, error.find(c.error)) << c.value << " gave: " << error;
    }
}

TEST(SimOptionsTest, AnAppsProgramTakesTheDevicesOptionsButNotTheSampleAppsOwn)
{
    SimOptions options;
    std::string error;
    // Under OptionSet::App the device-side options are taken: server, screen, clock, the script
    // and its outputs, and the IMEI.
    ASSERT_TRUE(SimOptions::Parse({"--server=http://127.0.0.1:9", "--screen", "low", "--clock", "virtual", "--script",
                                   "a.script", "--shots", "s", "--events", "e", "--stats", "t", "--imei", "1"},
                                  options, error, OptionSet::App))
        << error;
    EXPECT_EQ("http://127.0.0.1:9", options.serverUrl);
    EXPECT_EQ(ScreenChoice::Low, options.screen);
    for (const char* option :
         {"--lat", "--lon", "--keyword", "--client-name", "--client-password", "--app-id", "--country"}) {
        // Each sample-only option is refused with a message naming it, even though options still
        // holds values from earlier parses. The same arguments then parse under OptionSet::Sample.
        EXPECT_FALSE(SimOptions::Parse({option, "1"}, options, error, OptionSet::App)) << option;
        EXPECT_EQ(std::string(option) + " is an option of the sample app (vuna-sim), not of the device: this app "
                                        "sets its position, keyword and account in its own code",
                  error);
        EXPECT_TRUE(SimOptions::Parse({option, "1"}, options, error, OptionSet::Sample)) << option << ": " << error;
    }
}

TEST(SimOptionsTest, HelpNamesTheProgramAndWhatItTakes)
{
    const std::string sample = SimOptions::Usage("vuna-sim", OptionSet::Sample);
    const std::string app = SimOptions::Usage("my-ad-app", OptionSet::App);
    // Each usage opens with the program name it was given, then a line that differs between the
    // two sets.
    EXPECT_EQ(0u, sample.find("usage: vuna-sim [options]\nRuns the sample app")) << sample;
    EXPECT_EQ(0u, app.find("usage: my-ad-app [options]\nRuns the app")) << app;
    // Sample-only options and steps must appear in the sample's help and be missing from the
    // app's.
    for (const char* sampleOnly : {"--lat DEG", "--client-name", "form main|second", "host checkin"}) {
        EXPECT_NE(std::string::npos, sample.find(sampleOnly)) << sampleOnly;
        EXPECT_EQ(std::string::npos, app.find(sampleOnly)) << sampleOnly;
    }
    EXPECT_NE(std::string::npos, app.find("ads.tavro.test")) << app;
}

TEST(SimOptionsTest, TheHelpListsEveryStepTheParserKnowsAndNoOther)
{
    // StepNames gives host steps as two words, matching the keys HelpSteps builds, so the sets can
    // be compared directly.
    const std::vector<std::string> known = ScriptParser::StepNames();
    const std::set<std::string> all(known.begin(), known.end());
    for (const char* step :
         {"wait", "tap", "drag", "double", "gps", "key", "rotate", "shot", "form", "host checkin", "host release"}) {
        EXPECT_EQ(1u, all.count(step)) << step;
    }
    // The sample help must list exactly the parser's steps, with none missing and none extra.
    EXPECT_EQ(all, HelpSteps(SimOptions::Usage("vuna-sim", OptionSet::Sample)));
    // An app's own program takes every step but the sample app's forms and host.
    std::set<std::string> device;
    for (const std::string& step : known) {
        // The five-character prefix test drops only two-word host steps and form; every other
        // parser step stays in the app's set.
        if (step != "form" && step.compare(0, 5, "host ") != 0) {
            device.insert(step);
        }
    }
    EXPECT_EQ(device, HelpSteps(SimOptions::Usage("my-ad-app", OptionSet::App)));
}

}}  // namespace VunaSim
