#pragma once
// `vuna-sim --browser PORT`: the device served to the browser until stop is
// set (Ctrl-C): the web server, a session of the host app on the device
// (made again on a profile change), and the front-end between them.

#include <csignal>
#include <string>

#include "EventLog.h"
#include "HostApp.h"
#include "SimOptions.h"

namespace VunaSim {

class BrowserRun {
public:
    // options.webDir must be set; serverUrl is the ad server the page shows.
    // The exit status: 0 after stop, 1 when the server cannot listen or the
    // app cannot start.
    static int Run(const SimOptions& options, HostAppFactory makeHost, const std::string& serverUrl,
                   EventLog& events, const volatile std::sig_atomic_t& stop);

    BrowserRun() = delete;
};

}  // namespace VunaSim
