/*
 * Drives a long randomised session of the sample app against the soak's own ad server on the
 * device's virtual clock. After each step it checks what the banner shows, how long check-ins take
 * to come, whether the password reaches any log line, and whether the live heap grows. Run sets up
 * the clock, server, observer and traffic hook, then loops Step, CheckBanner, CheckCycle, ScanLog
 * and SampleMemory, followed by either Restart or a random HostAction, until enough check-ins have
 * arrived. The server reports each answer's effect through the On callbacks, which update the
 * expected banners and the timing state that the checks read. Every failure is counted, and the
 * first few messages are kept for Report.
 */
#include "SoakRun.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "LiveHeap.h"
#include "SampleApp.h"
#include "ScreenTapper.h"
#include "vuna/app/AppInfo.h"
#include "vuna/base/DateTime.h"
#include "vuna/base/EventLoop.h"
#include "vuna/device/Apps.h"
#include "vuna/device/DeviceClock.h"
#include "vuna/device/DeviceLog.h"
#include "vuna/device/DeviceSettings.h"
#include "vuna/device/Network.h"
#include "vuna/device/Screen.h"
#include "vuna/system/SystemInfo.h"
#include "vuna/ui/controls/Form.h"
#include "vuna/ui/controls/Frame.h"

namespace TavroSoak {

using Osp::Base::Runtime::EventLoop;
using VunaDevice::DeviceClock;

// This password goes into the app's settings. PASSWORD_MARK is its leading part, so any log or
// events line that holds the mark counts as a leak, even when only part of the password was
// written.
const char* const SoakRun::CLIENT_PASSWORD = "Soak-Secret 7+&=/x";
const char* const SoakRun::PASSWORD_MARK = "Soak-Secret";

namespace {

// Fail counts every failure but keeps only this many messages.
const std::size_t FAILURES_KEPT = 20;
// The rotation timer's period before the server's interval arrives, and the
// shortest and longest periods the library allows.
const std::int64_t FIRST_PERIOD_MS = 60000;
const std::int64_t MIN_PERIOD_MS = 15000;
const std::int64_t MAX_PERSISTENCE_PERIOD_MS = 120000;
// How long the network may take, in real time, to finish what is on the wire.
const auto SETTLE_LIMIT = std::chrono::seconds(10);
// How far the median live heap of a stretch of the run may lie above an
// earlier one's: the ads on display and the exchanges under way differ from
// step to step by some tens of KiB.
const std::size_t SERVICE_HEAP_ALLOWANCE = 512 * 1024;
// What the run's own bookkeeping and the allocator's rounding may add.
const std::size_t RELEASED_HEAP_ALLOWANCE = 256 * 1024;
const double LATITUDE = 39.9526;
const double LONGITUDE = -75.1652;

// Takes the vector by value because nth_element reorders it. For an even count it returns the
// upper middle value: {3, 1, 4, 2} gives 3.
std::size_t Median(std::vector<std::size_t> values)
{
    if (values.empty()) {
        return 0;
    }
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

// Prints the total first and then each entry in the map's key order, e.g. {a: 2, b: 3} gives "5 (a
// 2, b 3)" and an empty map gives "0".
std::string CountsText(const std::map<std::string, int>& counts)
{
    int total = 0;
    std::string text;
    for (const auto& entry : counts) {
        text += (text.empty() ? "" : ", ") + entry.first + " " + std::to_string(entry.second);
        total += entry.second;
    }
    return std::to_string(total) + (text.empty() ? "" : " (" + text + ")");
}

// Rounds to the nearest KiB: 1535 bytes gives "1 KiB" and 1536 gives "2 KiB".
std::string KiB(std::size_t bytes)
{
    return std::to_string((bytes + 512) / 1024) + " KiB";
}

// Formats as h:mm:ss with the hours not wrapped, e.g. 3725000 ms gives "1:02:05".
std::string Duration(std::int64_t ms)
{
    const std::int64_t seconds = ms / 1000;
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    return text;
}

}  // namespace

// With no events path given, a temporary file is made and closed at once, keeping only its name;
// the destructor deletes it only in that case. If mkstemp fails, the path stays empty and Run
// fails at its first check.
SoakRun::SoakRun(const SoakOptions& options) : m_options(options), m_random(options.seed)
{
    m_eventsPath = options.eventsPath;
    if (m_eventsPath.empty()) {
        char path[] = "/tmp/tavro-soak-events-XXXXXX";
        const int fd = mkstemp(path);
        if (fd >= 0) {
            close(fd);
            m_eventsPath = path;
            m_eventsTemporary = true;
        }
    }
}

SoakRun::~SoakRun()
{
    if (m_eventsTemporary) {
        std::remove(m_eventsPath.c_str());
    }
}

// Milliseconds of the device clock since Run set m_startTicks.
std::int64_t SoakRun::Now() const
{
    return DeviceClock::GetTicks() - m_startTicks;
}

double SoakRun::RandomUnit()
{
    return std::uniform_real_distribution<double>(0, 1)(m_random);
}

// Each kept message carries the virtual time and the check-in count, so a failure can be placed in
// the run.
void SoakRun::Fail(const std::string& what)
{
    ++m_figures.failureCount;
    if (m_figures.failures.size() < FAILURES_KEPT) {
        m_figures.failures.push_back("at " + Duration(Now()) + " (check-in " + std::to_string(m_figures.checkins) +
                                     "): " + what);
    }
}

bool SoakRun::Run()
{
    const auto started = std::chrono::steady_clock::now();
    std::string error;
    // error is filled only by Open; when the path is empty, the message ends with nothing after
    // the colon.
    if (m_eventsPath.empty() || !m_events.Open(m_eventsPath, error)) {
        Fail("the events log cannot be written: " + error);
        return false;
    }
    // The log goes to the captures only; every line of it is scanned.
    VunaDevice::DeviceLog::SetThreshold(Osp::Base::LogLevel::None);
    m_pLog.reset(new VunaDevice::LogCapture);
    Osp::Base::DateTime start;
    // A fixed starting device time, so runs with the same seed begin from the same clock.
    start.SetValue(2026, 12, 13, 9, 0, 0);
    DeviceClock::UseVirtualTime(start);
    m_startTicks = DeviceClock::GetTicks();
    VunaDevice::Network::ResetSettings();

    // The server draws from the same generator as the host actions, so one seed decides both.
    m_pServer.reset(new SoakServer(m_random, CLIENT_PASSWORD, *this));
    m_pObserver.reset(new VunaSim::DeviceObserver(m_events));
    m_pObserver->Attach();
    // The device has one traffic observer: every exchange still reaches the
    // events log, through this run's count.
    VunaDevice::Network::SetTrafficObserver(this);

    // Services are replaced at least every 150 check-ins; for example, 10000 check-ins gives a
    // restart every 500.
    const int restartEvery = std::max(150, m_options.checkins / 20);
    m_nextRestartAt = restartEvery;
    StartApp();
    // The loop also ends when StartApp has reset m_pApp after a failed start.
    while (m_figures.checkins < m_options.checkins && m_pApp) {
        Step();
        CheckBanner();
        CheckCycle();
        ScanLog();
        SampleMemory();
        // A restart waits while a landing page is open. m_nextRestartAt has not moved, so it
        // happens on the first step after the page closes.
        if (m_figures.checkins >= m_nextRestartAt && !m_landingPageOpen) {
            m_nextRestartAt += restartEvery;
            Restart();
        } else {
            HostAction();
        }
    }
    EndApp();
    ScanLog();
    m_pObserver->Detach();
    m_pObserver.reset();
    // The observer is detached before the server lets go of its held exchanges, and the event loop
    // is drained without waiting so their callbacks run before the log capture goes.
    m_pServer->AbandonAll();
    m_figures.answers = m_pServer->GetAnswers();
    m_figures.faults = m_pServer->GetFaults();
    m_pServer.reset();
    while (EventLoop::RunOne(0) > 0) {
    }
    m_pLog.reset();
    ScanEvents();

    m_figures.virtualMs = Now();
    // Medians of the per-step samples taken in the second tenth and in the last tenth; either is 0
    // if no samples were taken.
    m_figures.heapEarly = Median(m_heapEarly);
    m_figures.heapFinal = Median(m_heapFinal);
    m_figures.residentPeak = PeakResidentBytes();
    // A leak or a list that grows with every answer shows as live heap that
    // the last tenth of the run holds beyond what the second tenth held.
    if (m_figures.heapFinal > m_figures.heapEarly + SERVICE_HEAP_ALLOWANCE) {
        Fail("the live heap grew from " + KiB(m_figures.heapEarly) + " to " + KiB(m_figures.heapFinal));
    }
    // Compares the heap read after the first release with the one read after the last release.
    if (m_figures.heapReleasedLast > m_figures.heapReleasedFirst + RELEASED_HEAP_ALLOWANCE) {
        Fail("the live heap after a release grew from " + KiB(m_figures.heapReleasedFirst) + " to " +
             KiB(m_figures.heapReleasedLast));
    }
    // Puts back the network settings and the real clock for whatever runs next.
    VunaDevice::Network::ResetSettings();
    DeviceClock::Reset();
    m_figures.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return m_figures.failureCount == 0;
}

void SoakRun::StartApp()
{
    using VunaDevice::DeviceSettings;
    // Every fourth service runs on a low-resolution screen. The live heap is
    // compared on the high-resolution ones only, whose pictures and forms
    // are of one size.
    m_highProfile = m_figures.services % 4 != 1;
    // Every fourth service is low-resolution: the first service (services 0) is high and the
    // second (services 1) is low; the pattern repeats every four.
    const bool high = m_highProfile;
    DeviceSettings::SetValue(L"IMEI", L"356938035643809");
    DeviceSettings::SetValue(L"ScreenWidth", high ? L"480" : L"240");
    DeviceSettings::SetValue(L"ScreenHeight", high ? L"800" : L"400");
    VunaDevice::Apps::Install(TavroSample::SAMPLE_APP_NAME, TavroSample::SAMPLE_APP_VERSION, TAVRO_SAMPLE_RES_DIR);

    TavroSample::SampleSettings settings;
    settings.clientName = "soak-client";
    settings.clientPassword = CLIENT_PASSWORD;
    settings.serverUrl = m_pServer->GetAddress();
    settings.latitude = LATITUDE;
    settings.longitude = LONGITUDE;
    m_pApp.reset(new TavroSample::SampleApp(settings));
    ++m_figures.services;
    const result r = VunaDevice::Apps::Start(*m_pApp);
    if (IsFailed(r) || !m_pApp->HasAds()) {
        Fail(std::string("the sample app could not start with ads: ") + GetErrorMessage(r));
        VunaDevice::Apps::Finish(*m_pApp);
        m_pApp.reset();
        return;
    }
    m_pObserver->SetFrame(m_pApp->GetAppFrame());
    // Each new service starts with both forms expected to show no ad, on the main form in
    // portrait, with persistence running and the rotation period at FIRST_PERIOD_MS until a
    // configuration arrives.
    m_expected[0] = m_expected[1] = AdLook();
    m_record = m_lastShown = AdLook();
    m_recordShowable = false;
    m_form = HostForm::Main;
    m_landscape = false;
    m_intervalMs = FIRST_PERIOD_MS;
    m_firstPeriodMs = 0;
    m_persistenceStopped = false;
    m_landingPageOpen = false;
    m_lastCheckinAt = m_resumedAt = Now();
    m_pObserver->Observe();
    Settle();
}

void SoakRun::EndApp()
{
    if (!m_pApp) {
        return;
    }
    // The app is finished only once the network is quiet, so no exchange of the live service is
    // cut off mid-way.
    Settle();
    m_pObserver->SetFrame(nullptr);
    // The app ends: it releases the library, which cancels what it has on the wire.
    VunaDevice::Apps::Finish(*m_pApp);
    m_pObserver->Observe();
    m_pApp.reset();
    m_pServer->AbandonAll();
    while (EventLoop::RunOne(0) > 0) {
    }
    Settle();
    // With the app and the library gone, what the heap holds is the run's own
    // and the platform's: the same after every release, unless something leaks.
    const std::size_t released = LiveHeapBytes();
    if (m_figures.heapReleasedFirst == 0) {
        m_figures.heapReleasedFirst = released;
    }
    m_figures.heapReleasedLast = released;
}

void SoakRun::Restart()
{
    ++m_figures.hostActions["release and new service"];
    m_pObserver->Record("step", VunaSim::JsonLine().Add("text", "release and new service"));
    EndApp();
    StartApp();
}

// Quiet means the server has received every request the device sent, and no more exchanges are on
// the wire than the server is deliberately holding open.
bool SoakRun::IsQuiet() const
{
    return m_pServer->GetRequestsReceived() >= m_requestsSubmitted &&
           VunaDevice::Network::GetExchangesInFlight() <= m_pServer->GetHeldOpen();
}

// Ready events are run without waiting. When none are ready and the network is not quiet, it waits
// up to 5 ms for one. After SETTLE_LIMIT of real time it gives up with a failure that gives the
// counts.
void SoakRun::Settle()
{
    const auto limit = std::chrono::steady_clock::now() + SETTLE_LIMIT;
    for (;;) {
        if (EventLoop::RunOne(0) > 0) {
            m_pObserver->Observe();
            continue;
        }
        if (IsQuiet()) {
            return;
        }
        if (std::chrono::steady_clock::now() > limit) {
            Fail("the network did not settle: " + std::to_string(VunaDevice::Network::GetExchangesInFlight()) +
                 " exchanges on the wire, " + std::to_string(m_pServer->GetHeldOpen()) + " held by the server, " +
                 std::to_string(m_requestsSubmitted) + " requests sent, " +
                 std::to_string(m_pServer->GetRequestsReceived()) + " received");
            return;
        }
        if (EventLoop::RunOne(5) > 0) {
            m_pObserver->Observe();
        }
    }
}

void SoakRun::Step()
{
    ++m_figures.steps;
    // Jumps the virtual clock to the next pending timer; if none is pending, it moves the clock on
    // 10 s.
    if (!DeviceClock::AdvanceToNextTimer()) {
        DeviceClock::Advance(10000);
    }
    m_pObserver->Observe();
    Settle();
}

// This run is the device's one traffic observer. It counts sent requests for IsQuiet and forwards
// every exchange to the events observer while one exists.
void SoakRun::OnRequestSent(const VunaDevice::TrafficRequest& request)
{
    ++m_requestsSubmitted;
    if (m_pObserver) {
        m_pObserver->OnRequestSent(request);
    }
}

void SoakRun::OnAnswerReceived(const VunaDevice::TrafficAnswer& answer)
{
    if (m_pObserver) {
        m_pObserver->OnAnswerReceived(answer);
    }
}

void SoakRun::OnExchangeFailed(const VunaDevice::TrafficFailure& failure)
{
    if (m_pObserver) {
        m_pObserver->OnExchangeFailed(failure);
    }
}

// ---- What the server's answers do ------------------------------------------

void SoakRun::OnConfigurationDelivered(int intervalSeconds)
{
    // The period is never shorter than MIN_PERIOD_MS: 5 s gives 15000 ms, and 60 s gives 60000 ms.
    m_intervalMs = std::max<std::int64_t>(static_cast<std::int64_t>(intervalSeconds) * 1000, MIN_PERIOD_MS);
}

void SoakRun::OnCheckinReceived()
{
    ++m_figures.checkins;
    if (m_persistenceStopped) {
        Fail("a check-in went out while persistence mode was stopped");
    } else if (m_landingPageOpen) {
        Fail("a check-in went out while the landing page was shown");
    } else {
        // The gap runs from whichever came later, the last check-in or the last resume, so a pause
        // the host caused is not counted.
        const std::int64_t gap = Now() - std::max(m_lastCheckinAt, m_resumedAt);
        if (gap > CycleBoundMs()) {
            Fail("a check-in came " + std::to_string(gap) + " ms after the last, more than " +
                 std::to_string(CycleBoundMs()) + " ms");
        }
    }
    m_lastCheckinAt = Now();
    // A period set by SetPersistTimer applies only until the next check-in; after that only the
    // server's interval bounds the cycle.
    m_firstPeriodMs = 0;
}

void SoakRun::OnAdTaken(const AdLook& look, bool showsAtOnce)
{
    // m_record is always the library's current ad. A form's expected banner changes only when the
    // ad shows at once; an image ad reaches it in OnPictureDelivered.
    m_record = look;
    m_recordShowable = true;
    m_recordShowsAtOnce = showsAtOnce;
    if (showsAtOnce) {
        m_expected[static_cast<int>(m_form)] = look;
        m_lastShown = look;
    }
}

void SoakRun::OnUnshowableAdTaken()
{
    m_recordShowable = false;
}

void SoakRun::OnPictureDelivered(const AdLook& look)
{
    // The picture lands on whichever form is current now, which may differ from the form current
    // when the ad was taken.
    m_expected[static_cast<int>(m_form)] = look;
    m_lastShown = look;
}

void SoakRun::OnProtocolProblem(const std::string& description)
{
    Fail(description);
}

// ---- The host ---------------------------------------------------------------

void SoakRun::HostAction()
{
    if (!m_pApp) {
        return;
    }
    // While a landing page is open or persistence is stopped, each step only counts down. At zero
    // it closes the page or calls ChangePersistence, which cannot stop persistence again from the
    // stopped state and so restarts it.
    if (m_landingPageOpen || m_persistenceStopped) {
        if (--m_stepsToResume <= 0) {
            m_landingPageOpen ? CloseLandingPage() : ChangePersistence();
        }
        return;
    }
    // Only 30% of steps act. Of those, 25% switch forms, 25% rotate, 20% tap the banner, 20%
    // change persistence and 10% check in.
    if (RandomUnit() >= 0.3) {
        return;
    }
    const double pick = RandomUnit();
    if (pick < 0.25) {
        ShowForm(m_form == HostForm::Main ? HostForm::Second : HostForm::Main);
    } else if (pick < 0.5) {
        ++m_figures.hostActions["rotation"];
        m_landscape = !m_landscape;
        VunaDevice::Screen::Turn(*m_pApp->GetAppFrame(),
                                 m_landscape ? Osp::Ui::ORIENTATION_LANDSCAPE : Osp::Ui::ORIENTATION_PORTRAIT);
    } else if (pick < 0.7) {
        TouchBanner();
    } else if (pick < 0.9) {
        ChangePersistence();
    } else {
        ++m_figures.hostActions["host check-in"];
        // The latitude varies by up to 0.01 degrees, so successive host check-ins differ.
        m_pApp->CheckIn(LATITUDE + RandomUnit() / 100, LONGITUDE, "coffee");
        Resume();
    }
    m_pObserver->Observe();
    Settle();
}

void SoakRun::ShowForm(HostForm form)
{
    ++m_figures.hostActions["form switch"];
    m_form = form;
    // The library paints its current ad on the form's banner now, or (an
    // image ad) once the picture has come again; an ad it cannot show leaves
    // the form's banner as it was.
    if (m_recordShowable && m_recordShowsAtOnce) {
        m_expected[static_cast<int>(form)] = m_record;
    } else if (!m_recordShowable && m_expected[static_cast<int>(form)] != m_lastShown) {
        ++m_figures.olderAdAfterSwitch;
    }
    const result r = m_pApp->ShowScreen(form == HostForm::Main ? TavroSample::SampleScreen::Main
                                                               : TavroSample::SampleScreen::Second);
    if (IsFailed(r)) {
        Fail(std::string("the app could not switch forms: ") + GetErrorMessage(r));
    }
}

void SoakRun::TouchBanner()
{
    ++m_figures.hostActions["banner touch"];
    Osp::Ui::Controls::Frame& frame = *m_pApp->GetAppFrame();
    const Osp::Ui::Controls::Form* pForm = frame.GetCurrentForm();
    // The banner is found by its control name on the form now on screen.
    const Osp::Ui::Control* pBanner = pForm != nullptr ? pForm->GetControl(L"MainBannerControl", false) : nullptr;
    if (pBanner == nullptr) {
        Fail("the form on screen has no banner");
        return;
    }
    VunaDevice::Screen::Tap(frame, VunaSim::ScreenTapper::CentreOf(*pBanner));
    m_pObserver->Observe();
    Settle();
    // A landing page shows as a change of current form after the tap; it stays for 1 to 3 steps
    // before HostAction closes it.
    if (frame.GetCurrentForm() != pForm) {
        // A rich ad's landing page: the user reads it a while, then goes back.
        ++m_figures.hostActions["landing page"];
        m_landingPageOpen = true;
        m_stepsToResume = 1 + static_cast<int>(m_random() % 3);
    }
}

void SoakRun::CloseLandingPage()
{
    Osp::Ui::Controls::Frame& frame = *m_pApp->GetAppFrame();
    const Osp::Ui::Controls::Form* pHostForm =
        m_form == HostForm::Main ? m_pApp->GetMainForm() : m_pApp->GetSecondForm();
    // At most three presses of softkey 1 to get back to the host's form.
    for (int press = 0; press < 3 && frame.GetCurrentForm() != pHostForm; ++press) {
        VunaDevice::Screen::PressSoftkey(frame, Osp::Ui::Controls::SOFTKEY_1);
        m_pObserver->Observe();
        Settle();
    }
    if (frame.GetCurrentForm() != pHostForm) {
        Fail("the landing page does not go back to the host's form");
    }
    // The page is taken as closed even after a failure, so the run carries on rather than retrying
    // every step.
    m_landingPageOpen = false;
    Resume();
}

void SoakRun::ChangePersistence()
{
    const double pick = RandomUnit();
    // From running: 40% stop, 30% Persist and 30% a custom timer. From stopped, a pick below 0.4
    // also falls to Persist, so a restart is Persist 70% of the time.
    if (!m_persistenceStopped && pick < 0.4) {
        ++m_figures.hostActions["persistence off"];
        m_pApp->StopPersist();
        m_persistenceStopped = true;
        m_stepsToResume = 1 + static_cast<int>(m_random() % 4);
        return;
    }
    m_persistenceStopped = false;
    if (pick < 0.7) {
        ++m_figures.hostActions["persistence on"];
        if (!m_pApp->Persist(LATITUDE, LONGITUDE + RandomUnit() / 100, "lunch")) {
            Fail("the library could not restart its timer");
        }
    } else {
        ++m_figures.hostActions["persistence timer"];
        // ms is in the range 5000 to 154999. The bound uses it clamped to 15000 to 120000 ms: 5000
        // gives 15000 and 150000 gives 120000.
        const int ms = 5000 + static_cast<int>(m_random() % 150000);
        m_pApp->SetPersistTimer(ms);
        m_firstPeriodMs = std::min<std::int64_t>(std::max<std::int64_t>(ms, MIN_PERIOD_MS), MAX_PERSISTENCE_PERIOD_MS);
    }
    Resume();
}

void SoakRun::Resume()
{
    m_resumedAt = Now();
}

// ---- Checks -----------------------------------------------------------------

std::int64_t SoakRun::CycleBoundMs() const
{
    // A check-in may take as long as the longer of the server's interval and any first period
    // still in force.
    return std::max(m_intervalMs, m_firstPeriodMs);
}

void SoakRun::CheckBanner()
{
    if (!m_pApp) {
        return;
    }
    const Osp::Ui::Controls::Form* pForm = m_form == HostForm::Main ? m_pApp->GetMainForm() : m_pApp->GetSecondForm();
    const AdLook shown = AdLook::ReadBanner(*pForm);
    AdLook& expected = m_expected[static_cast<int>(m_form)];
    if (shown != expected) {
        Fail("the banner shows " + shown.Describe() + ", not the last good ad, " + expected.Describe());
        // Adopting what is shown means the same divergence is reported once, not on every step
        // after it.
        expected = shown;  // one report per divergence
    }
}

void SoakRun::CheckCycle()
{
    if (!m_pApp || CycleSuspended()) {
        return;
    }
    const std::int64_t since = std::max(m_lastCheckinAt, m_resumedAt);
    if (Now() - since > CycleBoundMs()) {
        Fail("no check-in for " + std::to_string(Now() - since) + " ms, the interval being " +
             std::to_string(CycleBoundMs()) + " ms");
        // Moving the resume time restarts the count, so one stall gives one failure.
        Resume();  // one report per stop
    }
}

void SoakRun::ScanLog()
{
    // Both the function name and the message are searched. The capture is cleared after each scan,
    // so each line is counted and checked once.
    for (const VunaDevice::LogEntry& entry : m_pLog->Entries()) {
        ++m_figures.logLines;
        if (entry.function.find(PASSWORD_MARK) != std::string::npos ||
            entry.message.find(PASSWORD_MARK) != std::string::npos) {
            Fail("a log line holds the password: " + entry.message);
        }
    }
    m_pLog->Clear();
}

void SoakRun::ScanEvents()
{
    // The events log is read only after the observer and server are gone, when nothing more will
    // be written to it.
    std::ifstream in(m_eventsPath);
    std::string line;
    while (std::getline(in, line)) {
        ++m_figures.eventLines;
        if (line.find(PASSWORD_MARK) != std::string::npos) {
            // Only the first 300 characters of the line go into the failure.
            Fail("an events-log line holds the password: " + line.substr(0, 300));
        }
    }
}

void SoakRun::SampleMemory()
{
    const std::size_t live = LiveHeapBytes();
    m_figures.heapPeak = std::max(m_figures.heapPeak, live);
    // The peak covers every service; the early and final medians take samples from high-resolution
    // services only.
    if (!m_highProfile) {
        return;
    }
    // tenth is at least 1. For 5000 check-ins it is 500: early samples come from check-ins 500 to
    // 999, and final samples from 4500 on.
    const int tenth = std::max(1, m_options.checkins / 10);
    if (m_figures.checkins >= tenth && m_figures.checkins < 2 * tenth) {
        m_heapEarly.push_back(live);
    } else if (m_figures.checkins >= m_options.checkins - tenth) {
        m_heapFinal.push_back(live);
    }
}

std::string SoakRun::Report() const
{
    const SoakFigures& f = m_figures;
    std::ostringstream out;
    out << "soak: seed " << m_options.seed << "\n"
        << "  check-ins:    " << f.checkins << " in " << Duration(f.virtualMs) << " of virtual time, " << f.steps
        << " steps, " << f.services << " services\n"
        << "  answers:      " << CountsText(f.answers) << "\n"
        << "  faults:       " << CountsText(f.faults) << "\n"
        << "  host actions: " << CountsText(f.hostActions) << "\n"
        << "  form switches that kept an older ad (the current ad could not be shown): " << f.olderAdAfterSwitch << "\n"
        << "  live heap:    " << KiB(f.heapEarly) << " over the second tenth, " << KiB(f.heapFinal)
        << " over the last tenth (medians, high-resolution services), peak " << KiB(f.heapPeak)
        << "; after the first release " << KiB(f.heapReleasedFirst) << ", after the last " << KiB(f.heapReleasedLast)
        << "\n"
        << "  peak resident: " << KiB(f.residentPeak) << "\n"
        << "  scanned for the password: " << f.logLines << " log lines, " << f.eventLines << " events-log lines\n"
        << "  duration:     " << f.seconds << " s\n"
        << "  failures:     " << f.failureCount << "\n";
    // Only the kept messages are listed; failureCount above may be larger.
    for (const std::string& failure : f.failures) {
        out << "    " << failure << "\n";
    }
    return out.str();
}

}  // namespace TavroSoak
