// vuna-sim: runs the sample app on the simulated Vuna device, against the
// ad server given with --server or against a reference ad server it starts.
#include <string>
#include <vector>

#include "DeviceProgram.h"
#include "SampleHost.h"

int main(int argc, char** argv)
{
    using namespace VunaSim;
    DeviceProgram program;
    program.name = "vuna-sim";
    program.options = OptionSet::Sample;
    program.abilities.switchesForms = true;
    program.abilities.hostSteps = true;
    program.adServer = TAVRO_DEVICE_ADSERVER;
    program.webDir = TAVRO_DEVICE_WEB_DIR;
    program.makeHost = [](const SimOptions& options, const std::string& serverUrl, const std::string& resourceDir) {
        return std::unique_ptr<HostApp>(new SampleHost(options, serverUrl, resourceDir));
    };
    return program.Run(std::vector<std::string>(argv + 1, argv + argc));
}
