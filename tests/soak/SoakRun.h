#pragma once
// The fault soak: the sample app with the library runs check-in after
// check-in in virtual time against the soak's ad server, which mixes good
// answers with faults, while the host switches forms, turns the device,
// touches the banner, stops and restarts persistence mode, and now and then
// ends the app and starts it again (a release and a new service). After
// every step the run checks that the banner shows the last ad the library
// could show, that the next check-in is not overdue, and that no log line
// holds the client's password; at the end, the events log as well and that
// the live heap stayed flat.

#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "AdLook.h"
#include "DeviceObserver.h"
#include "EventLog.h"
#include "SoakServer.h"
#include "vuna/base/Log.h"
#include "vuna/device/DeviceLog.h"
#include "vuna/device/Network.h"

namespace TavroSample {
class SampleApp;
}

namespace TavroSoak {

struct SoakOptions {
    int checkins = 500;
    std::uint64_t seed = 1;
    std::string eventsPath;  // empty: a temporary file, removed at the end
};

struct SoakFigures {
    int checkins = 0;
    int services = 0;
    int steps = 0;
    std::int64_t virtualMs = 0;
    double seconds = 0;
    std::map<std::string, int> answers;
    std::map<std::string, int> faults;
    std::map<std::string, int> hostActions;
    std::size_t heapEarly = 0;  // median live heap over the second tenth of the check-ins
    std::size_t heapFinal = 0;  // median over the last tenth
    std::size_t heapPeak = 0;
    std::size_t heapReleasedFirst = 0;  // with the app ended and the library released
    std::size_t heapReleasedLast = 0;
    std::size_t residentPeak = 0;
    // Switches to a form whose banner kept an older ad than the last one
    // shown, because the library's current ad is one it cannot show.
    int olderAdAfterSwitch = 0;
    std::size_t logLines = 0;
    std::size_t eventLines = 0;
    int failureCount = 0;
    std::vector<std::string> failures;  // the first ones, with the virtual time they were seen at
};

class SoakRun : public IServerOutcomes, public VunaDevice::ITrafficObserver {
public:
    explicit SoakRun(const SoakOptions& options);
    ~SoakRun() override;
    SoakRun(const SoakRun&) = delete;
    SoakRun& operator=(const SoakRun&) = delete;

    // Runs the soak; true when every check held.
    bool Run();
    const SoakFigures& GetFigures() const { return m_figures; }
    // The figures as the run prints them.
    std::string Report() const;

    // The password the host gives the library; the scans look for its first word.
    static const char* const CLIENT_PASSWORD;
    static const char* const PASSWORD_MARK;

    void OnConfigurationDelivered(int intervalSeconds) override;
    void OnCheckinReceived() override;
    void OnAdTaken(const AdLook& look, bool showsAtOnce) override;
    void OnUnshowableAdTaken() override;
    void OnPictureDelivered(const AdLook& look) override;
    void OnProtocolProblem(const std::string& description) override;
    void OnRequestSent(const VunaDevice::TrafficRequest& request) override;
    void OnAnswerReceived(const VunaDevice::TrafficAnswer& answer) override;
    void OnExchangeFailed(const VunaDevice::TrafficFailure& failure) override;

private:
    enum class HostForm { Main = 0, Second = 1 };

    void StartApp();
    void EndApp();
    void Restart();
    // Runs the event loop until nothing is left to do but wait for time:
    // every request reached the server, and only exchanges the server holds
    // on purpose are still on the wire.
    void Settle();
    bool IsQuiet() const;
    void Step();
    void HostAction();
    void ShowForm(HostForm form);
    void TouchBanner();
    void ChangePersistence();
    void CloseLandingPage();

    void CheckBanner();
    void CheckCycle();
    void ScanLog();
    void ScanEvents();
    void SampleMemory();
    void Fail(const std::string& what);
    void Resume();
    bool CycleSuspended() const { return m_persistenceStopped || m_landingPageOpen; }
    std::int64_t CycleBoundMs() const;
    std::int64_t Now() const;
    double RandomUnit();

    SoakOptions m_options;
    std::mt19937_64 m_random;
    std::string m_eventsPath;
    bool m_eventsTemporary = false;
    SoakFigures m_figures;

    VunaSim::EventLog m_events;
    std::unique_ptr<VunaSim::DeviceObserver> m_pObserver;
    std::unique_ptr<VunaDevice::LogCapture> m_pLog;
    std::unique_ptr<SoakServer> m_pServer;
    std::unique_ptr<TavroSample::SampleApp> m_pApp;
    std::size_t m_requestsSubmitted = 0;
    std::int64_t m_startTicks = 0;

    // What the banner of each host form should show, and the library's current ad.
    AdLook m_expected[2];
    HostForm m_form = HostForm::Main;
    bool m_recordShowable = false;
    bool m_recordShowsAtOnce = false;
    AdLook m_record;
    AdLook m_lastShown;  // the last ad the library showed, on any form

    // The ad cycle: when the next check-in is due at the latest.
    std::int64_t m_intervalMs = 0;
    std::int64_t m_firstPeriodMs = 0;  // a persistence interval set for the period under way
    std::int64_t m_lastCheckinAt = 0;
    std::int64_t m_resumedAt = 0;
    bool m_persistenceStopped = false;
    bool m_landingPageOpen = false;
    int m_stepsToResume = 0;
    bool m_landscape = false;
    bool m_highProfile = true;
    int m_nextRestartAt = 0;

    std::vector<std::size_t> m_heapEarly;
    std::vector<std::size_t> m_heapFinal;
};

}  // namespace TavroSoak
