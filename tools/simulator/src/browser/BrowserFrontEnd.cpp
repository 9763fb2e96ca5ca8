/*
 * BrowserFrontEnd joins a live device to the browser pages. Run splits time into slices of device
 * time, server polling, Tick and page serving. Callbacks from pages (OnPageOpened, OnPageMessage)
 * and from the device (OnEventLine, OnHandoff) only broadcast and set m_screenDirty or
 * m_statsWanted. Tick consumes those flags: it renders at most once per RENDER_INTERVAL, starts a
 * stats fetch at most once per STATS_INTERVAL, and pushes state, inspector and end messages. Stats
 * arrive later through OnStats, reached through a weak pointer, so a late answer after destruction
 * is dropped.
 */
#include "BrowserFrontEnd.h"

#include "DeviceWebServer.h"
#include "PageMessages.h"
#include "StatsClient.h"
#include "TerminalText.h"

namespace VunaSim {

namespace {

// The events log's answer to a report: the ad server recorded one more.
bool IsReportReply(const std::string& line)
{
    // A plain substring match on the event line, so it relies on these keys being written in this
    // order with no spaces.
    return line.find("\"kind\":\"reply\",\"request\":\"action\"") != std::string::npos;
}

// The events log's answer to a check-in: the server traced why it chose its ad.
bool IsCheckinAnswer(const std::string& line)
{
    return line.find("\"kind\":\"answer\",\"request\":\"checkin\"") != std::string::npos;
}

}  // namespace

BrowserFrontEnd::BrowserFrontEnd(LiveDevice& device, PageChannel& pages, Settings settings)
    : m_device(device), m_pages(pages), m_settings(std::move(settings)),
      m_pSelf(std::make_shared<BrowserFrontEnd*>(this))
{
    // Unset again in the destructor, so the device never calls a destroyed listener.
    m_device.SetListener(this);
}

BrowserFrontEnd::~BrowserFrontEnd()
{
    m_device.SetListener(nullptr);
}

void BrowserFrontEnd::Run(DeviceWebServer& server, const volatile std::sig_atomic_t& stop)
{
    server.SetListener(this);
    while (stop == 0) {
        // Taken before the device runs, so the device's own time counts towards the slice.
        const Clock::time_point sliceEnd = Clock::now() + std::chrono::milliseconds(SLICE_MS);
        if (m_device.RunRealTime(SLICE_MS, m_speed)) {
            m_screenDirty = true;
        }
        server.Poll();
        Tick(Clock::now());
        // A device with nothing to wait for (no app, or its clock paced by
        // us) returns at once: the rest of the slice goes to the pages, so
        // that the loop does not spin.
        server.RunUntil(sliceEnd);
    }
    server.SetListener(nullptr);
}

void BrowserFrontEnd::Tick(Clock::time_point now)
{
    // A dirty screen stays dirty until the interval has passed, so a change made just after a
    // render is drawn by a later Tick.
    if (m_screenDirty && now - m_lastRender >= RENDER_INTERVAL) {
        m_screenDirty = false;
        m_lastRender = now;
        RenderIfChanged();
    }
    // m_statsWanted stays set while a fetch runs, so a request made during it starts a new fetch
    // once that one ends and the interval has passed.
    if (m_statsWanted && !m_statsFetching && now - m_lastStats >= STATS_INTERVAL) {
        m_statsWanted = false;
        m_lastStats = now;
        FetchStats();
    }
    SendStateIfChanged();
    SendInspectorIfChanged();
    // Sent once per app; Carry clears m_endSent when a new profile starts the app again.
    if (m_device.IsAppEnded() && !m_endSent) {
        m_endSent = true;
        m_pages.BroadcastText(PageMessages::Ended());
    }
}

void BrowserFrontEnd::OnPageOpened(std::uint64_t socketId)
{
    // Updating m_lastState here keeps SendStateIfChanged from rebroadcasting the same state to
    // every page.
    m_lastState = PageMessages::Device(m_device.GetState(), m_speed, m_settings.serverUrl);
    m_pages.SendText(socketId, m_lastState);
    if (m_pFrame) {
        m_pages.SendBinary(socketId, m_pFrame);
    } else {
        // With no frame yet, any screen that encodes counts as changed and is broadcast.
        RenderIfChanged();  // to every page, this one included
    }
    // The new page catches up on at most EVENT_HISTORY past events.
    for (const std::string& event : m_recentEvents) {
        m_pages.SendText(socketId, event);
    }
    if (AdInspector* pInspector = m_device.GetInspector()) {
        m_pages.SendText(socketId, pInspector->Message());
        // An answer number of 0 means no answer has come yet, so there is no raw message to send.
        if (pInspector->GetAnswerNumber() != 0) {
            m_pages.SendText(socketId, pInspector->RawMessage());
        }
    }
    // The last reports now, fresh ones once fetched (never waited for here).
    if (!m_statsMessage.empty()) {
        m_pages.SendText(socketId, m_statsMessage);
    }
    // The next Tick after STATS_INTERVAL fetches fresh reports for every page.
    m_statsWanted = true;
    if (m_endSent) {
        m_pages.SendText(socketId, PageMessages::Ended());
    }
}

void BrowserFrontEnd::OnPageMessage(std::uint64_t socketId, const std::string& text)
{
    BrowserCommand command;
    std::string error;
    const bool parsed = BrowserCommand::Parse(text, command, error);
    // A locate bypasses Carry and does not mark the screen dirty.
    if (parsed && command.kind == CommandKind::Locate) {
        // A locate only looks; the screen and the state stay as they were.
        Locate(socketId, command);
        return;
    }
    const bool ok = parsed && Carry(command, error);
    if (!ok) {
        *m_settings.pLog << "vuna-sim: a page's message was refused: " << EscapeControls(error)
                         << " (BrowserFrontEnd::OnPageMessage, " << __LINE__ << ")" << std::endl;
    }
    // The page's own id is echoed, with an empty error on success; a refused message with an id is
    // answered too.
    if (command.hasId) {
        m_pages.SendText(socketId, PageMessages::Result(command.id, ok ? std::string() : error));
    }
    // Set even when the command was refused.
    m_screenDirty = true;
    SendStateIfChanged();
}

bool BrowserFrontEnd::Carry(const BrowserCommand& command, std::string& error)
{
    // Once the app has ended, only a profile (which restarts it) or a speed change is carried out.
    if (m_device.IsAppEnded() && command.kind != CommandKind::Profile && command.kind != CommandKind::Speed) {
        error = "the app has ended; choose a profile to start it again";
        return false;
    }
    switch (command.kind) {
    case CommandKind::Touch:
        return m_device.Touch(command.phase, command.x, command.y, error);
    case CommandKind::Key:
        return m_device.PressKey(command.key, error);
    case CommandKind::Rotate:
        return m_device.Rotate(error);
    case CommandKind::Form:
        return m_device.SwitchForm(error);
    case CommandKind::Profile:
        if (!m_device.SetProfile(command.profile, error)) {
            return false;
        }
        // A new app: a new screen, and its end is yet to come.
        m_pFrame.reset();
        m_endSent = false;
        return true;
    case CommandKind::Speed:
        m_speed = command.speed;
        return true;
    case CommandKind::Step:
        return m_device.RunStepLine(command.text, error);
    case CommandKind::Locate:
        // OnPageMessage sends locates to Locate, so this is reached only if Carry is called with
        // one.
        break;
    }
    error = "not a command the device carries out";
    return false;
}

void BrowserFrontEnd::Locate(std::uint64_t socketId, const BrowserCommand& command)
{
    LocatedArea area;
    std::string error;
    if (m_device.Locate(command.text, area, error)) {
        m_pages.SendText(socketId, PageMessages::Located(command, area));
    } else {
        m_pages.SendText(socketId, PageMessages::NotLocated(command, error));
    }
    if (command.hasId) {
        m_pages.SendText(socketId, PageMessages::Result(command.id, error));
    }
}

bool BrowserFrontEnd::ReadScreen(std::string& png)
{
    // The frame the pages have (rendered at most RENDER_INTERVAL ago while
    // the screen changes): any client may ask any number of times, and an
    // encoding each time would take the device's thread.
    if (m_pFrame) {
        // Hands out a copy of the cached PNG.
        png = *m_pFrame;
        return true;
    }
    // Before the first render there is no cache, so the screen is encoded now.
    return m_device.EncodeScreen(png);
}

void BrowserFrontEnd::OnEventLine(const std::string& line)
{
    m_screenDirty = true;
    std::string message = PageMessages::Event(line);
    m_pages.BroadcastText(message);
    m_recentEvents.push_back(std::move(message));
    // Keeps only the newest EVENT_HISTORY messages for pages that open later.
    if (m_recentEvents.size() > EVENT_HISTORY) {
        m_recentEvents.pop_front();
    }
    // A new report or check-in answer changes the server's stats, so a fetch is requested.
    if (IsReportReply(line) || IsCheckinAnswer(line)) {
        m_statsWanted = true;
    }
}

void BrowserFrontEnd::OnHandoff(const std::string& app, const std::vector<std::string>& arguments)
{
    m_screenDirty = true;
    m_pages.BroadcastText(PageMessages::Handoff(app, arguments));
}

void BrowserFrontEnd::SendStateIfChanged()
{
    const std::string state = PageMessages::Device(m_device.GetState(), m_speed, m_settings.serverUrl);
    // Compares the whole serialized state, so any change in device state, speed or server URL is
    // sent.
    if (state != m_lastState) {
        m_lastState = state;
        m_pages.BroadcastText(state);
    }
}

void BrowserFrontEnd::SendInspectorIfChanged()
{
    const AdInspector* pInspector = m_device.GetInspector();
    if (pInspector == nullptr) {
        return;
    }
    // The raw answer goes out when a new answer arrives, and the summary when its version changes;
    // the two are tracked apart.
    if (pInspector->GetAnswerNumber() != m_rawAnswerSent) {
        m_rawAnswerSent = pInspector->GetAnswerNumber();
        m_pages.BroadcastText(pInspector->RawMessage());
    }
    if (pInspector->GetVersion() != m_inspectorVersionSent) {
        m_inspectorVersionSent = pInspector->GetVersion();
        m_pages.BroadcastText(pInspector->Message());
    }
}

void BrowserFrontEnd::RenderIfChanged()
{
    std::string png;
    if (!m_device.EncodeScreen(png)) {
        return;
    }
    // A frame identical to the last one is not sent again.
    if (m_pFrame && *m_pFrame == png) {
        return;
    }
    // One shared buffer is handed to every page and kept for pages that open later.
    m_pFrame = std::make_shared<const std::string>(std::move(png));
    m_pages.BroadcastBinary(m_pFrame);
}

void BrowserFrontEnd::FetchStats()
{
    // Without a fetch function, m_statsFetching is never set and no stats are ever requested.
    if (!m_settings.fetchStats) {
        return;
    }
    m_statsFetching = true;
    const std::weak_ptr<BrowserFrontEnd*> self = m_pSelf;
    m_settings.fetchStats([self](const StatsResult& result) {
        if (const std::shared_ptr<BrowserFrontEnd*> alive = self.lock()) {
            (*alive)->OnStats(result);
        }
    });
}

void BrowserFrontEnd::OnStats(const StatsResult& result)
{
    m_statsFetching = false;
    if (!result.ok) {
        // Only the first failure of a run is logged, but the inspector is told about each one.
        if (!m_statsFailing) {
            *m_settings.pLog << "vuna-sim: the ad server's reports cannot be read: " << EscapeControls(result.error)
                             << " (BrowserFrontEnd::OnStats, " << __LINE__ << ")" << std::endl;
        }
        m_statsFailing = true;
        if (AdInspector* pInspector = m_device.GetInspector()) {
            pInspector->OnServerStatsFailed("its /stats cannot be read (" + result.error + ")");
        }
        return;
    }
    m_statsFailing = false;
    if (AdInspector* pInspector = m_device.GetInspector()) {
        pInspector->OnServerStats(result.body, result.cut);
    }
    // Kept so that pages opened later get the latest counts at once.
    m_statsMessage = PageMessages::Stats(StatsClient::CountReports(result.body), result.cut);
    m_pages.BroadcastText(m_statsMessage);
}

}  // namespace VunaSim
