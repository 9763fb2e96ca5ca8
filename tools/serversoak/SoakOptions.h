#pragma once

#include <string>
#include <vector>

namespace serversoak {

// The command line of tavro-serversoak.
struct SoakOptions {
    unsigned short port = 0;
    std::string host;        // Host header; default 127.0.0.1:PORT
    std::string probePath = "/";  // what the behaving client asks for
    std::string statsPath;   // the large answer the stats flood asks for and never reads; empty: probePath
    std::string routeClient; // NAME:PASSWORD for route floods (OpenLS at /openls); empty: no route flood
    std::string prefillPath;  // asked for prefillCount times before the loads (reports, say)
    int prefillCount = 0;
    int pid = 0;             // the server's process, for its memory; 0: not sampled
    int seconds = 10;        // per load
    int connections = 100;   // held by each load
    std::vector<std::string> loads = {"keepalive", "slowheaders", "statsflood", "routeflood"};

    static bool Parse(const std::vector<std::string>& args, SoakOptions& options, std::string& error);
    static const char* Usage();
};

}  // namespace serversoak
