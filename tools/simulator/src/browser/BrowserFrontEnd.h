#pragma once
// The device in the browser: runs the device in real time at the page's
// chosen speed, polls the web server between slices, carries out what the
// pages ask (see BrowserCommand), and keeps every page up to date: the
// screen (rendered at most every RENDER_INTERVAL while something happened,
// sent when its bytes changed), the device's state, every events-log line
// (the last EVENT_HISTORY of them for a page that connects later), hand-offs,
// the ad server's recorded reports, the ad inspector (the ad the last
// check-in brought, why, the reports sent and their answers; the raw answer
// only when a new one came), and the app's end.
//
// The reports are fetched asynchronously (at most one fetch at a time, at
// most once per STATS_INTERVAL, after a report or a check-in was answered
// or a page opened), so that neither opening a page nor a slow or huge /stats holds
// the device or other pages' commands; a page that opens gets the last
// reports at once.
//
// Everything runs on one thread: the device's event thread, which also
// polls the web server (and so runs the fetches' handlers).

#include <chrono>
#include <csignal>
#include <cstdint>
#include <deque>
#include <functional>
#include <iostream>
#include <memory>
#include <string>

#include "BrowserCommand.h"
#include "LiveDevice.h"
#include "PageChannel.h"
#include "PageListener.h"
#include "StatsClient.h"

namespace VunaSim {

class DeviceWebServer;

class BrowserFrontEnd : public PageListener, public LiveDevice::Listener {
public:
    typedef std::chrono::steady_clock Clock;
    static constexpr std::chrono::milliseconds RENDER_INTERVAL{100};
    static constexpr std::chrono::milliseconds STATS_INTERVAL{1000};
    static constexpr int SLICE_MS = 20;
    static constexpr std::size_t EVENT_HISTORY = 200;

    // Starts fetching the ad server's /stats and returns at once; done is
    // called later, on this thread, from the server's Poll.
    typedef std::function<void(StatsClient::Done done)> StatsFetcher;

    struct Settings {
        std::string serverUrl;            // the ad server, as the page shows it
        StatsFetcher fetchStats;          // null: no statistics are sent
        std::ostream* pLog = &std::cerr;  // refusals and troubles, each control character escaped
    };

    // device and pages must outlive the front-end; it listens to the device
    // from construction to destruction.
    BrowserFrontEnd(LiveDevice& device, PageChannel& pages, Settings settings);
    ~BrowserFrontEnd() override;
    BrowserFrontEnd(const BrowserFrontEnd&) = delete;
    BrowserFrontEnd& operator=(const BrowserFrontEnd&) = delete;

    // Until stop is set: the device, the server and Tick in turn. The
    // front-end is the server's listener meanwhile.
    void Run(DeviceWebServer& server, const volatile std::sig_atomic_t& stop);
    // The timed part of the loop: the screen, the statistics, the app's end.
    void Tick(Clock::time_point now);
    double GetSpeed() const { return m_speed; }

    // PageListener
    void OnPageOpened(std::uint64_t socketId) override;
    void OnPageMessage(std::uint64_t socketId, const std::string& text) override;
    bool ReadScreen(std::string& png) override;

    // LiveDevice::Listener
    void OnEventLine(const std::string& line) override;
    void OnHandoff(const std::string& app, const std::vector<std::string>& arguments) override;

private:
    // Carries out a command that parsed; false with a message.
    bool Carry(const BrowserCommand& command, std::string& error);
    void Locate(std::uint64_t socketId, const BrowserCommand& command);
    // The device's state message when it differs from the last one sent.
    void SendStateIfChanged();
    // The ad inspector's messages when they changed since last sent.
    void SendInspectorIfChanged();
    void RenderIfChanged();
    void FetchStats();
    void OnStats(const StatsResult& result);

    LiveDevice& m_device;
    PageChannel& m_pages;
    Settings m_settings;
    double m_speed = 1.0;
    bool m_screenDirty = true;  // something happened since the screen was last rendered
    Clock::time_point m_lastRender;
    std::shared_ptr<const std::string> m_pFrame;  // the last screen sent
    std::string m_lastState;                      // the last device message sent
    std::deque<std::string> m_recentEvents;       // as event messages
    bool m_statsWanted = false;                   // a report was answered or a page opened since the last fetch
    bool m_statsFetching = false;                 // a fetch is under way
    bool m_statsFailing = false;                  // the last fetch failed (told once until one works)
    Clock::time_point m_lastStats;
    std::string m_statsMessage;  // the last reports sent, for pages that open later
    // Fetches in flight hold this weakly: none reaches a front-end that is gone.
    std::shared_ptr<BrowserFrontEnd*> m_pSelf;
    bool m_endSent = false;
    std::uint64_t m_inspectorVersionSent = 0;
    std::uint64_t m_rawAnswerSent = 0;
};

}  // namespace VunaSim
