/*
 * Checks BrowserCommand::Parse, which turns one JSON message from the device page into a
 * BrowserCommand. A command holds a kind plus the fields that kind uses: touch phase and point,
 * key, profile, speed, text, and the id that the page's answer echoes. Good messages are checked
 * field by field through lambdas. Bad ones must fail with an error containing a given phrase and
 * must still carry any id that could be read, so the page can be answered. Each value's JSON type
 * counts strictly.
 */
#include "BrowserCommand.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace VunaSim { namespace {

TEST(BrowserCommandTest, ReadsEachKindOfMessage)
{
    struct Case {
        const char* json;
        // Receives the parsed command and returns true when its fields hold what the message said.
        std::function<bool(const BrowserCommand&)> check;
    };
    const Case cases[] = {
        {R"({"type":"touch","status":"pressed","x":10,"y":20})",
         [](const BrowserCommand& c) {
             // A message with no id member leaves hasId false.
             return c.kind == CommandKind::Touch && c.phase == TouchPhase::Pressed && c.x == 10 && c.y == 20 &&
                    !c.hasId;
         }},
        {R"({"type":"touch","status":"moved","x":10.6,"y":-0.2,"id":7})",
         [](const BrowserCommand& c) {
             // Fractional coordinates round to the nearest integer (10.6 gives 11, -0.2 gives 0),
             // and a numeric id is kept as its text, here "7".
             return c.phase == TouchPhase::Moved && c.x == 11 && c.y == 0 && c.hasId && c.id == "7";
         }},
        {R"({"type":"touch","status":"released","x":0,"y":0})",
         [](const BrowserCommand& c) { return c.phase == TouchPhase::Released; }},
        {R"({"type":"touch","status":"long","x":1,"y":2})",
         [](const BrowserCommand& c) { return c.phase == TouchPhase::Long; }},
        {R"({"type":"touch","status":"double","x":1,"y":2})",
         [](const BrowserCommand& c) { return c.phase == TouchPhase::Double; }},
        {R"({"type":"key","key":"softkey0"})",
         [](const BrowserCommand& c) { return c.kind == CommandKind::Key && c.key == StepKey::Softkey0; }},
        {R"({"type":"key","key":"softkey1"})", [](const BrowserCommand& c) { return c.key == StepKey::Softkey1; }},
        {R"({"type":"key","key":"option"})", [](const BrowserCommand& c) { return c.key == StepKey::Option; }},
        {R"({"type":"rotate","id":-3.5e2})",
         [](const BrowserCommand& c) { return c.kind == CommandKind::Rotate && c.id == "-350.0"; }},
        {R"({"type":"profile","profile":"low"})",
         [](const BrowserCommand& c) { return c.kind == CommandKind::Profile && c.profile == ScreenChoice::Low; }},
        {R"({"type":"profile","profile":"high"})",
         [](const BrowserCommand& c) { return c.profile == ScreenChoice::High; }},
        {R"({"type":"form"})", [](const BrowserCommand& c) { return c.kind == CommandKind::Form; }},
        {R"({"type":"speed","factor":0})",
         [](const BrowserCommand& c) { return c.kind == CommandKind::Speed && c.speed == 0; }},
        {R"({"type":"speed","factor":60})", [](const BrowserCommand& c) { return c.speed == 60; }},
        {R"({"type":"speed","factor":0.25})", [](const BrowserCommand& c) { return c.speed == 0.25; }},
        {R"({"type":"locate","name":"Map"})",
         [](const BrowserCommand& c) { return c.kind == CommandKind::Locate && c.text == "Map"; }},
        {R"({"type":"step","text":"tap Show \"Maneuvers\""})",
         [](const BrowserCommand& c) { return c.kind == CommandKind::Step && c.text == "tap Show \"Maneuvers\""; }},
        // Members the page may add later are no reason to refuse.
        {R"({"type":"rotate","sent":12345})", [](const BrowserCommand& c) { return c.kind == CommandKind::Rotate; }},
    };
    for (const Case& c : cases) {
        BrowserCommand command;
        std::string error;
        // ASSERT stops at the first message that fails to parse and prints its error.
        ASSERT_TRUE(BrowserCommand::Parse(c.json, command, error)) << c.json << ": " << error;
        EXPECT_TRUE(c.check(command)) << c.json;
    }
}

