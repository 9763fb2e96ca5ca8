#include "BrowserCommand.h"

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>
#include <cmath>
#include <regex>
#include <sstream>

#include "TextParse.h"

namespace VunaSim {

namespace pt = boost::property_tree;

namespace {

const std::size_t MAX_TEXT_BYTES = 1024;

// The JSON reader keeps every value as text; numbers are checked here.
bool IsJsonNumber(const std::string& text)
{
    static const std::regex NUMBER("-?(0|[1-9][0-9]*)(\\.[0-9]+)?([eE][-+]?[0-9]+)?");
    return std::regex_match(text, NUMBER);
}

bool ReadText(const pt::ptree& message, const char* key, std::string& value, std::string& error)
{
    const boost::optional<const pt::ptree&> child = message.get_child_optional(key);
    if (!child || !child->empty()) {
        error = std::string("\"") + key + "\" must be a string";
        return false;
    }
    value = child->data();
    if (value.empty() || value.size() > MAX_TEXT_BYTES) {
        error = std::string("\"") + key + "\" must hold 1 to " + std::to_string(MAX_TEXT_BYTES) + " bytes";
        return false;
    }
    return true;
}

bool ReadNumber(const pt::ptree& message, const char* key, double& value, std::string& error)
{
    const boost::optional<const pt::ptree&> child = message.get_child_optional(key);
    if (!child || !child->empty() || !IsJsonNumber(child->data()) || !ParseDouble(child->data(), value) ||
        !std::isfinite(value)) {
        error = std::string("\"") + key + "\" must be a number";
        return false;
    }
    return true;
}

// Screen pixels: whole numbers in a sane range (the page rounds).
bool ReadPixel(const pt::ptree& message, const char* key, int& value, std::string& error)
{
    double number = 0;
    if (!ReadNumber(message, key, number, error)) {
        return false;
    }
    if (number < -100000 || number > 100000) {
        error = std::string("\"") + key + "\" is out of range";
        return false;
    }
    value = static_cast<int>(std::lround(number));
    return true;
}

bool ReadTouch(const pt::ptree& message, BrowserCommand& command, std::string& error)
{
    static const struct {
        const char* name;
        TouchPhase phase;
    } PHASES[] = {{"pressed", TouchPhase::Pressed},
                  {"moved", TouchPhase::Moved},
                  {"released", TouchPhase::Released},
                  {"long", TouchPhase::Long},
                  {"double", TouchPhase::Double}};
    std::string status;
    if (!ReadText(message, "status", status, error)) {
        return false;
    }
    bool known = false;
    for (const auto& entry : PHASES) {
        if (status == entry.name) {
            command.phase = entry.phase;
            known = true;
        }
    }
    if (!known) {
        error = "unknown touch status \"" + status + "\"";
        return false;
    }
    return ReadPixel(message, "x", command.x, error) && ReadPixel(message, "y", command.y, error);
}

bool ReadKey(const pt::ptree& message, BrowserCommand& command, std::string& error)
{
    std::string key;
    if (!ReadText(message, "key", key, error)) {
        return false;
    }
    if (key == "softkey0" || key == "softkey1" || key == "option") {
        command.key = key == "softkey0" ? StepKey::Softkey0 : key == "softkey1" ? StepKey::Softkey1 : StepKey::Option;
        return true;
    }
    error = "unknown key \"" + key + "\"";
    return false;
}

bool ReadProfile(const pt::ptree& message, BrowserCommand& command, std::string& error)
{
    std::string profile;
    if (!ReadText(message, "profile", profile, error)) {
        return false;
    }
    if (profile == "high" || profile == "low") {
        command.profile = profile == "high" ? ScreenChoice::High : ScreenChoice::Low;
        return true;
    }
    error = "unknown profile \"" + profile + "\"";
    return false;
}

bool ReadSpeed(const pt::ptree& message, BrowserCommand& command, std::string& error)
{
    if (!ReadNumber(message, "factor", command.speed, error)) {
        return false;
    }
    if (command.speed < 0 || command.speed > BrowserCommand::MAX_SPEED) {
        error = "\"factor\" must be from 0 to 60";
        return false;
    }
    return true;
}

bool ReadBody(const pt::ptree& message, BrowserCommand& command, std::string& error)
{
    std::string type;
    if (!ReadText(message, "type", type, error)) {
        return false;
    }
    if (type == "touch") {
        command.kind = CommandKind::Touch;
        return ReadTouch(message, command, error);
    }
    if (type == "key") {
        command.kind = CommandKind::Key;
        return ReadKey(message, command, error);
    }
    if (type == "rotate") {
        command.kind = CommandKind::Rotate;
        return true;
    }
    if (type == "profile") {
        command.kind = CommandKind::Profile;
        return ReadProfile(message, command, error);
    }
    if (type == "form") {
        command.kind = CommandKind::Form;
        return true;
    }
    if (type == "speed") {
        command.kind = CommandKind::Speed;
        return ReadSpeed(message, command, error);
    }
    if (type == "locate") {
        command.kind = CommandKind::Locate;
        return ReadText(message, "name", command.text, error);
    }
    if (type == "step") {
        command.kind = CommandKind::Step;
        return ReadText(message, "text", command.text, error);
    }
    error = "unknown message type \"" + type + "\"";
    return false;
}

}  // namespace

bool BrowserCommand::Parse(const std::string& json, BrowserCommand& command, std::string& error)
{
    command = BrowserCommand();
    pt::ptree message;
    try {
        std::istringstream in(json);
        pt::read_json(in, message);
    } catch (const pt::json_parser_error& failure) {
        error = "not JSON: " + failure.message();
        return false;
    } catch (const pt::ptree_error& failure) {
        error = std::string("not JSON: ") + failure.what();
        return false;
    }
    // A lone value reads as a tree with data; an array as one whose children have empty keys.
    if (!message.data().empty() || (!message.empty() && message.front().first.empty())) {
        error = "not a JSON object";
        return false;
    }
    const pt::ptree& read = message;
    const boost::optional<const pt::ptree&> id = read.get_child_optional("id");
    if (id) {
        if (!id->empty() || !IsJsonNumber(id->data())) {
            error = "\"id\" must be a number";
            return false;
        }
        command.hasId = true;
        command.id = id->data();
    }
    return ReadBody(read, command, error);
}

}  // namespace VunaSim
