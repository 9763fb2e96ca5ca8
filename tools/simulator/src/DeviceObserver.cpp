/*
 * Turns what happens on the simulated device into timed events in the EventLog. The platform's
 * network and app-control hooks call the On... methods directly, while log entries and the screen
 * are only picked up when Observe is called. Attach registers this object with both hooks and
 * starts a fresh log capture and a fresh clock; Detach undoes all of it. Every path drains the
 * captured log before writing its own event, so log lines always come ahead of the event that
 * followed them. Request kinds are remembered by traffic id until that exchange's answer or
 * failure arrives.
 */
#include "DeviceObserver.h"

#include "AdAnswer.h"
#include "AdRequest.h"
#include "PlatformText.h"
#include "TextParse.h"
#include "vuna/device/AppControls.h"
#include "vuna/device/DeviceClock.h"
#include "vuna/device/DeviceLog.h"
#include "vuna/device/Network.h"
#include "vuna/ui/Window.h"
#include "vuna/ui/controls/Form.h"
#include "vuna/ui/controls/Frame.h"
#include "vuna/ui/controls/OptionMenu.h"
#include "vuna/ui/controls/Popup.h"

namespace VunaSim {

using VunaDevice::DeviceClock;

namespace {

// Maps a log level to the word written as "level"; None, and any value not listed, falls through
// to "none".
const char* LevelName(Osp::Base::LogLevel level)
{
    switch (level) {
    case Osp::Base::LogLevel::Debug:
        return "debug";
    case Osp::Base::LogLevel::Info:
        return "info";
    case Osp::Base::LogLevel::Exception:
        return "exception";
    case Osp::Base::LogLevel::None:
        break;
    }
    return "none";
}

}  // namespace

// Only a reference is kept, so the EventLog must outlive this observer.
DeviceObserver::DeviceObserver(EventLog& events) : m_events(events) {}

DeviceObserver::~DeviceObserver()
{
    // Detach is a no-op when never attached, so destroying an unattached observer is harmless.
    Detach();
}

void DeviceObserver::Attach()
{
    // Resets time zero: every later Now() counts from this call.
    m_startTicks = DeviceClock::GetTicks();
    // A new capture replaces any earlier one, so entries logged before Attach are never read.
    m_pLog.reset(new VunaDevice::LogCapture);
    VunaDevice::Network::SetTrafficObserver(this);
    VunaDevice::AppControls::SetObserver(this);
    m_attached = true;
}

void DeviceObserver::Detach()
{
    if (!m_attached) {
        return;
    }
    // Pending log entries are written while the capture still exists, before it is dropped below.
    DrainLog();
    VunaDevice::Network::SetTrafficObserver(nullptr);
    VunaDevice::AppControls::SetObserver(nullptr);
    m_pLog.reset();
    m_pFrame = nullptr;
    m_attached = false;
}

std::int64_t DeviceObserver::Now() const
{
    // Before Attach, m_startTicks is 0, so this returns the raw device ticks.
    return DeviceClock::GetTicks() - m_startTicks;
}

void DeviceObserver::Record(const std::string& kind, const JsonLine& fields)
{
    // Draining first puts any log lines written before this call ahead of the simulator's own
    // event.
    DrainLog();
    m_events.Write(Now(), kind, fields);
}

void DeviceObserver::Observe()
{
    DrainLog();
    ObserveScreen();
}

void DeviceObserver::DrainLog()
{
    // Null before Attach and after Detach, when there is nothing to read.
    if (!m_pLog) {
        return;
    }
    // Copied first: writing an event never logs, but a log entry must not be
    // read twice if it did.
    const std::vector<VunaDevice::LogEntry> entries = m_pLog->Entries();
    m_pLog->Clear();
    for (const VunaDevice::LogEntry& entry : entries) {
        JsonLine fields;
        fields.Add("level", LevelName(entry.level))
            .Add("function", entry.function)
            .Add("line", entry.line)
            .Add("message", entry.message);
        m_events.Write(Now(), "log", fields);
    }
}

std::string DeviceObserver::FormName(const Osp::Ui::Controls::Form& form)
{
    // Falls back to the title only when the control name is empty; both may be empty, giving "".
    const std::string name = ToUtf8(form.GetName());
    return name.empty() ? ToUtf8(form.GetTitleText()) : name;
}

std::string DeviceObserver::WindowName(const Osp::Ui::Window& window)
{
    const std::string name = ToUtf8(window.GetName());
    if (!name.empty()) {
        return name;
    }
    // A named window keeps its name; otherwise an OptionMenu is tried before the Popup test, and
    // anything else is plain "Window".
    if (dynamic_cast<const Osp::Ui::Controls::OptionMenu*>(&window) != nullptr) {
        return "OptionMenu";
    }
    if (const auto* pPopup = dynamic_cast<const Osp::Ui::Controls::Popup*>(&window)) {
        // For example, an unnamed popup titled "Help" becomes "Popup Help".
        return "Popup " + ToUtf8(pPopup->GetTitleText());
    }
    return "Window";
}

void DeviceObserver::ObserveScreen()
{
    if (m_pFrame == nullptr) {
        return;
    }
    const Osp::Ui::Controls::Form* pForm = m_pFrame->GetCurrentForm();
    // With no current form, the form part of the view is "" and the banner check below is skipped.
    const std::string formName = pForm == nullptr ? std::string() : FormName(*pForm);
    std::vector<std::string> windows;
    std::string view = formName;
    // The view text joins the form, each window name and the map with newlines, e.g. "Main\nPopup
    // Help\n" for one popup and no map; any change in it writes a new view event.
    for (int i = 0; i < m_pFrame->GetWindowCount(); ++i) {
        windows.push_back(WindowName(*m_pFrame->GetWindow(i)));
        view += "\n" + windows.back();
    }
    const std::string map = m_readMap ? m_readMap() : std::string();
    view += "\n" + map;
    // The view always ends in "\n", so it never equals the initial empty m_lastView, and the first
    // call with a frame always writes a view event.
    if (view != m_lastView) {
        m_lastView = view;
        JsonLine fields;
        fields.Add("form", formName);
        if (!windows.empty()) {
            fields.Add("windows", windows);
        }
        if (!map.empty()) {
            fields.Add("map", map);
        }
        m_events.Write(Now(), "view", fields);
    }
    if (pForm == nullptr) {
        return;
    }
    const BannerState banner = BannerState::Read(*pForm, formName, m_names);
    // Only a banner that is present and differs from the last one written is recorded; a banner
    // that disappears is not, and m_lastBanner keeps the old value.
    if (banner.present && banner != m_lastBanner) {
        m_lastBanner = banner;
        JsonLine fields;
        banner.AddTo(fields);
        m_events.Write(Now(), "banner", fields);
    }
}

void DeviceObserver::OnRequestSent(const VunaDevice::TrafficRequest& sent)
{
    DrainLog();
    // The URL is redacted before it is parsed, so the event's "url" is the redacted form.
    const AdRequest request = AdRequest::FromUrl(Osp::Base::Log::Redact(sent.uri));
    m_events.CountRequest(request.kind);
    // Remembered by id so that the answer or failure for this exchange can be labelled with its
    // kind.
    m_exchangeKinds[sent.id] = request.kind;
    JsonLine fields;
    fields.Add("type", request.kind).Add("url", request.url);
    if (request.kind == "checkin") {
        fields.Add("geo", request.GetDecoded("geoLocation")).Add("keywords", request.GetDecoded("keywords"));
    }
    m_events.Write(Now(), "request", fields);
    if (m_pInspector != nullptr && request.kind == "checkin") {
        m_pInspector->OnCheckinSent(sent.id, Now(), request);
    }
    // An "action" request writes a second, "report" event right after its "request" event, built
    // from the typ, cid and sid parameters.
    if (request.kind == "action") {
        if (m_pInspector != nullptr) {
            m_pInspector->OnReportSent(sent.id, Now(), request);
        }
        const std::string action = request.Get("typ");
        m_events.CountReport(action);
        m_events.Write(Now(), "report",
                       JsonLine().Add("action", action).Add("cid", request.Get("cid")).Add("sid", request.Get("sid")));
    }
}

std::string DeviceObserver::TakeExchangeKind(std::uint64_t id)
{
    const auto found = m_exchangeKinds.find(id);
    if (found == m_exchangeKinds.end()) {
        // An id never seen by OnRequestSent, or one already taken, is reported as "other".
        return "other";
    }
    const std::string kind = found->second;
    // Erased so each id is consumed once and the map does not grow with finished exchanges.
    m_exchangeKinds.erase(found);
    return kind;
}

void DeviceObserver::OnAnswerReceived(const VunaDevice::TrafficAnswer& answer)
{
    DrainLog();
    // Takes the kind out of m_exchangeKinds, so a second answer for the same id is classified as
    // "other".
    const std::string request = TakeExchangeKind(answer.id);
    JsonLine fields;
    fields.Add("request", request)
        .Add("status", answer.status)
        .Add("bytes", static_cast<std::int64_t>(answer.bodyBytes));
    // Only the answers to configuration requests and check-ins carry an ad
    // ("answer" events, counted by kind); pictures and the answers to
    // reports are "reply" events.
    if (request != "config" && request != "checkin") {
        m_events.Write(Now(), "reply", fields);
        if (m_pInspector != nullptr && request == "action") {
            m_pInspector->OnReportAnswered(answer.id, Now(), answer.status, answer.body);
        }
        return;
    }
    const std::string type =
        AdAnswer::Kind(answer.body, answer.body.size() == answer.bodyBytes, DeviceClock::GetWallTime());
    m_events.CountAnswer(type);
    fields.Add("type", type);
    if (request == "checkin") {
        // Which ad, when the answer names it (a Halvex ad names its campaign and advertiser).
        const AdFields ad = AdFields::Read(answer.body);
        if (!ad.campaignId.empty()) {
            fields.Add("campaign", ad.campaignId);
        }
        if (!ad.advertiser.empty()) {
            fields.Add("advertiser", ad.advertiser);
        }
        if (m_pInspector != nullptr) {
            m_pInspector->OnCheckinAnswered(answer.id, Now(), answer.status, type, answer.body, answer.bodyBytes);
        }
    }
    m_events.Write(Now(), "answer", fields);
    // Runs only for config and check-in answers, after their event is written; other answers
    // returned early above.
    TellProblem(m_problems.OnAnswer(request, answer.uri, answer.status, answer.body));
}

void DeviceObserver::TellProblem(const std::string& message)
{
    // An empty message means NetworkProblems has nothing new to tell.
    if (!message.empty() && m_onProblem) {
        m_onProblem(message);
    }
}

void DeviceObserver::OnExchangeFailed(const VunaDevice::TrafficFailure& failure)
{
    DrainLog();
    const std::string request = TakeExchangeKind(failure.id);
    const std::string server = NetworkProblems::OriginOf(Osp::Base::Log::Redact(failure.uri));
    // Cancellation wins; otherwise the failure's own detail, and only when that is empty, the
    // generic text for its reason code.
    const std::string reason = failure.cancelled        ? std::string("cancelled")
                               : failure.detail.empty() ? NetworkProblems::ReasonText(failure.reason)
                                                        : failure.detail;
    m_events.Write(Now(), "failure", JsonLine().Add("request", request).Add("server", server).Add("reason", reason));
    if (m_pInspector != nullptr) {
        m_pInspector->OnExchangeFailed(failure.id, Now(), server, reason);
    }
    // Cancelled exchanges are still written as events, but they are neither counted in the summary
    // nor reported as problems.
    if (!failure.cancelled) {
        m_events.CountFailure(server, reason);
        TellProblem(m_problems.OnFailure(request, failure.uri, reason));
    }
}

void DeviceObserver::OnAppControlStarted(const Osp::Base::String& appControlId,
                                         const std::vector<Osp::Base::String>& arguments)
{
    DrainLog();
    std::vector<std::string> texts;
    for (const Osp::Base::String& argument : arguments) {
        texts.push_back(ToUtf8(argument));
    }
    const std::string id = ToUtf8(appControlId);
    // The event is written before the handler runs, so the hand-off shows up in the log before
    // anything the handler causes.
    m_events.Write(Now(), "app-control", JsonLine().Add("id", id).Add("args", texts));
    if (m_onHandoff) {
        m_onHandoff(id, texts);
    }
}

}  // namespace VunaSim
