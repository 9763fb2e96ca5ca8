#pragma once
// The command line of vuna-sim. Options take their value as the next
// argument or after "=" (--lat=39.95).

#include <string>
#include <vector>

namespace VunaSim {

enum class ScreenChoice { High, Low };
// Which options a program takes: vuna-sim takes the sample app's own
// (position, keyword, account, app id, country) besides the device's; an
// app's own program takes the device's only.
enum class OptionSet { Sample, App };
enum class ClockChoice { Real, Virtual };

struct SimOptions {
    std::string serverUrl;  // empty: start the reference ad server and use it
    double latitude = 39.9526;
    double longitude = -75.1652;
    std::string keyword = "lunch,bike,coffee";
    std::string clientName = "demo";
    std::string clientPassword = "demo-secret";
    std::string appId = "tavro-sample";
    std::string countryCode = "US";
    std::string imei = "356938035643809";
    ScreenChoice screen = ScreenChoice::High;
    ClockChoice clock = ClockChoice::Real;
    std::string scriptPath;    // empty: interactive
    std::string shotsDir;      // empty: the current folder
    std::string eventsPath;    // empty: no event log
    std::string statsPath;     // empty: the server's statistics are not fetched
    std::string adServerPath;  // empty: the server built next to the simulator
    int browserPort = -1;      // -1: no browser; 0: a free port
    std::string webDir;        // empty: the page's files built into the simulator
    bool help = false;

    // False with a message for an unknown option (or one of the sample
    // app's given to another app), a missing or malformed value, or a
    // position off the globe.
    static bool Parse(const std::vector<std::string>& args, SimOptions& options, std::string& error,
                      OptionSet set = OptionSet::Sample);
    // The help text of the program of that name.
    static std::string Usage(const std::string& program = "vuna-sim", OptionSet set = OptionSet::Sample);
};

}  // namespace VunaSim
