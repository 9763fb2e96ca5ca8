/*
 * Builds each message to the page as text. The Message helper writes the type and an optional id,
 * then splices in the members of a JsonLine object with its braces stripped. Device and Stats
 * append more members by hand after that. Event carries a log line without parsing it.
 */
#include "PageMessages.h"

#include <cstdio>

#include "JsonLine.h"

namespace VunaSim {

namespace {

// {"type":TYPE[,"id":ID],...fields}; the id is the page's own number, as it wrote it.
std::string Message(const char* type, const std::string* pId, const JsonLine& fields)
{
    std::string text = "{\"type\":" + JsonLine::Quote(type);
    // An id that is present but empty is left out, the same as no id; it is inserted without
    // quoting, so the page's own JSON value comes back unchanged.
    if (pId != nullptr && !pId->empty()) {
        text += ",\"id\":" + *pId;
    }
    const std::string members = fields.ToString();  // "{...}"
    // An empty JsonLine prints as "{}" (size 2), so neither members nor a stray comma are added;
    // {"a":1} contributes ,"a":1.
    if (members.size() > 2) {
        text += "," + members.substr(1, members.size() - 2);
    }
    return text + "}";
}

const std::string* IdOf(const BrowserCommand& command)
{
    return command.hasId ? &command.id : nullptr;
}

}  // namespace

std::string PageMessages::Device(const DeviceState& state, double speed, const std::string& serverUrl)
{
    JsonLine fields;
    fields.Add("profile", state.profile == ScreenChoice::High ? "high" : "low")
        .Add("width", state.width)
        .Add("height", state.height)
        .Add("orientation", state.landscape ? "landscape" : "portrait")
        .Add("form", !state.switchesForms ? "none"
                     : state.secondForm   ? "second"
                                          : "main")
        .Add("keys", JsonLine()
                         .Add("softkey0", state.softkey0Label)
                         .Add("softkey1", state.softkey1Label)
                         .Add("option", state.optionLabel));
    // The factor as the page gave it ("1", "0.5"), not with trailing zeros.
    char factor[32];
    // %g drops trailing zeros, so 0.5 prints as "0.5" and 2.0 as "2", with at most six significant
    // digits.
    std::snprintf(factor, sizeof factor, "%g", speed);
    const std::string text = Message("device", nullptr, fields);
    // The last character, the closing brace of the built object, is cut off so that speed and
    // server can follow the JsonLine members; speed goes in as a bare number.
    return text.substr(0, text.size() - 1) + ",\"speed\":" + factor + ",\"server\":" + JsonLine::Quote(serverUrl) + "}";
}

std::string PageMessages::Event(const std::string& line)
{
    // The line is neither parsed nor escaped, so whatever the log wrote becomes the "event" value.
    return "{\"type\":\"event\",\"event\":" + line + "}";
}

std::string PageMessages::Stats(const std::map<std::string, int>& reports, bool cut)
{
    // Reports {"a":2,"b":3} give total 5; the std::map keeps the reports in key order.
    int total = 0;
    JsonLine counts;
    for (const auto& entry : reports) {
        total += entry.second;
        counts.Add(entry.first, entry.second);
    }
    return "{\"type\":\"stats\",\"total\":" + std::to_string(total) + ",\"reports\":" + counts.ToString() +
           (cut ? ",\"cut\":true}" : "}");
}

std::string PageMessages::Handoff(const std::string& app, const std::vector<std::string>& arguments)
{
    return Message("handoff", nullptr, JsonLine().Add("app", app).Add("args", arguments));
}

std::string PageMessages::Located(const BrowserCommand& command, const LocatedArea& area)
{
    return Message("located", IdOf(command),
                   JsonLine()
                       .Add("name", command.text)
                       .Add("found", true)
                       .Add("x", area.x)
                       .Add("y", area.y)
                       .Add("width", area.width)
                       .Add("height", area.height));
}

std::string PageMessages::NotLocated(const BrowserCommand& command, const std::string& error)
{
    return Message("located", IdOf(command),
                   JsonLine().Add("name", command.text).Add("found", false).Add("error", error));
}

std::string PageMessages::Result(const std::string& id, const std::string& error)
{
    JsonLine fields;
    // Result("4", "") gives {"type":"result","id":4,"ok":true}; a non-empty error sets ok to false
    // and adds "error".
    fields.Add("ok", error.empty());
    if (!error.empty()) {
        fields.Add("error", error);
    }
    return Message("result", &id, fields);
}

std::string PageMessages::Ended()
{
    return "{\"type\":\"ended\"}";
}

}  // namespace VunaSim
