#pragma once
// The LiveDevice the browser drives, on the simulator: one Simulator at a
// time, made again on the other screen when the profile changes. Rotations,
// form switches and keys go through the simulator's script steps, so that
// they show in the events as steps do.

#include <memory>
#include <string>

#include "EventLog.h"
#include "LiveDevice.h"
#include "SimOptions.h"

namespace VunaSim {

class Simulator;

class SimulatorDevice : public LiveDevice {
public:
    // events: the run's log (must outlive the device); its lines go to the listener.
    SimulatorDevice(const SimOptions& options, const std::string& serverUrl, EventLog& events);
    ~SimulatorDevice() override;
    SimulatorDevice(const SimulatorDevice&) = delete;
    SimulatorDevice& operator=(const SimulatorDevice&) = delete;

    // Starts the app on the options' screen; false with a message.
    bool Start(std::string& error);
    // Ends the app.
    void Finish();
    double GetElapsedSeconds() const;

    void SetListener(Listener* pListener) override;
    bool RunRealTime(int sliceMs, double speed) override;
    bool Touch(TouchPhase phase, int x, int y, std::string& error) override;
    bool PressKey(StepKey key, std::string& error) override;
    bool Rotate(std::string& error) override;
    bool SwitchForm(std::string& error) override;
    bool SetProfile(ScreenChoice profile, std::string& error) override;
    bool Locate(const std::string& name, LocatedArea& area, std::string& error) override;
    bool RunStepLine(const std::string& line, std::string& error) override;
    bool EncodeScreen(std::string& png) override;
    DeviceState GetState() const override;
    bool IsAppEnded() const override;

private:
    bool RunStep(ScriptStep step, std::string& error);

    SimOptions m_options;  // the screen follows the profile
    std::string m_serverUrl;
    EventLog& m_events;
    std::unique_ptr<Simulator> m_pSimulator;  // null while none runs
    Listener* m_pListener = nullptr;          // not owned
    int m_stepCount = 0;                      // the steps' "line" in the events
};

}  // namespace VunaSim
