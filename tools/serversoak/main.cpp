// tavro-serversoak: hostile loads against a local server while a behaving client measures
// its answer times and the server's memory is sampled. For tavro-adserver and the device
// page (vuna-sim --browser PORT) alike; see scripts/server-soak.
#include "BehavingClient.h"
#include "Load.h"
#include "SoakOptions.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

using namespace serversoak;

namespace {

// Resident memory of the process in MB, from /proc/PID/status; 0 when unknown.
double ResidentMb(int pid)
{
    // A missing process gives an empty stream, so the loop does not run and the function returns
    // 0.
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        // rfind at position 0 tests for the prefix. The value is in kB: for "VmRSS:   20480 kB",
        // stod skips the spaces and stops at the unit, giving 20480, and 20480 / 1024 = 20.0 MB.
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stod(line.substr(6)) / 1024.0;
        }
    }
    return 0.0;
}

void Report(const std::string& name, const BehavingClient::Figures& f, double rssBefore, double rssPeak,
            double rssAfter)
{
    // Names are padded to 12 columns so that the quiet line and each load line up. The flush sends
    // each line out as soon as it is made.
    std::printf("%-12s behaving client: %4d requests, %d failed, p50 %6.2f ms, p99 %6.2f ms, max %7.2f ms; "
                "server RSS %.1f MB before, %.1f MB peak, %.1f MB after\n",
                name.c_str(), f.requests, f.failures, f.p50Ms, f.p99Ms, f.maxMs, rssBefore, rssPeak, rssAfter);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    // --help is checked before parsing, so it prints the usage even when other arguments are
    // invalid.
    if (std::find(args.begin(), args.end(), "--help") != args.end()) {
        std::cout << SoakOptions::Usage();
        return 0;
    }
    SoakOptions options;
    std::string error;
    if (!SoakOptions::Parse(args, options, error)) {
        // Exit status 2 means the command line could not be used; 1 is kept for a measurement that
        // failed.
        std::cerr << "tavro-serversoak: " << error << "\n" << SoakOptions::Usage();
        return 2;
    }
    int prefilled = 0;
    // Prefill requests go one at a time, before any load. Each answered request adds one.
    for (int i = 0; i < options.prefillCount; ++i) {
        prefilled += BehavingClient::Ask(options.port, options.host, options.prefillPath) ? 1 : 0;
    }
    if (options.prefillCount > 0) {
        std::printf("prefill: %d of %d requests answered 200\n", prefilled, options.prefillCount);
    }
    // "quiet" always runs first, with no load, as the baseline for the lines that follow.
    std::vector<std::string> names = {"quiet"};
    names.insert(names.end(), options.loads.begin(), options.loads.end());
    int worst = 0;
    for (const std::string& name : names) {
        Load::Settings settings;
        settings.port = options.port;
        settings.host = options.host;
        settings.connections = options.connections;
        const bool quiet = name == "quiet";
        // "quiet" keeps the default kind. An unknown name ends the whole run with 2, after the
        // earlier loads have already been reported.
        if (!quiet && !Load::KindFromName(name, settings.kind)) {
            std::cerr << "tavro-serversoak: unknown load " << name << "\n";
            return 2;
        }
        // Only the stats flood asks for statsPath; every other kind, and the behaving client, asks
        // for probePath.
        settings.path = settings.kind == Load::Kind::StatsFlood ? options.statsPath : options.probePath;
        if (settings.kind == Load::Kind::RouteFlood) {
            // A route flood with no --route-client is skipped without counting as a failure.
            if (options.routeClient.empty()) {
                std::printf("%-12s skipped (no --route-client)\n", name.c_str());
                continue;
            }
            // The split is at the first colon, so "shop:pa:ss" gives the name "shop" and the
            // password "pa:ss".
            const std::size_t colon = options.routeClient.find(':');
            settings.routeBody =
                Load::LongRoute(options.routeClient.substr(0, colon), options.routeClient.substr(colon + 1));
            // A route flood needs few connections to keep the planner busy.
            settings.connections = std::min(settings.connections, 8);
        }
        // Without --pid, every RSS figure is reported as 0.
        const double before = options.pid ? ResidentMb(options.pid) : 0.0;
        // stop is shared by the load and the behaving client. It and settings live in this
        // iteration, which is why both threads are joined before the iteration ends.
        std::atomic<bool> stop{false};
        std::thread load;
        if (!quiet) {
            load = std::thread([&settings, &stop] { Load::Run(settings, stop); });
            // The load takes hold before the measurements start.
            std::this_thread::sleep_for(std::chrono::seconds(1));
        }
        BehavingClient::Figures figures;
        // The client thread writes figures, which are read only after client.join().
        std::thread client(
            [&] { figures = BehavingClient::Run(options.port, options.host, options.probePath, stop); });
        double peak = before;
        // The loop makes seconds × 10 ticks of 100 ms, so 10 seconds gives 100 memory samples.
        // peak starts at the before value.
        for (int s = 0; s < options.seconds * 10; ++s) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (options.pid) {
                peak = std::max(peak, ResidentMb(options.pid));
            }
        }
        // Setting stop ends both threads. In the quiet run the load thread never started, so it is
        // not joinable and is not joined.
        stop = true;
        client.join();
        if (load.joinable()) {
            load.join();
        }
        // Time for the server to let go of what the load made it hold.
        std::this_thread::sleep_for(std::chrono::seconds(2));
        Report(name, figures, before, peak, options.pid ? ResidentMb(options.pid) : 0.0);
        // Any failed request, or any answer slower than 100 ms in any run, quiet included, makes
        // the exit status 1. The remaining loads still run.
        if (figures.failures > 0 || figures.maxMs > 100.0) {
            worst = 1;
        }
    }
    return worst;
}
