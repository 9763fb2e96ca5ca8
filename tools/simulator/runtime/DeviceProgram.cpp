/*
 * Runs a device program from its arguments to its exit status. Run parses the options, loads the
 * script and checks every step against the program's abilities, then sets up the terminal log
 * before calling RunDevice. RunDevice starts the reference ad server unless --server names one,
 * and routes the test server's name to the server in use. It then warns about a lacking resource
 * folder, opens the events log and runs either the browser front-end or a single session.
 * Afterwards it saves statistics and stops the server. The signal handler only sets g_stop, which
 * the front-ends are handed to watch.
 */
#include "DeviceProgram.h"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>

#include "AdServerProcess.h"
#include "AppFiles.h"
#include "BrowserRun.h"
#include "ConsoleFrontEnd.h"
#include "ConsoleLog.h"
#include "EventLog.h"
#include "ProgramName.h"
#include "ScriptFrontEnd.h"
#include "Simulator.h"
#include "StatsClient.h"
#include "TerminalText.h"
#include "TextParse.h"
#include "vuna/base/Log.h"
#include "vuna/device/DeviceLog.h"
#include "vuna/device/Network.h"

#include <string_view>

namespace VunaSim {

// The server the device starts answers to the name the device's network gives it.
static_assert(std::string_view(DeviceProgram::TEST_SERVER_NAME) == adserver::AdServerProcess::DEVICE_SERVER_NAME);

namespace {

// Written only by the signal handler. volatile sig_atomic_t is the type a handler may write.
volatile std::sig_atomic_t g_stop = 0;

void OnSignal(int)
{
    g_stop = 1;
}

const int SERVER_START_TIMEOUT_MS = 15000;

// Fetches the server's statistics into path, and says how many reports it recorded.
void SaveStats(const std::string& serverUrl, const std::string& path)
{
    // The file is for reading later, so it may be larger than what the page
    // reads; a bound still, as the server may list any number of reports.
    StatsLimits limits;
    // 64 MiB; the message below prints limits.maxBytes >> 20, which is 64.
    limits.maxBytes = 64 * 1024 * 1024;
    limits.timeout = std::chrono::seconds(10);
    const StatsResult stats = StatsClient::Fetch(serverUrl, limits);
    if (!stats.ok) {
        std::cerr << GetProgramName() << ": " << EscapeControls(stats.error) << "\n";
        return;
    }
    // A cut body is still written, together with this warning.
    if (stats.cut) {
        std::cerr << GetProgramName() << ": the server's statistics are longer than " << (limits.maxBytes >> 20)
                  << " MiB; " << path << " holds their start only\n";
    }
    const std::string& body = stats.body;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << body;
    // The stream is checked after the write, so a failed open and a failed write both end here,
    // and no counts are printed.
    if (!file) {
        std::cerr << GetProgramName() << ": cannot write " << path << "\n";
        return;
    }
    int total = 0;
    std::string byType;
    // Each pair is a report type and its count. For example, A 3 and B 1 print "recorded 4 reports
    // (A 3, B 1)".
    for (const auto& count : StatsClient::CountReports(body)) {
        total += count.second;
        byType += (byType.empty() ? "" : ", ") + count.first + " " + std::to_string(count.second);
    }
    std::cout << "  the server recorded " << total << " reports" << (byType.empty() ? "" : " (" + byType + ")")
              << "\n  server statistics saved to " << path << std::endl;
}

// The host and port of "http://HOST[:PORT][/...]"; false for anything else.
bool ParseHttpServer(const std::string& url, VunaDevice::HostRoute& route)
{
    const std::string scheme = "http://";
    if (url.compare(0, scheme.size(), scheme) != 0) {
        return false;
    }
    const std::string authority = url.substr(scheme.size(), url.find_first_of("/?#", scheme.size()) - scheme.size());
    const std::size_t colon = authority.rfind(':');
    // A colon separates a port only when no ']' follows it, so "[::1]" has no port while
    // "[::1]:9000" has port 9000.
    const bool hasPort = colon != std::string::npos && authority.find(']', colon) == std::string::npos;
    route.host = authority.substr(0, hasPort ? colon : std::string::npos);
    // Brackets are stripped, so "[::1]" becomes "::1". The size test leaves "[]" alone.
    if (route.host.size() > 2 && route.host.front() == '[' && route.host.back() == ']') {
        route.host = route.host.substr(1, route.host.size() - 2);
    }
    int port = 80;
    if (route.host.empty() || (hasPort && (!ParseInt(authority.substr(colon + 1), port) || port < 1 || port > 65535))) {
        return false;
    }
    route.port = static_cast<unsigned short>(port);
    return true;
}

}  // namespace

int DeviceProgram::Run(const std::vector<std::string>& args) const
{
    // Set first, so that every later message, including ConsoleLog's, uses the name.
    SetProgramName(name);
    SimOptions options;
    std::string error;
    // this->options is the program's OptionSet, which decides which device options are accepted.
    if (!SimOptions::Parse(args, options, error, this->options)) {
        std::cerr << name << ": " << error << "\n" << SimOptions::Usage(name, this->options);
        return 2;
    }
    if (options.help) {
        std::cout << SimOptions::Usage(name, this->options);
        return 0;
    }

    ScriptFrontEnd script;
    // The script is loaded and checked before anything starts, so a bad script ends with 2 and
    // starts no server.
    if (!options.scriptPath.empty() && !script.Load(options.scriptPath, error)) {
        std::cerr << name << ": " << error << "\n";
        return 2;
    }
    for (const ScriptStep& step : script.GetSteps()) {
        // The first step the abilities refuse stops the run, naming its line.
        if (!abilities.Allows(step, error)) {
            std::cerr << name << ": " << options.scriptPath << ": line " << step.line << ": " << step.text << ": "
                      << error << "\n";
            return 2;
        }
    }

    // The terminal shows problems only (unless VUNA_LOG_LEVEL says otherwise),
    // each once; the events file has every entry.
    // Who sets the level is a developer, and sees where each entry comes from.
    const bool levelChosen = std::getenv("VUNA_LOG_LEVEL") != nullptr;
    // Unless VUNA_LOG_LEVEL is set, the terminal shows Exception entries only.
    const Osp::Base::LogLevel consoleLevel =
        levelChosen ? Osp::Base::Log::GetThreshold() : Osp::Base::LogLevel::Exception;
    // The device's own threshold is set to None, so filtering is left to each observer: ConsoleLog
    // drops what lies below consoleLevel.
    VunaDevice::DeviceLog::SetThreshold(Osp::Base::LogLevel::None);
    // console lives until Run returns, so it sees every entry of the whole device run.
    ConsoleLog console(consoleLevel, std::cerr, levelChosen);

    const int status = RunDevice(options, script);
    if (console.GetRepeats() > 0) {
        std::cerr << name << ": " << console.GetRepeats()
                  << " log entries were not shown again, having been shown once (the events log has every entry)\n";
    }
    return status;
}

int DeviceProgram::RunDevice(SimOptions& options, const ScriptFrontEnd& script) const
{
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    // SIGPIPE is ignored, so writing to a closed connection returns an error instead of ending the
    // process.
    std::signal(SIGPIPE, SIG_IGN);

    std::string error;
    adserver::AdServerProcess server;
    std::string serverUrl = options.serverUrl;
    if (serverUrl.empty()) {
        // The server program is chosen in order: the command line's path, then tavro-adserver
        // beside the program, then this program's built-in one.
        if (!server.Start(AppFiles::AdServer(options.adServerPath, adServer), SERVER_START_TIMEOUT_MS, error)) {
            std::cerr << name << ": " << error << "\n";
            return 1;
        }
        serverUrl = server.GetUrl();
        // Flushed, so that it comes before anything the server writes.
        std::cout << name << ": started the reference ad server at " << serverUrl << std::endl;
    }
    // The device's network resolves the test server's name to the server in use.
    VunaDevice::HostRoute route;
    if (ParseHttpServer(serverUrl, route)) {
        VunaDevice::Network::Settings().hostRoutes[TEST_SERVER_NAME] = route;
    } else {
        std::cerr << name << ": " << serverUrl << " is not an http:// server address; http://" << TEST_SERVER_NAME
                  << " reaches no server on this device\n";
    }

    const std::string resourceDir = AppFiles::ResourceFolder();
    const std::string missing = AppFiles::DescribeMissing(resourceDir, AppFiles::MissingLibraryFiles(resourceDir));
    // Missing library files are reported, but the run goes on.
    if (!missing.empty()) {
        std::cerr << name << ": " << missing << "\n";
    }

    EventLog events;
    if (!options.eventsPath.empty() && !events.Open(options.eventsPath, error)) {
        std::cerr << name << ": " << error << "\n";
        return 1;
    }
    // serverUrl and resourceDir are captured by value, so every session the browser front-end
    // makes gets the same ones.
    HostAppFactory makeSessionHost = [this, serverUrl, resourceDir](const SimOptions& sessionOptions) {
        return makeHost(sessionOptions, serverUrl, resourceDir);
    };
    int status = 0;
    // A browser port of 0 or more chooses the browser front-end; the web folder is resolved only
    // then.
    if (options.browserPort >= 0) {
        options.webDir = AppFiles::WebFolder(options.webDir, webDir);
        status = BrowserRun::Run(options, makeSessionHost, serverUrl, events, g_stop);
    } else {
        status = RunSession(options, makeSessionHost, serverUrl, script, events);
    }
    // Statistics are fetched after the front-end ends and before the server is stopped.
    if (!options.statsPath.empty()) {
        SaveStats(serverUrl, options.statsPath);
    }
    server.Stop();
    return status;
}

int DeviceProgram::RunSession(const SimOptions& options, const HostAppFactory& makeSessionHost,
                              const std::string& serverUrl, const ScriptFrontEnd& script, EventLog& events) const
{
    // This session's single host app is made here.
    Simulator simulator(options, makeSessionHost(options), events);
    std::string error;
    if (!simulator.Start(error)) {
        std::cerr << name << ": " << error << "\n";
        return 1;
    }
    int status = 0;
    // Without a script, steps are read from standard input until its end or a signal.
    if (options.scriptPath.empty()) {
        std::cout << name << ": the app is running against the ad server at " << serverUrl
                  << ". Type script steps (e.g. `tap banner`, `shot home`"
                  << (options.clock == ClockChoice::Virtual ? "; the virtual clock moves with `wait` only" : "")
                  << "); the end of input (Ctrl-D) or Ctrl-C ends." << std::endl;
        ConsoleFrontEnd(simulator.GetDriver(), simulator.GetRunner()).Run(g_stop);
    } else {
        status = script.Run(simulator.GetDriver(), simulator.GetRunner(), g_stop);
    }
    // The elapsed time is read before Finish ends the app.
    const double seconds = static_cast<double>(simulator.GetDriver().GetElapsedMs()) / 1000.0;
    simulator.Finish();
    std::cout << name << ": " << seconds << " s "
              << (options.clock == ClockChoice::Virtual ? "of simulated time" : "of real time") << "\n"
              << events.Summary() << std::flush;
    return status;
}

}  // namespace VunaSim
