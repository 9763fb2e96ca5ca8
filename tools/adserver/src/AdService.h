#pragma once

#include "AdStore.h"
#include "AnswerCache.h"
#include "CheckinLog.h"
#include "HttpAnswer.h"
#include "OpenLsService.h"
#include "PictureCache.h"
#include "QueryString.h"
#include "StatsWriter.h"

#include <chrono>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>

namespace adserver {

// The ad protocol, apart from HTTP: turns a request target into an answer.
//
//   /rest/ad/xml?a=sdkconfigxml     configuration (rotation interval of the account)
//   /rest/ad/xml?a=endusercheckin   the next matching ad for the device, or an error ad
//   /rest/ad/xml?a=enduseractions   records an action or impression report
//   /images/<name>.png              pictures of image ads
//   /                               the server's own page (StatusPage), for a client on this
//                                   machine only: the campaigns, the reports per campaign and
//                                   type and over time; the latest reports and check-ins only
//                                   as /stats lists them (SetOpenStats)
//   /stats                          recorded reports, check-ins and request counts as JSON:
//                                   with clientName and clientPassword, the latest of that
//                                   account; without, every account's only when the server
//                                   was told so (SetOpenStats), else the counts alone. limit
//                                   (1..1000, default 200) caps each list; reportCount and
//                                   checkinCount always give the totals.
//   POST /openls                    the location service: routes and map pictures (OpenLsService)
//
// Malformed requests get 400, unknown credentials 403, both with an answer the library reads
// as "no ad" (or, for reports, as a failed report). A failure inside (SQLite, cairo) gets 500
// and leaves the server running.
class AdService {
public:
    using Clock = std::function<std::time_t()>;

    // serverAddress ("http://127.0.0.1:PORT") builds picture addresses when a request's Host
    // header is missing or unusable. The clock decides which campaigns have ended and stamps
    // reports; tests pass their own.
    AdService(AdStore& store, std::string serverAddress, Clock clock = nullptr);

    void SetServerAddress(std::string serverAddress) { m_serverAddress = std::move(serverAddress); }
    // Whether /stats without credentials lists every account's reports (devices, positions):
    // for the developer tools of one machine only.
    void SetOpenStats(bool open) { m_openStats = open; }
    // The clock the builds of /stats and the page are counted and kept by; tests pass their own.
    using BuildClock = std::function<std::chrono::steady_clock::time_point()>;
    void SetBuildClock(BuildClock clock) { m_buildClock = std::move(clock); }

    // Bounds of a report's values; longer ones are refused, not cut.
    static constexpr std::size_t MAX_DEVICE_BYTES = 64;
    // What a check-in's record keeps of its keywords, at most.
    static constexpr std::size_t MAX_RECORDED_KEYWORD_BYTES = 256;
    static constexpr std::size_t MAX_REPORT_TEXT_BYTES = 64;
    static constexpr std::int64_t MAX_ACTION_COUNT = 100;
    static constexpr std::int64_t MAX_STATS_REPORTS = 1000;
    static constexpr std::int64_t DEFAULT_STATS_REPORTS = 200;
    // The /stats answers and the page are built at most this often a second in all (others get
    // 503) and, once built, served again to whoever asks the same for up to a second, or until
    // a report or check-in arrives.
    static constexpr int STATS_BUILDS_PER_SECOND = 10;

    // Draws the pictures both screen profiles ask for, for every campaign in the store.
    void PreparePictures();

    // Where a request came from. The server listens on loopback only, so every client is on
    // this machine; the page still checks, should that ever change.
    enum class Peer { Loopback, Other };

    // peer: Loopback only when the caller knows the client is on this machine (HttpSession
    // tells it from the socket); the page is refused to any other.
    HttpAnswer Handle(std::string_view target, std::string_view host, Peer peer = Peer::Other);
    // A request that carries a body (POST); only the location service takes one.
    HttpAnswer HandlePost(std::string_view target, const std::string& body);
    // The same in two steps: what can be answered at once, or the slow part, which touches
    // nothing of the service and may run on another thread (see OpenLsService::Prepare).
    using PostWork = OpenLsService::Prepared;
    PostWork PreparePost(std::string_view target, const std::string& body);
    // The answer to a POST turned away because too much slow work waits already.
    static HttpAnswer BusyAnswer(std::string_view target);
    // Whether the target takes a POST, and how large a body it reads.
    static bool TakesPost(std::string_view target);
    static constexpr std::size_t MAX_POST_BYTES = 64 * 1024;

    const PictureCache& Pictures() const { return m_pictures; }
    CheckinLog& Checkins() { return m_checkins; }

private:
    HttpAnswer Dispatch(std::string_view target, std::string_view host, Peer peer);
    HttpAnswer HandleProtocol(std::string_view query, std::string_view host);
    HttpAnswer Configuration(const QueryString& query);
    HttpAnswer Checkin(const QueryString& query, std::string_view host);
    HttpAnswer Actions(const QueryString& query);
    HttpAnswer Picture(std::string_view name);
    HttpAnswer Stats(std::string_view query);
    HttpAnswer Page(Peer peer);
    RequestCounts CountedRequests();
    // The body built for key less than a second ago, or a new one from build; null when the
    // builds of this second are spent.
    std::shared_ptr<const std::string> Built(const std::string& key, const std::function<std::string()>& build);
    void RecordCheckin(const Account& account, const QueryString& query, const GeoPosition& position,
                       const Campaign* picked, std::size_t matching);

    std::string BaseAddress(std::string_view host) const;
    std::string ReceivedAt() const;

    AdStore& m_store;
    std::string m_serverAddress;
    Clock m_clock;
    PictureCache m_pictures;
    OpenLsService m_locations;
    bool m_openStats = false;

    AnswerCache m_built{STATS_BUILDS_PER_SECOND};
    BuildClock m_buildClock = [] { return std::chrono::steady_clock::now(); };
    CheckinLog m_checkins;
};

}  // namespace adserver
