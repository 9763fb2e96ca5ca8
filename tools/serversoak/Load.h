#pragma once

#include <atomic>
#include <chrono>
#include <string>
#include <vector>

namespace serversoak {

// One kind of hostile load: many connections on 127.0.0.1 driven by one poll loop, each
// reopened when the server closes it (at most a few hundred a second, so the load itself
// does not become a connection flood).
class Load {
public:
    enum class Kind {
        KeepAlive,    // one request, read, then idle; another every 20 s
        SlowHeaders,  // a request head never finished, a byte a second
        StatsFlood,   // a large answer asked for and never read
        RouteFlood,   // three long routes pipelined, again as soon as they are answered
    };

    struct Settings {
        Kind kind = Kind::KeepAlive;
        unsigned short port = 0;
        std::string host;
        std::string path;       // the request target of KeepAlive, SlowHeaders and StatsFlood
        std::string routeBody;  // the OpenLS request of RouteFlood
        int connections = 100;
    };

    static bool KindFromName(const std::string& name, Kind& kind);

    // Runs until stop is set.
    static void Run(const Settings& settings, const std::atomic<bool>& stop);
    // A DetermineRouteRequest of sixteen waypoints over about 2,000 km.
    static std::string LongRoute(const std::string& name, const std::string& password);
};

}  // namespace serversoak
