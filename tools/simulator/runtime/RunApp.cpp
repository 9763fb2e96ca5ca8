/*
 * Runs an app on the simulated device: a DeviceProgram gets its name from argv[0] (or "app"), the
 * App options, the ad server, the web directory and a maker for the app's AppHost.
 */
#include "vuna-sim/RunApp.h"

#include "AppFiles.h"
#include "AppHost.h"
#include "DeviceProgram.h"

namespace VunaSim {

int RunAppOnDevice(int argc, char** argv, const AppMaker& makeApp, const char* adServer, const char* webDir)
{
    DeviceProgram program;
    program.name = AppFiles::ProgramName(argc > 0 ? argv[0] : "app");
    program.options = OptionSet::App;
    program.adServer = adServer;
    program.webDir = webDir;
    const std::string name = program.name;
    program.makeHost = [makeApp, name](const SimOptions&, const std::string&, const std::string& resourceDir) {
        return std::unique_ptr<HostApp>(new AppHost(makeApp, name, resourceDir));
    };
    // Passes only the arguments after argv[0]; with argc 0 the list is empty.
    return program.Run(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
}

}  // namespace VunaSim
