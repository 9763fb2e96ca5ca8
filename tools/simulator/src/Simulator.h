#pragma once
// One session of the simulated device: the host app, the device driver
// around it and the step runner, made together and ended together. A
// front-end that restarts the app (on the other screen profile, say) ends
// its session and makes a new one in the same process.

#include <memory>
#include <string>

#include "DeviceDriver.h"
#include "EventLog.h"
#include "HostApp.h"
#include "SimOptions.h"
#include "StepRunner.h"

namespace VunaSim {

class Simulator {
public:
    // events must outlive the session.
    Simulator(const SimOptions& options, std::unique_ptr<HostApp> host, EventLog& events);
    ~Simulator();  // Finish
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    // Sets up the device and starts the app (DeviceDriver::Start).
    bool Start(std::string& error);
    // Ends the app and stops watching the device.
    void Finish();

    const SimOptions& GetOptions() const { return m_options; }
    HostApp& GetHost() { return *m_pHost; }
    DeviceDriver& GetDriver() { return m_driver; }
    StepRunner& GetRunner() { return m_runner; }

private:
    SimOptions m_options;
    std::unique_ptr<HostApp> m_pHost;
    DeviceDriver m_driver;  // drives m_pHost, which outlives it
    StepRunner m_runner;
};

}  // namespace VunaSim
