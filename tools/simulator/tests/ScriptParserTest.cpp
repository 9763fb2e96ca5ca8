/*
 * Checks ScriptParser a line at a time through ParseLine and a whole script through Parse. Each
 * accepted line is checked for its StepKind plus a predicate on the fields that kind fills. Each
 * refused line must fail with a message holding a given fragment. The whole-script tests check
 * that comments and blank lines are skipped while each step keeps its one-based source line, and
 * that parsing stops at the first bad line and names it.
 */
#include "ScriptParser.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace VunaSim { namespace {

// Wait takes seconds in decimal, with digits on either side of the point optional and an exponent
// allowed, and stores whole milliseconds. For example, 0.25 gives 250, and 1.5E+1 is 15 seconds,
// so 15000. Tabs and extra spaces around the words are accepted.
TEST(ScriptParserTest, EachStepIsReadFromItsLine)
{
    // check receives the parsed step and tests only the fields its kind fills, so one table covers
    // kinds with different fields.
    struct Case {
        const char* line;
        StepKind kind;
        std::function<bool(const ScriptStep&)> check;
    };
    // Tap is told apart by shape. The word banner is its own kind, exactly two numbers make a
    // point, and anything else, even one number or three, is a name kept whole with its spaces. A
    // checkin keyword may be left out, and a persist keyword keeps everything after the longitude,
    // comma and space included.
    const Case cases[] = {
        {"wait 30", StepKind::Wait, [](const ScriptStep& s) { return s.waitMs == 30000; }},
        {"wait 0.25", StepKind::Wait, [](const ScriptStep& s) { return s.waitMs == 250; }},
        {"wait .5", StepKind::Wait, [](const ScriptStep& s) { return s.waitMs == 500; }},
        {"wait 2.", StepKind::Wait, [](const ScriptStep& s) { return s.waitMs == 2000; }},
        {"wait 1.5E+1", StepKind::Wait, [](const ScriptStep& s) { return s.waitMs == 15000; }},
        {"wait\t3", StepKind::Wait, [](const ScriptStep& s) { return s.waitMs == 3000; }},
        {"  wait\t3600  ", StepKind::Wait, [](const ScriptStep& s) { return s.waitMs == 3600000; }},
        {"tap banner", StepKind::TapBanner, [](const ScriptStep&) { return true; }},
        {"tap 240 700", StepKind::TapPoint, [](const ScriptStep& s) { return s.x == 240 && s.y == 700; }},
        {"tap BannerButtonControl", StepKind::TapName,
         [](const ScriptStep& s) { return s.name == "BannerButtonControl"; }},
        {"tap Show coupon", StepKind::TapName, [](const ScriptStep& s) { return s.name == "Show coupon"; }},
        {"tap 12", StepKind::TapName, [](const ScriptStep& s) { return s.name == "12"; }},
        {"tap 1 2 3", StepKind::TapName, [](const ScriptStep& s) { return s.name == "1 2 3"; }},
        {"drag 200 400 260 440", StepKind::Drag,
         [](const ScriptStep& s) { return s.x == 200 && s.y == 400 && s.x2 == 260 && s.y2 == 440; }},
        {"double 240 300", StepKind::DoublePress, [](const ScriptStep& s) { return s.x == 240 && s.y == 300; }},
        {"gps 39.96 -75.17", StepKind::Gps,
         [](const ScriptStep& s) { return s.latitude == 39.96 && s.longitude == -75.17; }},
        {"key softkey0", StepKind::Key, [](const ScriptStep& s) { return s.key == StepKey::Softkey0; }},
        {"key softkey1", StepKind::Key, [](const ScriptStep& s) { return s.key == StepKey::Softkey1; }},
        {"key option", StepKind::Key, [](const ScriptStep& s) { return s.key == StepKey::Option; }},
        {"rotate landscape", StepKind::Rotate, [](const ScriptStep& s) { return s.landscape; }},
        {"rotate portrait", StepKind::Rotate, [](const ScriptStep& s) { return !s.landscape; }},
        {"form second", StepKind::Form, [](const ScriptStep& s) { return s.secondForm; }},
        {"form main", StepKind::Form, [](const ScriptStep& s) { return !s.secondForm; }},
        {"host checkin 39.95 -75.17 coffee", StepKind::HostCheckin,
         [](const ScriptStep& s) { return s.latitude == 39.95 && s.longitude == -75.17 && s.keyword == "coffee"; }},
        {"host checkin 0 0", StepKind::HostCheckin,
         [](const ScriptStep& s) { return s.latitude == 0 && s.longitude == 0 && s.keyword.empty(); }},
        {"host persist 37.57 126.98 books, gift", StepKind::HostPersist,
         [](const ScriptStep& s) { return s.latitude == 37.57 && s.keyword == "books, gift"; }},
        {"host persist-timer 5000", StepKind::HostPersistTimer,
         [](const ScriptStep& s) { return s.milliseconds == 5000; }},
        {"host persist-timer 0", StepKind::HostPersistTimer, [](const ScriptStep& s) { return s.milliseconds == 0; }},
        {"host stop-persist", StepKind::HostStopPersist, [](const ScriptStep&) { return true; }},
        {"host release", StepKind::HostRelease, [](const ScriptStep&) { return true; }},
        {"shot main-text_high.1", StepKind::Shot,
         [](const ScriptStep& s) { return s.name == "main-text_high.1" && s.caption.empty(); }},
        {"shot 06b-landing  The landing page, with the store's details ", StepKind::Shot,
         [](const ScriptStep& s) {
             // The caption is what follows the name after any run of spaces, with its trailing
             // space dropped.
             return s.name == "06b-landing" && s.caption == "The landing page, with the store's details";
         }},
    };
    for (const Case& c : cases) {
        ScriptStep step;
        std::string error;
        // A parse failure ends the test at once and prints the line with its error.
        ASSERT_TRUE(ScriptParser::ParseLine(c.line, step, error)) << c.line << ": " << error;
        EXPECT_EQ(c.kind, step.kind) << c.line;
        EXPECT_TRUE(c.check(step)) << c.line;
    }
}

