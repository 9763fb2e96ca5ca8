#pragma once

#include <atomic>
#include <string>
#include <vector>

namespace serversoak {

// The client that behaves: every 50 ms a fresh connection, one GET, the whole answer read.
// Its answer times (connect to last byte) are what a load must not spoil.
class BehavingClient {
public:
    struct Figures {
        int requests = 0;
        int failures = 0;  // no complete answer within 5 s, or not 200
        double p50Ms = 0;
        double p99Ms = 0;
        double maxMs = 0;
    };

    static Figures Run(unsigned short port, const std::string& host, const std::string& path,
                       const std::atomic<bool>& stop);
    static Figures Summarise(std::vector<double> times, int failures);
    // One GET on a fresh connection; true for a whole 200 answer within 5 s.
    static bool Ask(unsigned short port, const std::string& host, const std::string& path);
};

}  // namespace serversoak
