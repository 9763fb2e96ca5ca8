#pragma once

#include "SampleCatalog.h"

#include <string>
#include <vector>

namespace adserver {

// The command line of tavro-adserver. Options take their value as the next argument or
// after "=" (--listen=127.0.0.1:8080).
struct ServerOptions {
    std::string listenAddress = "127.0.0.1";
    unsigned short port = 0;  // 0 picks a free port
    std::string dbPath;       // empty: a fresh file in a temporary folder
    SampleSettings sample;    // used only when the database is new
    std::string campaignsPath;  // empty: the sample catalog's file
    int idleTimeoutSeconds = 15;
    int headerTimeoutSeconds = 10;
    std::vector<std::string> allowedHosts;  // --allow-host, repeatable
    bool openStats = false;
    bool quiet = false;
    bool help = false;

    // False with a message for an unknown option, a missing or malformed value, or a listen
    // address that is not loopback.
    static bool Parse(const std::vector<std::string>& args, ServerOptions& options, std::string& error);
    static const char* Usage();
};

}  // namespace adserver