TEST(BrowserCommandTest, RefusesMalformedMessagesWithTheReasonAndKeepsTheirId)
{
    struct Case {
        const char* json;
        const char* errorPart;
        const char* id;  // "" when the message carries none the page could be answered with
    };
    // The id is read apart from the other members, so a bad type, an unknown type, a missing y or
    // an out-of-range speed still keep it. An id that is not a number is itself refused and leaves
    // none. Values that plain JSON cannot hold, such as 1e400, 0x10, Infinity and NaN, fail as
    // "not JSON" before any member is looked at.
    const Case cases[] = {
        {"", "not JSON", ""},
        {"{\"type\":", "not JSON", ""},
        {"tap banner", "not JSON", ""},
        {"[1,2]", "not a JSON object", ""},
        {"\"touch\"", "not a JSON object", ""},
        {"{}", "\"type\" must be a string", ""},
        {R"({"type":{"a":1},"id":1})", "\"type\" must be a string", "1"},
        {R"({"type":"fly","id":2})", "unknown message type \"fly\"", "2"},
        {R"({"type":"rotate","id":"two"})", "\"id\" must be a number", ""},
        {R"({"type":"rotate","id":[3]})", "\"id\" must be a number", ""},
        {R"({"type":"touch","status":"pressed","x":1,"id":4})", "\"y\" must be a number", "4"},
        {R"({"type":"touch","status":"pressed","x":"left","y":1,"id":5})", "\"x\" must be a number", "5"},
        {R"({"type":"touch","status":"pressed","x":1e9,"y":1})", "\"x\" is out of range", ""},
        {R"({"type":"touch","status":"swiped","x":1,"y":1})", "unknown touch status \"swiped\"", ""},
        {R"({"type":"touch","x":1,"y":1})", "\"status\" must be a string", ""},
        {R"({"type":"key","key":"home"})", "unknown key \"home\"", ""},
        {R"({"type":"profile","profile":"medium"})", "unknown profile \"medium\"", ""},
        {R"({"type":"speed","factor":-1,"id":6})", "\"factor\" must be from 0 to 60", "6"},
        {R"({"type":"speed","factor":61})", "\"factor\" must be from 0 to 60", ""},
        {R"({"type":"speed"})", "\"factor\" must be a number", ""},
        {R"({"type":"locate","name":""})", "\"name\" must hold 1 to", ""},
        {R"({"type":"step"})", "\"text\" must be a string", ""},
        // Each value's JSON type counts: a string that reads as a number is a string.
        {R"({"type":"touch","status":"pressed","x":"10","y":20,"id":8})", "\"x\" must be a number", "8"},
        {R"({"type":"touch","status":"pressed","x":10,"y":"2e1"})", "\"y\" must be a number", ""},
        {R"({"type":"speed","factor":"5"})", "\"factor\" must be a number", ""},
        {R"({"type":"speed","factor":true})", "\"factor\" must be a number", ""},
        {R"({"type":"speed","factor":null})", "\"factor\" must be a number", ""},
        {R"({"type":"rotate","id":"9"})", "\"id\" must be a number", ""},
        {R"({"type":"rotate","id":1e400})", "not JSON", ""},
        {R"({"type":"key","key":1})", "\"key\" must be a string", ""},
        {R"({"type":"locate","name":["Map"]})", "\"name\" must be a string", ""},
        // Hexadecimal, infinite, not-a-number and overflowing values are no JSON numbers.
        {R"({"type":"speed","factor":0x10})", "not JSON", ""},
        {R"({"type":"speed","factor":0x1p3})", "not JSON", ""},
        {R"({"type":"speed","factor":Infinity})", "not JSON", ""},
        {R"({"type":"speed","factor":NaN})", "not JSON", ""},
        {R"({"type":"touch","status":"pressed","x":1e400,"y":1})", "not JSON", ""},
    };
    for (const Case& c : cases) {
        BrowserCommand command;
        std::string error;
        EXPECT_FALSE(BrowserCommand::Parse(c.json, command, error)) << c.json;
        EXPECT_NE(std::string::npos, error.find(c.errorPart)) << c.json << " gave: " << error;
        // After a failure, command.id must still hold the id found, or "" when there was none.
        EXPECT_EQ(c.id, command.id) << c.json;
        // hasId is true exactly when an id was expected.
        EXPECT_EQ(*c.id != '\0', command.hasId) << c.json;
    }
}

TEST(BrowserCommandTest, RefusesAStepLineLongerThanAPageWouldType)
{
    BrowserCommand command;
    std::string error;
    // 2000 bytes is over the 1024-byte limit for a step's text, and the error states the allowed
    // range.
    const std::string json = R"({"type":"step","text":")" + std::string(2000, 'a') + R"("})";
    EXPECT_FALSE(BrowserCommand::Parse(json, command, error));
    EXPECT_NE(std::string::npos, error.find("\"text\" must hold 1 to 1024 bytes")) << error;
}

}}  // namespace VunaSim
