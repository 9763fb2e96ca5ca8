// vuna-sim: runs the sample app on the simulated Vuna device, against the
// ad server given with --server or against a reference ad server it starts.
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "AdServerProcess.h"
#include "BrowserRun.h"
#include "ConsoleFrontEnd.h"
#include "EventLog.h"
#include "SampleHost.h"
#include "ScriptFrontEnd.h"
#include "SimOptions.h"
#include "Simulator.h"
#include "StatsClient.h"
#include "vuna/base/Log.h"
#include "vuna/device/DeviceLog.h"

using namespace VunaSim;

namespace {

volatile std::sig_atomic_t g_stop = 0;

void OnSignal(int)
{
    g_stop = 1;
}

const int SERVER_START_TIMEOUT_MS = 15000;

// Fetches the server's statistics into path, and says how many reports it recorded.
void SaveStats(const std::string& serverUrl, const std::string& path)
{
    std::string body;
    std::string error;
    if (!StatsClient::Fetch(serverUrl, body, error)) {
        std::cerr << "vuna-sim: " << error << "\n";
        return;
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << body;
    if (!file) {
        std::cerr << "vuna-sim: cannot write " << path << "\n";
        return;
    }
    int total = 0;
    std::string byType;
    for (const auto& count : StatsClient::CountReports(body)) {
        total += count.second;
        byType += (byType.empty() ? "" : ", ") + count.first + " " + std::to_string(count.second);
    }
    std::cout << "  the server recorded " << total << " reports" << (byType.empty() ? "" : " (" + byType + ")")
              << "\n  server statistics saved to " << path << std::endl;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    SimOptions options;
    std::string error;
    if (!SimOptions::Parse(args, options, error)) {
        std::cerr << "vuna-sim: " << error << "\n" << SimOptions::Usage();
        return 2;
    }
    if (options.help) {
        std::cout << SimOptions::Usage();
        return 0;
    }

    ScriptFrontEnd script;
    if (!options.scriptPath.empty() && !script.Load(options.scriptPath, error)) {
        std::cerr << "vuna-sim: " << error << "\n";
        return 2;
    }

    // The console shows problems only; the events file has every entry.
    if (std::getenv("VUNA_LOG_LEVEL") == nullptr) {
        VunaDevice::DeviceLog::SetThreshold(Osp::Base::LogLevel::Exception);
    }

    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGPIPE, SIG_IGN);

    adserver::AdServerProcess server;
    std::string serverUrl = options.serverUrl;
    if (serverUrl.empty()) {
        const std::string program = options.adServerPath.empty() ? TAVRO_ADSERVER_PATH : options.adServerPath;
        if (!server.Start(program, SERVER_START_TIMEOUT_MS, error)) {
            std::cerr << "vuna-sim: " << error << "\n";
            return 1;
        }
        serverUrl = server.GetUrl();
        // Flushed, so that it comes before anything the server writes.
        std::cout << "vuna-sim: started the reference ad server at " << serverUrl << std::endl;
    }

    EventLog events;
    if (!options.eventsPath.empty() && !events.Open(options.eventsPath, error)) {
        std::cerr << "vuna-sim: " << error << "\n";
        return 1;
    }

    if (options.browserPort >= 0) {
        if (options.webDir.empty()) {
            options.webDir = TAVRO_SIM_WEB_DIR;
        }
        const int status = BrowserRun::Run(options, SampleHost::Factory(serverUrl), serverUrl, events, g_stop);
        if (!options.statsPath.empty()) {
            SaveStats(serverUrl, options.statsPath);
        }
        server.Stop();
        return status;
    }

    int status = 0;
    {
        // The sample app is the one host app there is.
        Simulator simulator(options, std::unique_ptr<HostApp>(new SampleHost(options, serverUrl)), events);
        if (!simulator.Start(error)) {
            std::cerr << "vuna-sim: " << error << "\n";
            return 1;
        }
        if (options.scriptPath.empty()) {
            std::cout << "vuna-sim: the sample app is running against " << serverUrl
                      << ". Type script steps (e.g. `tap banner`, `shot home`); Ctrl-C ends." << std::endl;
            ConsoleFrontEnd(simulator.GetDriver(), simulator.GetRunner()).Run(g_stop);
        } else {
            status = script.Run(simulator.GetDriver(), simulator.GetRunner(), g_stop);
        }
        const double seconds = static_cast<double>(simulator.GetDriver().GetElapsedMs()) / 1000.0;
        simulator.Finish();
        std::cout << "vuna-sim: " << seconds << " s "
                  << (options.clock == ClockChoice::Virtual ? "of simulated time" : "of real time") << "\n"
                  << events.Summary() << std::flush;
    }
    if (!options.statsPath.empty()) {
        SaveStats(serverUrl, options.statsPath);
    }
    server.Stop();
    return status;
}
