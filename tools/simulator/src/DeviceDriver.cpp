/*
 * Drives the simulated device through one app run: Start writes the device settings, installs the
 * host app, picks the clock, attaches the observer and starts the app; Finish undoes this and
 * drains the event loop. In between, Settle, Wait, RunOneRealSlice and RunRealTime run the
 * platform event loop and move the device clock, calling Observe after each handler or clock move
 * so events carry the right time. The input calls all go through OnFrame and do nothing while no
 * frame exists. m_lastActivity ties Settle's network grace to the last handler that ran.
 */
#include "DeviceDriver.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iostream>

#include "HostApp.h"
#include "PlatformText.h"
#include "ProgramName.h"
#include "TerminalText.h"
#include "vuna/base/EventLoop.h"
#include "vuna/device/DeviceClock.h"
#include "vuna/device/DeviceSettings.h"
#include "vuna/device/Network.h"
#include "vuna/device/Screen.h"
#include "vuna/ui/controls/Frame.h"

namespace VunaSim {

using Osp::Base::Runtime::EventLoop;
using Osp::Graphics::Point;
using Osp::Graphics::Rectangle;
using Osp::Ui::Controls::Frame;
using VunaDevice::DeviceClock;

namespace {

// How long the network may stay silent, in real time, while an exchange is
// on the wire before virtual time moves on anyway (and the exchange's own
// time limits run out, as they would on a device facing a stalled server).
const auto NETWORK_GRACE = std::chrono::milliseconds(1500);
// The slice of real time the loop waits for network I/O.
const int IO_SLICE_MS = 20;

// Makes each prefix of path in turn, at every '/' and at the end: "shots/a/b" makes "shots",
// "shots/a", then "shots/a/b". A leading '/' gives an empty prefix, which is skipped, and a folder
// that already exists is no error.
bool MakeFolder(const std::string& path, std::string& error)
{
    std::string partial;
    for (std::size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            if (!partial.empty() && mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) {
                error = "cannot make the folder " + partial + ": " + std::strerror(errno);
                return false;
            }
        }
        if (i < path.size()) {
            partial.push_back(path[i]);
        }
    }
    return true;
}

}  // namespace

DeviceDriver::DeviceDriver(const SimOptions& options, HostApp& host, EventLog& events)
    : m_options(options), m_host(host), m_observer(events)
{}

DeviceDriver::~DeviceDriver()
{
    // Finish returns at once when the device was never started or already finished, so this is
    // safe after an explicit Finish.
    Finish();
}

bool DeviceDriver::Start(std::string& error)
{
    // The shots folder is made first, so a bad path fails before any device state is touched.
    if (!m_options.shotsDir.empty() && !MakeFolder(m_options.shotsDir, error)) {
        return false;
    }
    using VunaDevice::DeviceSettings;
    const bool high = m_options.screen == ScreenChoice::High;
    DeviceSettings::SetValue(L"IMEI", FromUtf8(m_options.imei));
    DeviceSettings::SetValue(L"ScreenWidth", high ? L"480" : L"240");
    DeviceSettings::SetValue(L"ScreenHeight", high ? L"800" : L"400");
    // The settings are written before the app is installed, so the app sees this IMEI and screen
    // size.
    m_host.Install();

    if (m_options.clock == ClockChoice::Virtual) {
        // The virtual clock starts from the current wall time rather than from zero.
        DeviceClock::UseVirtualTime(DeviceClock::GetWallTime());
    }
    // The events name the pictures they see after the app's own resources.
    m_observer.GetPictureNames().LoadAllResources();
    m_observer.Attach();
    m_observer.SetHandoffHandler(
        [this](const std::string& id, const std::vector<std::string>& arguments) { ShowHandoff(id, arguments); });
    m_observer.SetProblemHandler(
        [](const std::string& message) { std::cerr << GetProgramName() << ": " << EscapeControls(message) << std::endl; });

    // Set before the app starts, so Finish still cleans up when the start fails.
    m_started = true;
    if (!m_host.Start(m_observer, error)) {
        // Records whatever the failed start left on the device before returning the error.
        m_observer.Observe();
        return false;
    }
    m_observer.SetFrame(m_host.GetFrame());
    HostApp& host = m_host;
    // Captures the host reference, not this, so the reader depends only on the host app.
    m_observer.SetMapReader([&host] { return host.DescribeMap(); });
    m_observer.Observe();
    Settle();
    return true;
}

