#include "Simulator.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>

#include "PlatformText.h"
#include "QEXService.h"
#include "SampleApp.h"
#include "ScreenTapper.h"
#include "ScriptParser.h"
#include "vuna/app/AppInfo.h"
#include "vuna/base/EventLoop.h"
#include "vuna/base/Log.h"
#include "vuna/device/Apps.h"
#include "vuna/device/DeviceClock.h"
#include "vuna/device/DeviceSettings.h"
#include "vuna/device/Gps.h"
#include "vuna/device/Network.h"
#include "vuna/device/Screen.h"
#include "vuna/locations/services/IMaps.h"
#include "vuna/system/SystemInfo.h"
#include "vuna/ui/controls/Button.h"
#include "vuna/ui/controls/Form.h"
#include "vuna/ui/controls/Frame.h"

namespace VunaSim {

using Osp::Base::Runtime::EventLoop;
using Osp::Graphics::Point;
using Osp::Graphics::Rectangle;
using Osp::Ui::Control;
using Osp::Ui::Controls::Form;
using Osp::Ui::Controls::Frame;
using VunaDevice::DeviceClock;

namespace {

// How long the network may stay silent, in real time, while an exchange is
// on the wire before virtual time moves on anyway (and the exchange's own
// time limits run out, as they would on a device facing a stalled server).
const auto NETWORK_GRACE = std::chrono::milliseconds(1500);
// The slice of real time the loop waits for network I/O.
const int IO_SLICE_MS = 20;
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

// The zoom level and centre of the library's map on screen, "" when no map
// shows (or the app runs without the library).
std::string DescribeMap(TavroSample::SampleApp& app)
{
    const Frame* pFrame = app.GetAppFrame();
    const Form* pForm = pFrame != nullptr ? pFrame->GetCurrentForm() : nullptr;
    if (!app.HasAds() || pForm == nullptr) {
        return std::string();
    }
    const Tavro::QEXService* pService = Tavro::QEXService::getInstance();
    const std::string name = DeviceObserver::FormName(*pForm);
    const Osp::Locations::Services::IMaps* pMap = name == "IDF_STORE_MAP_FORM"   ? pService->GetIMapsLocate()
                                                  : name == "IDF_ROUTE_MAP_FORM" ? pService->GetIMapsRoute()
                                                                                 : nullptr;
    if (pMap == nullptr) {
        return std::string();
    }
    const Osp::Locations::Coordinates centre = pMap->GetCenter();
    char text[96];
    std::snprintf(text, sizeof(text), "zoom %.2f centre %.6f,%.6f", pMap->GetZoomLevel(), centre.GetLatitude(),
                  centre.GetLongitude());
    return text;
}

}  // namespace

Simulator::Simulator(const SimOptions& options, const std::string& serverUrl, EventLog& events)
    : m_options(options), m_serverUrl(serverUrl), m_observer(events)
{}

Simulator::~Simulator()
{
    Finish();
}

bool Simulator::Start(std::string& error)
{
    if (!m_options.shotsDir.empty() && !MakeFolder(m_options.shotsDir, error)) {
        return false;
    }
    using VunaDevice::DeviceSettings;
    const bool high = m_options.screen == ScreenChoice::High;
    VunaDevice::DeviceSettings::SetValue(L"IMEI", FromUtf8(m_options.imei));
    VunaDevice::DeviceSettings::SetValue(L"ScreenWidth", high ? L"480" : L"240");
    VunaDevice::DeviceSettings::SetValue(L"ScreenHeight", high ? L"800" : L"400");
    // VUNA_APP_RES_DIR, when set, points the app at other resources.
    const char* resOverride = std::getenv("VUNA_APP_RES_DIR");
    VunaDevice::Apps::Install(TavroSample::SAMPLE_APP_NAME, TavroSample::SAMPLE_APP_VERSION,
                              resOverride != nullptr ? std::string() : std::string(TAVRO_SAMPLE_RES_DIR));
    Osp::Base::Log::AddSecret(m_options.clientPassword);

    if (m_options.clock == ClockChoice::Virtual) {
        DeviceClock::UseVirtualTime(DeviceClock::GetWallTime());
    }
    // The events name the pictures they see after the app's own resources.
    m_observer.GetPictureNames().LoadAllResources();
    m_observer.Attach();

    TavroSample::SampleSettings settings;
    settings.latitude = m_options.latitude;
    settings.longitude = m_options.longitude;
    settings.keyword = m_options.keyword;
    settings.appId = m_options.appId;
    settings.clientName = m_options.clientName;
    settings.clientPassword = m_options.clientPassword;
    settings.serverUrl = m_serverUrl;
    settings.countryCode = m_options.countryCode;
    m_observer.SetHandoffHandler(
        [this](const std::string& id, const std::vector<std::string>& arguments) { ShowHandoff(id, arguments); });
    m_app.reset(new TavroSample::SampleApp(settings));
    DeviceObserver& observer = m_observer;
    m_app->GetWalk().SetGpsSource([](double& latitude, double& longitude) {
        float altitude = 0.0f;
        return VunaDevice::Gps::GetPosition(latitude, longitude, altitude);
    });
    m_app->GetWalk().SetAnswerObserver([&observer](double latitude, double longitude, const std::string& keyword) {
        observer.Record("location", JsonLine()
                                        .Add("lat", latitude)
                                        .Add("lon", longitude)
                                        .Add("keyword", keyword)
                                        .Add("fix", latitude != 0 || longitude != 0));
    });

    const result r = VunaDevice::Apps::Start(*m_app);
    m_started = true;
    if (IsFailed(r)) {
        m_observer.Observe();
        error = std::string("the sample app did not start: ") + GetErrorMessage(r);
        return false;
    }
    m_observer.SetFrame(m_app->GetAppFrame());
    TavroSample::SampleApp& app = *m_app;
    m_observer.SetMapReader([&app] { return DescribeMap(app); });
    m_observer.Observe();
    if (!m_app->HasAds()) {
        std::cerr << "vuna-sim: the library could not be set up; the app runs without ads\n";
    }
    Settle();
    return true;
}

void Simulator::Finish()
{
    if (!m_started) {
        return;
    }
    m_started = false;
    Settle();
    m_observer.SetFrame(nullptr);
    m_observer.SetMapReader(nullptr);
    m_pHandoff.reset();
    VunaDevice::Apps::Finish(*m_app);
    m_observer.Observe();
    m_observer.Detach();
    m_app.reset();
    // Whatever the released library left in the loop (cancelled exchanges) runs out now.
    while (EventLoop::RunOne(0) > 0) {
    }
}

bool Simulator::IsAppEnded() const
{
    return m_app && m_app->IsExitRequested();
}

void Simulator::Settle()
{
    for (;;) {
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
        if (EventLoop::RunOne(IO_SLICE_MS) > 0) {
            m_observer.Observe();
            m_lastActivity = std::chrono::steady_clock::now();
        }
    }
}

bool Simulator::RunOneRealSlice(int timeoutMs)
{
    if (EventLoop::RunOne(timeoutMs) == 0) {
        return false;
    }
    m_lastActivity = std::chrono::steady_clock::now();
    m_observer.Observe();
    while (EventLoop::RunOne(0) > 0) {
        m_observer.Observe();
    }
    return true;
}

bool Simulator::RunRealTime(int sliceMs, double speed)
{
    if (!m_started) {
        return false;
    }
    if (speed == 1.0 && DeviceClock::GetMode() == VunaDevice::ClockMode::Real) {
        return RunOneRealSlice(sliceMs);
    }
    const auto now = std::chrono::steady_clock::now();
    if (DeviceClock::GetMode() == VunaDevice::ClockMode::Real) {
        DeviceClock::UseVirtualTime(DeviceClock::GetWallTime());
        m_lastPaced = now;
    }
    // The clock follows the real time since the last call, whatever the
    // caller did meanwhile (rendering, serving pages), up to a second so
    // that a long pause does not come back as one jump.
    const double realMs = std::chrono::duration<double, std::milli>(now - m_lastPaced).count();
    m_lastPaced = now;
    m_pacedMs += std::min(realMs, 1000.0) * speed;
    bool ran = false;
    const std::int64_t ms = static_cast<std::int64_t>(m_pacedMs);
    if (ms > 0) {
        m_pacedMs -= static_cast<double>(ms);
        const std::int64_t next = DeviceClock::GetNextDeadline();
        ran = next >= 0 && next <= DeviceClock::GetTicks() + ms;
        DeviceClock::Advance(ms);
        m_observer.Observe();
    }
    return RunOneRealSlice(sliceMs) || ran;
}

bool Simulator::Touch(Osp::Ui::TouchStatus status, const Point& point, std::string& error)
{
    if (!m_started || m_app->GetAppFrame() == nullptr) {
        error = "the app is not running";
        return false;
    }
    if (!OnScreen(point, error)) {
        return false;
    }
    VunaDevice::Screen::Touch(*m_app->GetAppFrame(), status, point);
    m_observer.Observe();
    return true;
}

Frame* Simulator::GetAppFrame() const
{
    return m_started ? m_app->GetAppFrame() : nullptr;
}

bool Simulator::IsSecondFormShown() const
{
    const Frame* pFrame = GetAppFrame();
    return pFrame != nullptr && pFrame->GetCurrentForm() != nullptr &&
           pFrame->GetCurrentForm() == m_app->GetSecondForm();
}

void Simulator::Wait(std::int64_t ms)
{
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
    const std::int64_t target = DeviceClock::GetTicks() + ms;
    for (;;) {
        Settle();
        const std::int64_t next = DeviceClock::GetNextDeadline();
        if (next < 0 || next > target || IsAppEnded()) {
            break;
        }
        DeviceClock::AdvanceToNextTimer();
        m_observer.Observe();
    }
    DeviceClock::Advance(target - DeviceClock::GetTicks());
    m_observer.Observe();
    Settle();
}

bool Simulator::RunStep(const ScriptStep& step, std::string& error)
{
    if (!m_started || m_app->GetAppFrame() == nullptr) {
        error = "the app is not running";
        return false;
    }
    m_observer.Record("step", JsonLine().Add("line", step.line).Add("text", step.text));
    bool ok = true;
    switch (step.kind) {
    case StepKind::Wait:
        Wait(step.waitMs);
        return true;
    case StepKind::TapBanner:
    case StepKind::TapPoint:
    case StepKind::TapName:
        ok = Tap(step, error);
        break;
    case StepKind::Drag:
    case StepKind::DoublePress:
        ok = Gesture(step, error);
        break;
    case StepKind::Gps: {
        const result r = VunaDevice::Gps::SetPosition(step.latitude, step.longitude, 0.0f);
        if (IsFailed(r)) {
            error = std::string("the GPS cannot take that position: ") + GetErrorMessage(r);
            ok = false;
        }
        break;
    }
    case StepKind::Key:
        ok = PressKey(step.key, error);
        break;
    case StepKind::Rotate:
        VunaDevice::Screen::Turn(*m_app->GetAppFrame(),
                                 step.landscape ? Osp::Ui::ORIENTATION_LANDSCAPE : Osp::Ui::ORIENTATION_PORTRAIT);
        break;
    case StepKind::Form: {
        const result r =
            m_app->ShowScreen(step.secondForm ? TavroSample::SampleScreen::Second : TavroSample::SampleScreen::Main);
        if (IsFailed(r)) {
            error = std::string("the app could not switch forms: ") + GetErrorMessage(r);
            ok = false;
        }
        break;
    }
    case StepKind::HostCheckin:
    case StepKind::HostPersist:
    case StepKind::HostPersistTimer:
    case StepKind::HostStopPersist:
    case StepKind::HostRelease:
        ok = Host(step, error);
        break;
    case StepKind::Shot:
        ok = Shot(step.name, step.caption, error);
        break;
    }
    m_observer.Observe();
    Settle();
    return ok;
}

bool Simulator::Tap(const ScriptStep& step, std::string& error)
{
    Frame& frame = *m_app->GetAppFrame();
    Point point(step.x, step.y);
    if (step.kind == StepKind::TapName) {
        return ScreenTapper::Tap(frame, FromUtf8(step.name), error);
    }
    if (step.kind == StepKind::TapBanner) {
        const Form* pForm = frame.GetCurrentForm();
        const Control* pBanner = pForm != nullptr ? pForm->GetControl(L"MainBannerControl", false) : nullptr;
        if (pBanner == nullptr) {
            error = "the form on screen has no banner";
            return false;
        }
        point = ScreenTapper::CentreOf(*pBanner);
    }
    if (!OnScreen(point, error)) {
        return false;
    }
    VunaDevice::Screen::Tap(frame, point);
    return true;
}

bool Simulator::OnScreen(const Point& point, std::string& error) const
{
    const Rectangle screen = m_app->GetAppFrame()->GetCanvasBounds();
    if (screen.Contains(point)) {
        return true;
    }
    error = "the point " + std::to_string(point.x) + "," + std::to_string(point.y) + " is not on the " +
            std::to_string(screen.width) + "x" + std::to_string(screen.height) + " screen";
    return false;
}

bool Simulator::Gesture(const ScriptStep& step, std::string& error)
{
    Frame& frame = *m_app->GetAppFrame();
    const Point from(step.x, step.y);
    if (!OnScreen(from, error)) {
        return false;
    }
    if (step.kind == StepKind::DoublePress) {
        // The second press of the pair is the double press.
        VunaDevice::Screen::Tap(frame, from);
        VunaDevice::Screen::Touch(frame, Osp::Ui::TOUCH_PRESSED, from);
        VunaDevice::Screen::Touch(frame, Osp::Ui::TOUCH_DOUBLE_PRESSED, from);
        VunaDevice::Screen::Touch(frame, Osp::Ui::TOUCH_RELEASED, from);
        return true;
    }
    const Point to(step.x2, step.y2);
    if (!OnScreen(to, error)) {
        return false;
    }
    // A finger moves in even steps, as a touch screen reports it.
    const int MOVES = 8;
    VunaDevice::Screen::Touch(frame, Osp::Ui::TOUCH_PRESSED, from);
    for (int i = 1; i <= MOVES; ++i) {
        VunaDevice::Screen::Touch(frame, Osp::Ui::TOUCH_MOVED,
                                  Point(from.x + (to.x - from.x) * i / MOVES, from.y + (to.y - from.y) * i / MOVES));
        m_observer.Observe();
    }
    VunaDevice::Screen::Touch(frame, Osp::Ui::TOUCH_RELEASED, to);
    return true;
}

void Simulator::ShowHandoff(const std::string& appControlId, const std::vector<std::string>& arguments)
{
    std::unique_ptr<HandoffScreen> screen(new HandoffScreen(appControlId, arguments));
    if (IsFailed(screen->Show())) {
        std::cerr << "vuna-sim: the " << screen->GetTitle() << " screen cannot be shown\n";
        return;
    }
    // The one shown before (if the user never went back) makes way.
    m_pHandoff = std::move(screen);
    if (m_onHandoff) {
        m_onHandoff(m_pHandoff->GetTitle(), arguments);
    }
}

bool Simulator::PressKey(StepKey key, std::string& error)
{
    Frame& frame = *m_app->GetAppFrame();
    switch (key) {
    case StepKey::Softkey0:
        VunaDevice::Screen::PressSoftkey(frame, Osp::Ui::Controls::SOFTKEY_0);
        return true;
    case StepKey::Softkey1:
        VunaDevice::Screen::PressSoftkey(frame, Osp::Ui::Controls::SOFTKEY_1);
        return true;
    case StepKey::Option: {
        const bool overForm = frame.GetWindowCount() > 0;
        if (!overForm && (frame.GetCurrentForm() == nullptr || !frame.GetCurrentForm()->HasOptionkey())) {
            error = "the form on screen has no option key";
            return false;
        }
        VunaDevice::Screen::PressOptionkey(frame);
        return true;
    }
    }
    return false;
}

bool Simulator::Host(const ScriptStep& step, std::string& error)
{
    if (!m_app->HasAds()) {
        error = "the app has no ads: the library was not set up";
        return false;
    }
    switch (step.kind) {
    case StepKind::HostCheckin:
        m_app->CheckIn(step.latitude, step.longitude, step.keyword);
        return true;
    case StepKind::HostPersist:
        if (!m_app->Persist(step.latitude, step.longitude, step.keyword)) {
            error = "the library could not restart its timer";
            return false;
        }
        return true;
    case StepKind::HostPersistTimer:
        m_app->SetPersistTimer(step.milliseconds);
        return true;
    case StepKind::HostStopPersist:
        m_app->StopPersist();
        return true;
    case StepKind::HostRelease:
        m_app->ReleaseAds();
        return true;
    default:
        error = "not a host step";
        return false;
    }
}

bool Simulator::Shot(const std::string& name, const std::string& caption, std::string& error)
{
    const std::string folder = m_options.shotsDir.empty() ? std::string(".") : m_options.shotsDir;
    const std::string path = folder + "/" + name + ".png";
    const result r = VunaDevice::Screen::SaveScreenshot(*m_app->GetAppFrame(), path);
    if (IsFailed(r)) {
        error = "saving " + path + " failed: " + GetErrorMessage(r);
        return false;
    }
    // Every picture is listed with its caption, in the order taken, for the
    // contact sheet.
    std::string line = caption.empty() ? name : caption;
    std::replace(line.begin(), line.end(), '\t', ' ');
    std::ofstream index(folder + "/" + SHOTS_INDEX, std::ios::app);
    index << name << ".png\t" << line << "\n";
    if (!index) {
        error = "cannot add " + name + " to " + folder + "/" + SHOTS_INDEX;
        return false;
    }
    return true;
}

void Simulator::RunInteractive(const volatile std::sig_atomic_t& stop)
{
    std::string pending;
    bool inputOpen = true;
    int lineNumber = 0;
    while (stop == 0 && !IsAppEnded()) {
        RunOneRealSlice(50);
        if (!inputOpen) {
            continue;
        }
        pollfd pfd{STDIN_FILENO, POLLIN, 0};
        if (poll(&pfd, 1, 0) <= 0) {
            continue;
        }
        char buffer[512];
        const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            inputOpen = false;
            continue;
        }
        pending.append(buffer, static_cast<std::size_t>(n));
        std::size_t newline = 0;
        while ((newline = pending.find('\n')) != std::string::npos) {
            const std::string line = pending.substr(0, newline);
            pending.erase(0, newline + 1);
            ++lineNumber;
            if (ScriptParser::IsSkipped(line)) {
                continue;
            }
            ScriptStep step;
            std::string error;
            if (!ScriptParser::ParseLine(line, step, error)) {
                std::cerr << "vuna-sim: " << error << "\n";
                continue;
            }
            step.line = lineNumber;
            if (!RunStep(step, error)) {
                std::cerr << "vuna-sim: " << step.text << ": " << error << "\n";
            }
        }
    }
}

}  // namespace VunaSim
