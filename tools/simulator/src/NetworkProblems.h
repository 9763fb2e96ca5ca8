#pragma once
// The ad server problems a developer must hear of at once, each said once
// per server: that it cannot be reached (with the reason), or that it
// refuses the app's configuration request or check-in (with the status and
// the server's message). The events log keeps every failure; this is the
// one line on the terminal.

#include <set>
#include <string>

#include "vuna/base/Result.h"

namespace VunaSim {

class NetworkProblems {
public:
    // kind: the request's kind (AdRequest); reason: in words (ReasonText, or
    // what the platform said beyond the result). The message to show, or ""
    // when this server's failure was told already.
    std::string OnFailure(const std::string& kind, const std::string& uri, const std::string& reason);
    // body: the start of the answer, for the server's own message.
    std::string OnAnswer(const std::string& kind, const std::string& uri, int status, const std::string& body);

    // "http://host:port" of an address, without path or query, in lower case.
    static std::string OriginOf(const std::string& uri);
    // What a failure result means, in words.
    static std::string ReasonText(result reason);

private:
    // The origin, with " (the device's name for HOST:PORT)" when the device routes it.
    static std::string Describe(const std::string& origin);

    std::set<std::string> m_told;  // "origin" for failures, "origin status" for refusals
};

}  // namespace VunaSim
