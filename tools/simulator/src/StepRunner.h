#pragma once
// Carries out script steps (ScriptStep) on the device and its host app: each
// step is recorded as a "step" event as it starts, its input goes to the
// device, its form and host steps to the app, and the device settles
// afterwards so that the app's reactions are in the events before the next
// step.

#include <string>

#include "ScriptStep.h"

namespace VunaSim {

class DeviceDriver;
class HostApp;

class StepRunner {
public:
    // Both must outlive the runner.
    StepRunner(DeviceDriver& driver, HostApp& host);
    StepRunner(const StepRunner&) = delete;
    StepRunner& operator=(const StepRunner&) = delete;

    // False with a message when the step cannot be carried out (the app is
    // not running, the point is off the screen, nothing of that name ...).
    bool RunStep(const ScriptStep& step, std::string& error);

private:
    bool Tap(const ScriptStep& step, std::string& error);
    // drag and double.
    bool Gesture(const ScriptStep& step, std::string& error);
    bool PressKey(StepKey key, std::string& error);

    DeviceDriver& m_driver;
    HostApp& m_host;
};

}  // namespace VunaSim
