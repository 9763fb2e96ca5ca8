#pragma once
// The simulated device as the browser front-end drives it: a person's
// input, the controls beside the screen (turn, profile, speed), and what the
// screen shows. The front-end calls everything on the device's event
// thread; the device tells its listener what happened from inside those
// calls, on that thread.

#include <cstdint>
#include <string>
#include <vector>

#include "AdInspector.h"
#include "BrowserCommand.h"
#include "ScriptStep.h"
#include "SimOptions.h"

namespace VunaSim {

// What the page shows beside the screen.
struct DeviceState {
    ScreenChoice profile = ScreenChoice::High;
    int width = 0;  // the screen as it is turned now, in pixels
    int height = 0;
    bool landscape = false;
    bool secondForm = false;
    bool switchesForms = true;  // false: the app has no main and second form to switch between
    // The keys below the screen as the screen labels them now ("Exit",
    // "Back", "Menu"); "" where the key does nothing on this screen.
    std::string softkey0Label;
    std::string softkey1Label;
    std::string optionLabel;
};

// Where something named on the screen is, in screen pixels.
struct LocatedArea {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

class LiveDevice {
public:
    class Listener {
    public:
        virtual ~Listener() = default;
        // One line of the events log, as written (a JSON object).
        virtual void OnEventLine(const std::string& line) = 0;
        // The app handed off to another application ("Browser", "Call", or its id).
        virtual void OnHandoff(const std::string& app, const std::vector<std::string>& arguments) = 0;
    };

    virtual ~LiveDevice() = default;

    // Not owned; null stops the telling.
    virtual void SetListener(Listener* pListener) = 0;

    // Runs the device for about sliceMs of real time, with its clock going
    // speed times as fast (0: stands still; network I/O always runs in real
    // time). True when anything ran.
    virtual bool RunRealTime(int sliceMs, double speed) = 0;

    // Input; each is false with a message when it cannot be given.
    virtual bool Touch(TouchPhase phase, int x, int y, std::string& error) = 0;
    virtual bool PressKey(StepKey key, std::string& error) = 0;
    // Turns the device to the other orientation.
    virtual bool Rotate(std::string& error) = 0;
    // The app switches to its other form.
    virtual bool SwitchForm(std::string& error) = 0;
    // Ends the app and starts it again on that screen.
    virtual bool SetProfile(ScreenChoice profile, std::string& error) = 0;
    // What a person would take the name for (as `tap NAME` finds it), untouched.
    virtual bool Locate(const std::string& name, LocatedArea& area, std::string& error) = 0;
    // One script step line, as typed on standard input.
    virtual bool RunStepLine(const std::string& line, std::string& error) = 0;

    // The screen as a PNG; false when there is none.
    virtual bool EncodeScreen(std::string& png) = 0;
    virtual DeviceState GetState() const = 0;
    // The person chose Exit in the app.
    virtual bool IsAppEnded() const = 0;
    // What the ad inspector gathered over every session so far; null when
    // the device keeps none.
    virtual AdInspector* GetInspector() = 0;
};

}  // namespace VunaSim
