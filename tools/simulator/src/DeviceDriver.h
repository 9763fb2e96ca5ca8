#pragma once
// The simulated device around a host app: sets the device up (its settings,
// clock and the app's resources), starts and ends the app, runs the event
// loop, works the screen and keys as a person would, reads the screen, and
// brings the screen of an application a hand-off started (HandoffScreen) to
// the front. The observer turns all of it into events.
//
// In virtual time the clock stands still while handlers are ready or a
// network exchange is on the wire, and jumps to the next due timer when the
// device is idle (Wait); in real time the loop simply runs. A front-end that
// shows the device live paces the clock with RunRealTime instead.
//
// Everything runs on the event thread. The input calls deliver their events
// before they return; the caller then calls Observe and Settle (StepRunner
// does) so that the events and the app's reactions follow.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DeviceObserver.h"
#include "EventLog.h"
#include "HandoffScreen.h"
#include "SimOptions.h"
#include "vuna/base/Result.h"
#include "vuna/graphics/Geometry.h"
#include "vuna/ui/UiTypes.h"

namespace VunaSim {

class HostApp;

class DeviceDriver {
public:
    // Beside the pictures, one line per picture taken: "NAME.png<TAB>caption".
    static constexpr const char* SHOTS_INDEX = "shots.tsv";

    // The real clock the paced clock follows; tests give their own.
    typedef std::function<std::chrono::steady_clock::time_point()> RealTimeSource;

    // host: the app the device runs; it must outlive the driver.
    DeviceDriver(const SimOptions& options, HostApp& host, EventLog& events);
    ~DeviceDriver();  // Finish
    DeviceDriver(const DeviceDriver&) = delete;
    DeviceDriver& operator=(const DeviceDriver&) = delete;

    // Sets up the device (settings, clock, resource folder, shots folder),
    // starts the app and runs until the first answers are in. False with a
    // message when the app cannot start.
    bool Start(std::string& error);
    // Ends the app (it releases what it holds) and stops watching; the
    // device can then be started again, by this driver or a new one.
    void Finish();
    // Start succeeded or failed, and Finish has not run yet.
    bool IsStarted() const { return m_started; }
    // The app's frame; null when it is not running.
    Osp::Ui::Controls::Frame* GetFrame() const;
    // The user chose Exit in the app.
    bool IsAppEnded() const;

    // Simulated milliseconds since Start.
    std::int64_t GetElapsedMs() const { return m_observer.Now(); }
    DeviceObserver& GetObserver() { return m_observer; }
    // Reads what changed on the device into the events.
    void Observe() { m_observer.Observe(); }

    // The loop.
    // Runs every ready handler, and waits for exchanges on the wire unless
    // nothing has happened for too long (a stalled server: virtual time then
    // moves on and the exchanges' own time limits end them).
    void Settle();
    // ms of the device's time: at once in virtual time, waited out in real time.
    void Wait(std::int64_t ms);
    // Waits up to timeoutMs of real time for a handler, then runs every ready
    // one; false when none ran. With nothing for the loop to wait on (no
    // exchange, no timer of the real clock; in virtual time no timer ever
    // is one) it returns at once.
    bool RunOneRealSlice(int timeoutMs);
    // One slice of a live device: waits up to sliceMs of real time for the
    // network and handlers, then moves the clock by the real time since the
    // last call times speed. speed 1 is real time, 0 holds the clock (the
    // network still runs), N runs it N times faster. On the real clock at
    // speed 1 this is RunOneRealSlice; any other speed first switches the
    // device to virtual time, where it stays (speed 1 then advances at the
    // pace of the real clock). The first paced call only sets the start.
    void RunRealTime(int sliceMs, double speed);
    void SetRealTimeSource(RealTimeSource source) { m_realNow = std::move(source); }

    // Input, in screen coordinates. False (nothing happens) when the app is
    // not running.
    bool Touch(Osp::Ui::TouchStatus status, const Osp::Graphics::Point& point);
    bool Tap(const Osp::Graphics::Point& point);
    bool PressSoftkey(Osp::Ui::Controls::Softkey softkey);
    bool PressOptionkey();
    bool Turn(Osp::Ui::Orientation orientation);

    // The screen: its bounds in the current orientation (empty when the app
    // is not running); false with a message for a point off it.
    Osp::Graphics::Rectangle GetScreenBounds() const;
    bool IsOnScreen(const Osp::Graphics::Point& point, std::string& error) const;
    // What the screen shows, as the bytes of a PNG file.
    result EncodeScreen(std::string& png) const;
    // Saves NAME.png in the shots folder and lists it with its caption (else
    // its name) in SHOTS_INDEX there.
    bool SaveShot(const std::string& name, const std::string& caption, std::string& error);

private:
    // Runs act on the app's frame; false (nothing happens) when the app is not running.
    bool OnFrame(const std::function<void(Osp::Ui::Controls::Frame&)>& act);
    // The application a hand-off started comes to the front.
    void ShowHandoff(const std::string& appControlId, const std::vector<std::string>& arguments);
    void RunReadyHandlers();

    SimOptions m_options;
    HostApp& m_host;
    DeviceObserver m_observer;
    std::unique_ptr<HandoffScreen> m_pHandoff;  // the last one shown; off the screen once the user went back
    bool m_started = false;
    // When a handler last ran: the network's grace runs from here.
    std::chrono::steady_clock::time_point m_lastActivity = std::chrono::steady_clock::now();
    RealTimeSource m_realNow = [] { return std::chrono::steady_clock::now(); };
    // The paced clock: when it last moved, and the fraction of a millisecond
    // it still owes.
    bool m_paced = false;
    std::chrono::steady_clock::time_point m_pacedAt;
    double m_pacedOwedMs = 0;
};

}  // namespace VunaSim