// Runs the rest of the device's work first, then clears the observer's links back to this driver
// and the hand-off screen before the app ends. The app's ending is then observed before the
// observer detaches.
void DeviceDriver::Finish()
{
    if (!m_started) {
        return;
    }
    m_started = false;
    Settle();
    m_observer.SetFrame(nullptr);
    m_observer.SetMapReader(nullptr);
    m_observer.SetHandoffHandler(nullptr);
    m_observer.SetProblemHandler(nullptr);
    m_pHandoff.reset();
    m_host.Finish();
    m_observer.Observe();
    m_observer.Detach();
    // Whatever the app left in the loop (the library's cancelled exchanges) runs out now.
    while (EventLoop::RunOne(0) > 0) {
    }
}

Frame* DeviceDriver::GetFrame() const
{
    return m_started ? m_host.GetFrame() : nullptr;
}

bool DeviceDriver::IsAppEnded() const
{
    return m_host.IsEnded();
}

void DeviceDriver::Settle()
{
    for (;;) {
        // A handler that ran counts as activity and restarts the network grace.
        if (EventLoop::RunOne(0) > 0) {
            m_observer.Observe();
            m_lastActivity = std::chrono::steady_clock::now();
            continue;
        }
        // Every exchange starts with a handler of its own, so a new one
        // always gets its full grace.
        if (VunaDevice::Network::GetExchangesInFlight() == 0 ||
            std::chrono::steady_clock::now() - m_lastActivity > NETWORK_GRACE) {
            return;
        }
        // Waits up to 20 ms of real time for network I/O, then goes round again to run what
        // arrived.
        if (EventLoop::RunOne(IO_SLICE_MS) > 0) {
            m_observer.Observe();
            m_lastActivity = std::chrono::steady_clock::now();
        }
    }
}

// Unlike Settle, this neither waits for the network nor moves m_lastActivity.
void DeviceDriver::RunReadyHandlers()
{
    while (EventLoop::RunOne(0) > 0) {
        m_observer.Observe();
    }
}

bool DeviceDriver::RunOneRealSlice(int timeoutMs)
{
    // Zero means no handler ran within timeoutMs; nothing is observed then.
    if (EventLoop::RunOne(timeoutMs) == 0) {
        return false;
    }
    m_lastActivity = std::chrono::steady_clock::now();
    m_observer.Observe();
    RunReadyHandlers();
    return true;
}

void DeviceDriver::Wait(std::int64_t ms)
{
    // On the real clock the wait is spent in slices of at most 50 ms, ending early when the app
    // ends, and never falls through to the virtual part.
    if (DeviceClock::GetMode() == VunaDevice::ClockMode::Real) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || IsAppEnded()) {
                return;
            }
            RunOneRealSlice(static_cast<int>(std::min<std::int64_t>(left.count(), 50)));
        }
    }
    // In virtual time the clock jumps from timer to timer up to target, settling after each. With
    // timers at 300 and 1500, Wait(1000) from tick 0 jumps to 300, settles, stops at 1500 > 1000,
    // then advances the last 700.
    const std::int64_t target = DeviceClock::GetTicks() + ms;
    for (;;) {
        Settle();
        const std::int64_t next = DeviceClock::GetNextDeadline();
        // A negative deadline means no timer is set.
        if (next < 0 || next > target || IsAppEnded()) {
            break;
        }
        DeviceClock::AdvanceToNextTimer();
        m_observer.Observe();
    }
    // Zero when the last timer fell exactly on target.
    DeviceClock::Advance(target - DeviceClock::GetTicks());
    m_observer.Observe();
    Settle();
}

void DeviceDriver::RunRealTime(int sliceMs, double speed)
{
    if (DeviceClock::GetMode() == VunaDevice::ClockMode::Real) {
        if (speed == 1.0) {
            RunOneRealSlice(sliceMs);
            return;
        }
        // Ticks run on from where they are, so the app's timers keep their deadlines.
        DeviceClock::UseVirtualTime(DeviceClock::GetWallTime());
    }
    // The slice runs first; the clock then moves by the real time measured after it.
    RunOneRealSlice(sliceMs);
    const std::chrono::steady_clock::time_point now = m_realNow();
    // The first paced call only records m_pacedAt. Later calls owe real ms times speed and advance
    // the whole part, keeping the fraction: 16.4 ms at speed 2 owes 32.8, advances 32 and keeps
    // 0.8 for the next call. Negative time or speed counts as zero.
    if (m_paced) {
        const double realMs = std::chrono::duration<double, std::milli>(now - m_pacedAt).count();
        m_pacedOwedMs += std::max(realMs, 0.0) * std::max(speed, 0.0);
        const double wholeMs = std::floor(m_pacedOwedMs);
        m_pacedOwedMs -= wholeMs;
        if (wholeMs > 0) {
            DeviceClock::Advance(static_cast<std::int64_t>(wholeMs));
            m_observer.Observe();
            // Timers the advance made due run at once, in this same call.
            RunReadyHandlers();
        }
    }
    m_paced = true;
    m_pacedAt = now;
}

