#pragma once
// The LiveDevice the browser drives, on the simulator: one session
// (Simulator: host app, device driver, step runner) at a time, made again
// with the other screen when the profile changes. Rotations, form switches,
// keys and typed steps go through the step runner, so that they show in the
// events as script steps do; touches go to the device directly. Hand-offs
// are read from the events ("app-control").

#include <cstdint>
#include <memory>
#include <string>

#include "AdInspector.h"
#include "EventLog.h"
#include "HostApp.h"
#include "LiveDevice.h"
#include "SimOptions.h"

namespace VunaSim {

class Simulator;

class SimulatorDevice : public LiveDevice {
public:
    // makeHost: the app of each session. events: the run's log (must outlive
    // the device); its lines go to the listener.
    SimulatorDevice(const SimOptions& options, HostAppFactory makeHost, EventLog& events);
    ~SimulatorDevice() override;
    SimulatorDevice(const SimulatorDevice&) = delete;
    SimulatorDevice& operator=(const SimulatorDevice&) = delete;

    // Starts a session on the options' screen; false with a message.
    bool Start(std::string& error);
    // Ends the session.
    void Finish();
    // The device's time in every session so far, the ended ones (the app
    // before a profile change) and the one running.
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
    AdInspector* GetInspector() override { return &m_inspector; }

private:
    void OnEventLine(const std::string& line);
    bool RunStep(ScriptStep step, std::string& error);

    SimOptions m_options;  // the screen follows the profile
    HostAppFactory m_makeHost;
    EventLog& m_events;
    std::unique_ptr<Simulator> m_pSession;  // null while none runs
    Listener* m_pListener = nullptr;        // not owned
    int m_stepCount = 0;                    // the steps' "line" in the events
    std::int64_t m_endedSessionsMs = 0;     // the device's time in the sessions that ended
    AdInspector m_inspector;                // fed by every session's observer
};

}  // namespace VunaSim