TEST(ScriptParserTest, LinesThatAreNoStepAreRefusedWithTheReason)
{
    struct Case {
        const char* line;
        const char* errorPart;
    };
    // Step words are case-sensitive, so Wait is unknown. Numbers must be plain decimal and in
    // range: hex, hex floats, inf, nan, a bare exponent and a lone point are all refused, and so
    // are a 1e12-second wait, latitudes of 91 or 95, and a persist timer too large for it. Any
    // control character is refused wherever it sits, even inside a tap name or a caption. Shot
    // names with .. or a leading dot are refused as well.
    const Case cases[] = {
        {"jump 3", "unknown step \"jump\""},
        {"Wait 3", "unknown step \"Wait\""},
        {"wait", "wait needs a number of seconds"},
        {"wait -1", "wait needs a number of seconds"},
        {"wait soon", "wait needs a number of seconds"},
        {"wait 1e12", "wait needs a number of seconds"},
        {"tap", "tap needs banner"},
        {"tap -5 10", "tap point cannot be negative"},
        {"key softkey2", "key takes softkey0, softkey1 or option"},
        {"drag 1 2 3", "drag needs X1 Y1 X2 Y2"},
        {"drag 1 2 3 -4", "drag needs X1 Y1 X2 Y2"},
        {"drag 1 2 3 4 5", "drag takes nothing more"},
        {"double", "double needs X Y"},
        {"double here", "double needs X Y"},
        {"gps 91 0", "expected a latitude"},
        {"gps 39 -75 coffee", "gps takes a latitude and a longitude only"},
        {"key", "key takes"},
        {"rotate upside-down", "rotate takes portrait or landscape"},
        {"form third", "form takes main or second"},
        {"host", "host takes checkin"},
        {"host dance", "host takes checkin"},
        {"host checkin", "expected a latitude"},
        {"host checkin 95 10 x", "expected a latitude"},
        {"host checkin 10", "expected a longitude"},
        {"host persist 10 east coffee", "expected a longitude"},
        {"host persist-timer", "needs milliseconds"},
        {"host persist-timer 1.5", "needs milliseconds"},
        {"host persist-timer 99999999999", "needs milliseconds"},
        {"host persist-timer -5", "needs milliseconds, 0 (stop) or more"},
        {"host persist-timer -1", "needs milliseconds, 0 (stop) or more"},
        {"host persist-timer 0x10", "needs milliseconds"},
        {"wait 0x10", "wait needs a number of seconds"},
        {"wait 0x1p3", "wait needs a number of seconds"},
        {"wait inf", "wait needs a number of seconds"},
        {"wait nan", "wait needs a number of seconds"},
        {"wait 1e", "wait needs a number of seconds"},
        {"wait .", "wait needs a number of seconds"},
        {"gps 0x1p5 10", "expected a latitude"},
        {"gps 10 -0X1.8p2", "expected a longitude"},
        {"shot a caption\nforged.png\tA forged line", "one line of text without control characters"},
        {"shot a caption\rover", "one line of text without control characters"},
        {"tap \x1b[2J", "one line of text without control characters"},
        {"shot a \x7f", "one line of text without control characters"},
        {"host stop-persist now", "takes nothing more"},
        {"host release all", "takes nothing more"},
        {"shot", "shot needs a file name"},
        {"shot ../outside", "shot needs a file name"},
        {"shot ../outside caption", "shot needs a file name"},
        {"shot .hidden", "shot needs a file name"},
    };
    for (const Case& c : cases) {
        ScriptStep step;
        std::string error;
        EXPECT_FALSE(ScriptParser::ParseLine(c.line, step, error)) << c.line;
        // Only a fragment is matched, not the whole message.
        EXPECT_NE(std::string::npos, error.find(c.errorPart)) << c.line << " gave: " << error;
    }
}

TEST(ScriptParserTest, AScriptKeepsItsLineNumbersAndSkipsCommentsAndBlankLines)
{
    const std::string script = "# warm up\n"
                               "\n"
                               "wait 5\n"
                               "   # indented comment\n"
                               "shot first\r\n"
                               "host checkin 1 2 coffee";
    std::vector<ScriptStep> steps;
    std::string error;
    ASSERT_TRUE(ScriptParser::Parse(script, steps, error)) << error;
    ASSERT_EQ(3u, steps.size());
    EXPECT_EQ(3, steps[0].line);
    EXPECT_EQ(5, steps[1].line);
    EXPECT_EQ("first", steps[1].name);
    EXPECT_EQ("shot first", steps[1].text);
    EXPECT_EQ(6, steps[2].line);
}

TEST(ScriptParserTest, TheFirstBadLineStopsTheScriptAndIsNamed)
{
    const std::string script = "wait 5\n# ok so far\nrotate sideways\nwait x\n";
    std::vector<ScriptStep> steps;
    std::string error;
    EXPECT_FALSE(ScriptParser::Parse(script, steps, error));
    EXPECT_EQ(0u, error.find("line 3: rotate takes portrait or landscape")) << error;
}

}}  // namespace VunaSim
