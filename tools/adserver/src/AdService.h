#pragma once

#include "AdStore.h"
#include "CheckinLog.h"
#include "HttpAnswer.h"
#include "OpenLsService.h"
#include "PictureCache.h"
#include "QueryString.h"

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
//   /stats                          recorded reports, request counts and check-ins as JSON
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

    // Draws the pictures both screen profiles ask for, for every campaign in the store.
    void PreparePictures();

    HttpAnswer Handle(std::string_view target, std::string_view host);
    // A request that carries a body (POST); only the location service takes one.
    HttpAnswer HandlePost(std::string_view target, const std::string& body);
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
    HttpAnswer Stats();
    void RecordCheckin(const Account& account, const QueryString& query, const GeoPosition& position,
                       const Campaign* picked, std::size_t matching);

    std::string BaseAddress(std::string_view host) const;
    std::string ReceivedAt() const;

    AdStore& m_store;
    std::string m_serverAddress;
    Clock m_clock;
    PictureCache m_pictures;
    OpenLsService m_locations;
    CheckinLog m_checkins;
};

}  // namespace adserver
