#pragma once
// The JSON texts the simulator sends to its page over the WebSocket, one
// object per message, each with its "type".

#include <map>
#include <string>
#include <vector>

#include "BrowserCommand.h"
#include "LiveDevice.h"

namespace VunaSim {

class PageMessages {
public:
    // The device's state, with the labels of the keys below the screen
    // ("keys": {"softkey0", "softkey1", "option"}, "" for a key that does nothing).
    static std::string Device(const DeviceState& state, double speed, const std::string& serverUrl);
    // line: one events-log line (a JSON object), carried as it is.
    static std::string Event(const std::string& line);
    // cut: the server's list was longer than the fetch's cap; these are the
    // reports of its start.
    static std::string Stats(const std::map<std::string, int>& reports, bool cut);
    static std::string Handoff(const std::string& app, const std::vector<std::string>& arguments);
    static std::string Located(const BrowserCommand& command, const LocatedArea& area);
    static std::string NotLocated(const BrowserCommand& command, const std::string& error);
    // The answer to a message with an id; error empty means ok.
    static std::string Result(const std::string& id, const std::string& error);
    static std::string Ended();

    PageMessages() = delete;
};

}  // namespace VunaSim
