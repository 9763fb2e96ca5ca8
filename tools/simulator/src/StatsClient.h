#pragma once
// Fetches the ad server's /stats (the reports and requests it recorded) with
// a plain blocking request; used once, at the end of a run.

#include <map>
#include <string>

namespace VunaSim {

class StatsClient {
public:
    // serverUrl: "http://host:port" (a path after it is ignored). False with
    // a message when the server cannot be reached or does not answer 200.
    static bool Fetch(const std::string& serverUrl, std::string& body, std::string& error);
    // The reports a /stats body lists, counted by action type ("IMPRESSION").
    static std::map<std::string, int> CountReports(const std::string& body);

    StatsClient() = delete;
};

}  // namespace VunaSim