bool DeviceDriver::OnFrame(const std::function<void(Frame&)>& act)
{
    Frame* pFrame = GetFrame();
    if (pFrame == nullptr) {
        return false;
    }
    act(*pFrame);
    return true;
}

// Each input call below hands its action to OnFrame, so each one returns false while the app has
// no frame.
bool DeviceDriver::Touch(Osp::Ui::TouchStatus status, const Point& point)
{
    return OnFrame([&](Frame& frame) { VunaDevice::Screen::Touch(frame, status, point); });
}

bool DeviceDriver::Tap(const Point& point)
{
    return OnFrame([&](Frame& frame) { VunaDevice::Screen::Tap(frame, point); });
}

bool DeviceDriver::PressSoftkey(Osp::Ui::Controls::Softkey softkey)
{
    return OnFrame([&](Frame& frame) { VunaDevice::Screen::PressSoftkey(frame, softkey); });
}

bool DeviceDriver::PressOptionkey()
{
    return OnFrame([](Frame& frame) { VunaDevice::Screen::PressOptionkey(frame); });
}

bool DeviceDriver::Turn(Osp::Ui::Orientation orientation)
{
    return OnFrame([&](Frame& frame) { VunaDevice::Screen::Turn(frame, orientation); });
}

Rectangle DeviceDriver::GetScreenBounds() const
{
    const Frame* pFrame = GetFrame();
    return pFrame != nullptr ? pFrame->GetCanvasBounds() : Rectangle();
}

bool DeviceDriver::IsOnScreen(const Point& point, std::string& error) const
{
    const Rectangle screen = GetScreenBounds();
    if (screen.Contains(point)) {
        return true;
    }
    // E.g. "the point 300,10 is not on the 240x400 screen".
    error = "the point " + std::to_string(point.x) + "," + std::to_string(point.y) + " is not on the " +
            std::to_string(screen.width) + "x" + std::to_string(screen.height) + " screen";
    return false;
}

result DeviceDriver::EncodeScreen(std::string& png) const
{
    Frame* pFrame = GetFrame();
    return pFrame != nullptr ? VunaDevice::Screen::EncodeScreenshot(*pFrame, png) : E_INVALID_STATE;
}

bool DeviceDriver::SaveShot(const std::string& name, const std::string& caption, std::string& error)
{
    // Without a shots folder the picture goes to the working folder.
    const std::string folder = m_options.shotsDir.empty() ? std::string(".") : m_options.shotsDir;
    const std::string path = folder + "/" + name + ".png";
    Frame* pFrame = GetFrame();
    const result r = pFrame != nullptr ? VunaDevice::Screen::SaveScreenshot(*pFrame, path) : E_INVALID_STATE;
    if (IsFailed(r)) {
        error = "saving " + path + " failed: " + GetErrorMessage(r);
        return false;
    }
    // Every picture is listed with its caption, in the order taken, for the
    // contact sheet: one line each, the name and the caption each confined to
    // its column (a tab in a caption is a blank, other controls are escaped).
    std::string line = caption.empty() ? name : caption;
    std::replace(line.begin(), line.end(), '\t', ' ');
    // Opened for appending, so lines already in the index, from this run or an earlier one, stay.
    std::ofstream index(folder + "/" + SHOTS_INDEX, std::ios::app);
    index << EscapeControls(name) << ".png\t" << EscapeControls(line) << "\n";
    // Checked after the write, so it also catches a line that could not be written.
    if (!index) {
        error = "cannot add " + name + " to " + folder + "/" + SHOTS_INDEX;
        return false;
    }
    return true;
}

void DeviceDriver::ShowHandoff(const std::string& appControlId, const std::vector<std::string>& arguments)
{
    std::unique_ptr<HandoffScreen> screen(new HandoffScreen(appControlId, arguments));
    // When Show fails, the screen shown before, if any, stays as it was.
    if (IsFailed(screen->Show())) {
        std::cerr << GetProgramName() << ": the " << screen->GetTitle() << " screen cannot be shown\n";
        return;
    }
    // The one shown before (if the user never went back) makes way.
    m_pHandoff = std::move(screen);
}

}  // namespace VunaSim
