#pragma once
// A program that runs an app on the simulated device, from its command line
// to its exit status: vuna-sim (the sample app) and every app's own program
// (RunApp). It reads the options, starts the reference ad server unless
// --server names one, lets the device's network resolve ads.tavro.test to
// that server, checks the app's resource folder, and runs the front-end the
// options choose (script, browser page, or steps typed on standard input).

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "EventLog.h"
#include "HostApp.h"
#include "ScriptFrontEnd.h"
#include "SimOptions.h"

namespace VunaSim {

struct DeviceProgram {
    // The name the test ads' server has on the device.
    static constexpr const char* TEST_SERVER_NAME = "ads.tavro.test";

    std::string name;  // messages start with it; the usage names it
    OptionSet options = OptionSet::App;
    AppAbilities abilities;  // what a script may ask of the app beyond input
    std::string adServer;    // the reference ad server's program, as built or installed
    std::string webDir;      // the device page's files
    // The app of each session: the options, the ad server the device uses,
    // the app's resource folder.
    std::function<std::unique_ptr<HostApp>(const SimOptions& options, const std::string& serverUrl,
                                           const std::string& resourceDir)>
        makeHost;

    // The exit status: 0 when all went well, 1 when something failed, 2 for
    // a command line or a script that cannot be run.
    int Run(const std::vector<std::string>& args) const;

private:
    // Once the command line and the script are read: the server, the
    // device's name for it, the resource check, the front-end.
    int RunDevice(SimOptions& options, const ScriptFrontEnd& script) const;
    // A script or the console on one session.
    int RunSession(const SimOptions& options, const HostAppFactory& makeSessionHost, const std::string& serverUrl,
                   const ScriptFrontEnd& script, EventLog& events) const;
};

}  // namespace VunaSim
