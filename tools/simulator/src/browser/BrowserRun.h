#pragma once
// `vuna-sim --browser PORT`: the device served to the browser until stop is
// set (Ctrl-C): the web server, the app on the device, and the front-end
// between them.

#include <csignal>
#include <string>

#include "EventLog.h"
#include "SimOptions.h"

namespace VunaSim {

class BrowserRun {
public:
    // options.webDir must be set. The exit status: 0 after stop, 1 when the
    // server cannot listen or the app cannot start.
    static int Run(const SimOptions& options, const std::string& serverUrl, EventLog& events,
                   const volatile std::sig_atomic_t& stop);

    BrowserRun() = delete;
};

}  // namespace VunaSim
