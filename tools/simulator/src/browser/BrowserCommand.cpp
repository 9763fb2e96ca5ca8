/*
 * Parse resets the command, reads the JSON without exceptions and requires an object. It takes the
 * optional numeric "id" before anything else. ReadBody then picks the kind from "type" and calls
 * the reader for that kind, which checks each field's JSON type and range and fills in the
 * command. Every failure sets error and returns false. Because kind and id are set before the
 * fields are read, a refused message still carries them.
 */
#include "BrowserCommand.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace VunaSim {

namespace {

using Json = nlohmann::json;

// Applies to every text field; an empty text is refused as well.
const std::size_t MAX_TEXT_BYTES = 1024;

// The reader keeps each value's JSON type: "5" is a string, not a number.
bool ReadText(const Json& message, const char* key, std::string& value, std::string& error)
{
    const auto found = message.find(key);
    if (found == message.end() || !found->is_string()) {
        error = std::string("\"") + key + "\" must be a string";
        return false;
    }
    value = found->get<std::string>();
    if (value.empty() || value.size() > MAX_TEXT_BYTES) {
        error = std::string("\"") + key + "\" must hold 1 to " + std::to_string(MAX_TEXT_BYTES) + " bytes";
        return false;
    }
    return true;
}

bool ReadNumber(const Json& message, const char* key, double& value, std::string& error)
{
    const auto found = message.find(key);
    // is_number accepts both integer and floating JSON numbers; a string such as "5" is refused.
    if (found == message.end() || !found->is_number() || !std::isfinite(found->get<double>())) {
        error = std::string("\"") + key + "\" must be a number";
        return false;
    }
    value = found->get<double>();
    return true;
}

// Screen pixels: whole numbers in a sane range (the page rounds).
bool ReadPixel(const Json& message, const char* key, int& value, std::string& error)
{
    double number = 0;
    if (!ReadNumber(message, key, number, error)) {
        return false;
    }
    // The range check comes before lround, so the conversion to int cannot overflow.
    if (number < -100000 || number > 100000) {
        error = std::string("\"") + key + "\" is out of range";
        return false;
    }
    // Halves round away from zero: 12.5 becomes 13 and -12.5 becomes -13.
    value = static_cast<int>(std::lround(number));
    return true;
}

bool ReadTouch(const Json& message, BrowserCommand& command, std::string& error)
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
        // Matching is exact and case-sensitive: "Pressed" is unknown.
        if (status == entry.name) {
            command.phase = entry.phase;
            known = true;
        }
    }
    if (!known) {
        error = "unknown touch status \"" + status + "\"";
        return false;
    }
    // x is read first; when x fails, y is not read and the error names x.
    return ReadPixel(message, "x", command.x, error) && ReadPixel(message, "y", command.y, error);
}

bool ReadKey(const Json& message, BrowserCommand& command, std::string& error)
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

bool ReadProfile(const Json& message, BrowserCommand& command, std::string& error)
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

bool ReadSpeed(const Json& message, BrowserCommand& command, std::string& error)
{
    if (!ReadNumber(message, "factor", command.speed, error)) {
        return false;
    }
    // Zero is allowed. The message spells out 60, so it must change together with MAX_SPEED.
    if (command.speed < 0 || command.speed > BrowserCommand::MAX_SPEED) {
        error = "\"factor\" must be from 0 to 60";
        return false;
    }
    return true;
}

bool ReadBody(const Json& message, BrowserCommand& command, std::string& error)
{
    std::string type;
    if (!ReadText(message, "type", type, error)) {
        return false;
    }
    if (type == "touch") {
        // The kind is set before the fields are read, so it stays set even when they are refused.
        command.kind = CommandKind::Touch;
        return ReadTouch(message, command, error);
    }
    if (type == "key") {
        command.kind = CommandKind::Key;
        return ReadKey(message, command, error);
    }
    // Rotate and form take no fields; any other keys in the message are ignored.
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
    // Clears whatever an earlier message left in a reused command.
    command = BrowserCommand();
    // No exceptions: a text that is no JSON comes back discarded.
    const Json message = Json::parse(json, nullptr, false);
    if (message.is_discarded()) {
        error = "not JSON";
        return false;
    }
    if (!message.is_object()) {
        error = "not a JSON object";
        return false;
    }
    // Read before the body, so hasId and id survive any error found in the body.
    const auto id = message.find("id");
    if (id != message.end()) {
        // A number too large for a double would be written back as null.
        if (!id->is_number() || !std::isfinite(id->get<double>())) {
            error = "\"id\" must be a number";
            return false;
        }
        command.hasId = true;
        // dump writes the number back as JSON text, so 7 is kept as "7" and echoed in the page's
        // result.
        command.id = id->dump();
    }
    return ReadBody(message, command, error);
}

}  // namespace VunaSim
