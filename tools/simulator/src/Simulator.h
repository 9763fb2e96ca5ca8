#pragma once
// Runs the sample app on the simulated device and carries out script steps
// on it. In virtual time the clock stands still while handlers are ready or
// a network exchange is on the wire, and jumps to the next due timer when
// the device is idle; in real time the loop simply runs.

#include <chrono>
#include <csignal>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DeviceObserver.h"
#include "EventLog.h"
#include "HandoffScreen.h"
#include "ScriptStep.h"
#include "SimOptions.h"
#include "vuna/graphics/Geometry.h"

namespace TavroSample {
class SampleApp;
}

namespace VunaSim {

class Simulator {
public:
    // Beside the pictures, one line per picture taken: "NAME.png<TAB>caption".
    static constexpr const char* SHOTS_INDEX = "shots.tsv";

    // serverUrl: the ad server the app is given.
    Simulator(const SimOptions& options, const std::string& serverUrl, EventLog& events);
    ~Simulator();
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    // Sets up the device (settings, clock, resource folder), starts the app
    // and runs until the first answers are in. False with a message when the
    // app cannot start.
    bool Start(std::string& error);
    // One step; false with a message when it cannot be carried out.
    bool RunStep(const ScriptStep& step, std::string& error);
    // Real time until stop is set; steps typed on standard input are run.
    void RunInteractive(const volatile std::sig_atomic_t& stop);
    // The user chose Exit in the app.
    bool IsAppEnded() const;
    // Ends the app (it releases the library) and stops watching.
    void Finish();

    // Simulated milliseconds since Start.
    std::int64_t GetElapsedMs() const { return m_observer.Now(); }

    // For a live front-end (the browser). About sliceMs of real time with
    // the clock going speed times as fast (0 stands still; the first speed
    // other than real time moves the device to virtual time, paced from
    // then on). True when anything ran.
    bool RunRealTime(int sliceMs, double speed);
    // One step of a touch at a screen point.
    bool Touch(Osp::Ui::TouchStatus status, const Osp::Graphics::Point& point, std::string& error);
    // The app's frame; null before Start and after Finish.
    Osp::Ui::Controls::Frame* GetAppFrame() const;
    bool IsSecondFormShown() const;
    // Told of each hand-off with the title of the screen it brings ("Browser", "Call").
    typedef std::function<void(const std::string& title, const std::vector<std::string>& arguments)>
        HandoffListener;
    void SetHandoffListener(HandoffListener listener) { m_onHandoff = std::move(listener); }

private:
    // Runs every ready handler, and waits for exchanges on the wire unless
    // nothing has happened for too long (a stalled server: virtual time then
    // moves on and the exchanges' own time limits end them).
    void Settle();
    void Wait(std::int64_t ms);
    // True when a handler ran.
    bool RunOneRealSlice(int timeoutMs);

    bool Tap(const ScriptStep& step, std::string& error);
    // drag and double.
    bool Gesture(const ScriptStep& step, std::string& error);
    // False with a message when the point is off the screen.
    bool OnScreen(const Osp::Graphics::Point& point, std::string& error) const;
    // The application a hand-off started comes to the front.
    void ShowHandoff(const std::string& appControlId, const std::vector<std::string>& arguments);
    bool PressKey(StepKey key, std::string& error);
    bool Host(const ScriptStep& step, std::string& error);
    bool Shot(const std::string& name, const std::string& caption, std::string& error);

    const SimOptions& m_options;
    std::string m_serverUrl;
    DeviceObserver m_observer;
    std::unique_ptr<TavroSample::SampleApp> m_app;
    std::unique_ptr<HandoffScreen> m_pHandoff;  // the last one shown; off the screen once the user went back
    bool m_started = false;
    // When a handler last ran: the network's grace runs from here.
    std::chrono::steady_clock::time_point m_lastActivity = std::chrono::steady_clock::now();
    double m_pacedMs = 0;  // paced time not yet given to the clock (under a millisecond)
    std::chrono::steady_clock::time_point m_lastPaced = std::chrono::steady_clock::now();
    HandoffListener m_onHandoff;
};

}  // namespace VunaSim
