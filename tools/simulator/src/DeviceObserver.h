#pragma once
// Watches the simulated device while the sample app runs and turns what it
// sees into events: the requests the platform's HTTP client sends and the
// answers and failures that come back (an ad server's answers classified
// by what they hold), the log entries, the banner as painted,
// what is on screen (the current form and the windows above it), hand-offs
// to the browser and the phone, and the app's answers to the library's
// position requests.
//
// Everything runs on the event thread. Callbacks (requests, hand-offs) are
// recorded as they happen; log entries, the banner and the form on screen
// are read by Observe, which the simulator calls after every handler. Before
// each callback's event the log is read up, so the events keep their order.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AdInspector.h"
#include "BannerState.h"
#include "EventLog.h"
#include "NetworkProblems.h"
#include "PictureNames.h"
#include "vuna/app/AppControl.h"
#include "vuna/base/Log.h"
#include "vuna/device/AppControls.h"
#include "vuna/device/DeviceLog.h"
#include "vuna/device/Network.h"

namespace Osp { namespace Ui {
class Window;
namespace Controls {
class Form;
class Frame;
}  // namespace Controls
}}  // namespace Osp::Ui

namespace VunaSim {

class DeviceObserver : public VunaDevice::ITrafficObserver, public VunaDevice::IAppControlObserver {
public:
    explicit DeviceObserver(EventLog& events);
    ~DeviceObserver() override;
    DeviceObserver(const DeviceObserver&) = delete;
    DeviceObserver& operator=(const DeviceObserver&) = delete;

    // Starts watching; t counts from now.
    void Attach();
    // Stops watching the platform (idempotent).
    void Detach();

    // The frame to watch for banner and form changes; null stops that.
    void SetFrame(Osp::Ui::Controls::Frame* pFrame) { m_pFrame = pFrame; }
    // Told of every hand-off, after its event is written (the simulator
    // shows the application's screen).
    typedef std::function<void(const std::string& appControlId, const std::vector<std::string>& arguments)>
        HandoffHandler;
    void SetHandoffHandler(HandoffHandler handler) { m_onHandoff = std::move(handler); }
    PictureNames& GetPictureNames() { return m_names; }
    // Describes the map on screen ("" when none shows); a change of it is a
    // change of the view, written with the view's event as "map".
    typedef std::function<std::string()> MapReader;
    void SetMapReader(MapReader reader) { m_readMap = std::move(reader); }
    // Told, once per ad server, that it cannot be reached or refuses the
    // app (NetworkProblems), after the event is written.
    typedef std::function<void(const std::string& message)> ProblemHandler;
    void SetProblemHandler(ProblemHandler handler) { m_onProblem = std::move(handler); }

    // Told of the check-ins, their answers and the reports as they pass (not
    // owned; null stops that).
    void SetInspector(AdInspector* pInspector) { m_pInspector = pInspector; }

    // Reads what changed since the last call.
    void Observe();
    // Records an event of the simulator's own (a script step, the app's answer).
    void Record(const std::string& kind, const JsonLine& fields);

    void OnRequestSent(const VunaDevice::TrafficRequest& request) override;
    void OnAnswerReceived(const VunaDevice::TrafficAnswer& answer) override;
    void OnExchangeFailed(const VunaDevice::TrafficFailure& failure) override;
    void OnAppControlStarted(const Osp::Base::String& appControlId,
                             const std::vector<Osp::Base::String>& arguments) override;

    std::int64_t Now() const;

    // The name the events give a form: its control name, else its title.
    static std::string FormName(const Osp::Ui::Controls::Form& form);
    // The name the events give a window: its control name, else its kind.
    static std::string WindowName(const Osp::Ui::Window& window);

private:
    void DrainLog();
    std::string TakeExchangeKind(std::uint64_t id);
    void ObserveScreen();
    void TellProblem(const std::string& message);

    EventLog& m_events;
    std::unique_ptr<VunaDevice::LogCapture> m_pLog;
    Osp::Ui::Controls::Frame* m_pFrame = nullptr;  // the app's; not owned
    PictureNames m_names;
    std::int64_t m_startTicks = 0;
    bool m_attached = false;
    HandoffHandler m_onHandoff;
    // The kind of each exchange on the wire ("config", "checkin" ...), by
    // its traffic id; an entry goes when its answer or failure arrives.
    std::map<std::uint64_t, std::string> m_exchangeKinds;
    MapReader m_readMap;
    NetworkProblems m_problems;
    ProblemHandler m_onProblem;
    AdInspector* m_pInspector = nullptr;  // not owned
    std::string m_lastView;               // the form and windows last written as a view event
    BannerState m_lastBanner;
};

}  // namespace VunaSim
