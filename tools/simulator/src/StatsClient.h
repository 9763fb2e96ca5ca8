#pragma once
// Fetches the ad server's /stats (the reports and requests it recorded):
// asynchronously on the caller's io_context (the device page, whose one
// thread must never wait for it), or blocking at the end of a run. Either
// way the whole exchange has one time limit and the body a size cap: a
// larger body is cut at the cap and said to be cut, as a server may list
// any number of reports.

#include <boost/asio/io_context.hpp>
#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <string>

namespace VunaSim {

struct StatsLimits {
    std::size_t maxBytes = 1024 * 1024;
    // Connecting, asking and reading the whole answer, in all.
    std::chrono::milliseconds timeout{3000};
};

struct StatsResult {
    bool ok = false;
    std::string body;   // at most the cap
    bool cut = false;   // the server had more than the cap
    std::string error;  // when not ok
};

class StatsClient {
public:
    typedef std::function<void(const StatsResult&)> Done;

    // serverUrl: "http://host:port" (a path after it is ignored). done is
    // called once, from a handler run by io (never from inside this call),
    // unless io is destroyed first.
    static void FetchAsync(boost::asio::io_context& io, const std::string& serverUrl, const StatsLimits& limits,
                           Done done);
    // The same, waiting for the answer. False with a message when the
    // server cannot be reached or does not answer 200.
    static StatsResult Fetch(const std::string& serverUrl, const StatsLimits& limits);
    // The reports a /stats body lists, counted by action type ("IMPRESSION").
    static std::map<std::string, int> CountReports(const std::string& body);

    StatsClient() = delete;
};

}  // namespace VunaSim
