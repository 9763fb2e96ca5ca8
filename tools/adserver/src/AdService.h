#pragma once

#include "AdStore.h"
#include "CheckinLog.h"
#include "HttpAnswer.h"
#include "OpenLsService.h"
#include "PictureCache.h"
#include "QueryString.h"

#include <chrono>
#include <ctime>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

namespace adserver {

// The query decoding the simulator shares (tools/common).
using ToolsText::QueryString;

// The ad protocol, apart from HTTP: turns a request target into an answer.
//
//   /rest/ad/xml?a=sdkconfigxml     configuration (rotation interval of the account)
//   /rest/ad/xml?a=endusercheckin   the next matching ad for the device, or an error ad
//   /rest/ad/xml?a=enduseractions   records an action or impression report
//   /images/<name>.png              pictures of image ads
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

    // Bounds of a report's values; longer ones are refused, not cut.
    static constexpr std::size_t MAX_DEVICE_BYTES = 64;
    // What a check-in's record keeps of its keywords, at most.
    static constexpr std::size_t MAX_RECORDED_KEYWORD_BYTES = 256;
    static constexpr std::size_t MAX_REPORT_TEXT_BYTES = 64;
    static constexpr std::int64_t MAX_ACTION_COUNT = 100;
    static constexpr std::int64_t MAX_STATS_REPORTS = 1000;
    static constexpr std::int64_t DEFAULT_STATS_REPORTS = 200;
    // A /stats answer is built at most this often a second (others get 503) and, once built,
    // served again to whoever asks the same for up to a second, or until a report arrives.
    static constexpr int STATS_BUILDS_PER_SECOND = 10;

    // Draws the pictures both screen profiles ask for, for every campaign in the store.
    void PreparePictures();

    HttpAnswer Handle(std::string_view target, std::string_view host);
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
    HttpAnswer Dispatch(std::string_view target, std::string_view host);
    HttpAnswer HandleProtocol(std::string_view query, std::string_view host);
    HttpAnswer Configuration(const QueryString& query);
    HttpAnswer Checkin(const QueryString& query, std::string_view host);
    HttpAnswer Actions(const QueryString& query);
    HttpAnswer Picture(std::string_view name);
    HttpAnswer Stats(std::string_view query);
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

    struct BuiltStats {
        std::string key;  // scope and limit
        std::shared_ptr<const std::string> body;
        std::chrono::steady_clock::time_point built;
    };
    std::deque<BuiltStats> m_builtStats;  // the latest few, newest first
    std::chrono::steady_clock::time_point m_statsWindow;
    int m_statsBuilds = 0;
    CheckinLog m_checkins;
};

}  // namespace adserver
