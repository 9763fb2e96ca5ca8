#include "BrowserRun.h"

#include <fstream>
#include <iostream>

#include "BrowserFrontEnd.h"
#include "DeviceWebServer.h"
#include "ProgramName.h"
#include "SimulatorDevice.h"
#include "StatsClient.h"

namespace VunaSim {

int BrowserRun::Run(const SimOptions& options, HostAppFactory makeHost, const std::string& serverUrl,
                    EventLog& events, const volatile std::sig_atomic_t& stop)
{
    std::string error;
    if (!std::ifstream(options.webDir + "/index.html")) {
        std::cerr << GetProgramName() << ": warning: there is no page at " << options.webDir
                  << "/index.html; the browser will get 500 for it\n";
    }
    DeviceWebServer server(options.webDir);
    if (!server.Listen(static_cast<std::uint16_t>(options.browserPort), error)) {
        std::cerr << GetProgramName() << ": " << error << "\n";
        return 1;
    }
    SimulatorDevice device(options, std::move(makeHost), events);
    BrowserFrontEnd::Settings settings;
    settings.serverUrl = serverUrl;
    // On the page server's io_context: the fetch's handlers run between the
    // device's slices like a page's, and the loop never waits for them.
    boost::asio::io_context& io = server.GetContext();
    settings.fetchStats = [&io, serverUrl](StatsClient::Done done) {
        StatsClient::FetchAsync(io, serverUrl, StatsLimits(), std::move(done));
    };
    {
        // Listening before the app starts, so that a page gets the first events too.
        BrowserFrontEnd frontEnd(device, server.GetChannel(), settings);
        if (!device.Start(error)) {
            std::cerr << GetProgramName() << ": " << error << "\n";
            return 1;
        }
        std::cout << GetProgramName() << ": the app is running against the ad server at " << serverUrl << "; Ctrl-C ends.\n";
        // Flushed, and last: whoever started us waits for this line to open the page.
        std::cout << GetProgramName() << ": the device is at " << server.GetUrl() << std::endl;
        frontEnd.Run(server, stop);
    }
    const double seconds = device.GetElapsedSeconds();
    device.Finish();
    std::cout << GetProgramName() << ": " << seconds << " s of device time\n" << events.Summary() << std::flush;
    return 0;
}

}  // namespace VunaSim
