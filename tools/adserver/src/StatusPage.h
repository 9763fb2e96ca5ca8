#pragma once

#include "Campaign.h"
#include "CheckinRecord.h"
#include "Report.h"
#include "ReportTally.h"
#include "StatsWriter.h"

#include <cstdint>
#include <ctime>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace adserver {

// What the server's own page shows; AdService fills it from its store.
struct StatusPageContent {
    std::string serverAddress;  // "http://127.0.0.1:PORT"
    std::time_t now = 0;        // the server's clock: which campaigns have ended, the chart's last minute
    std::vector<Campaign> campaigns;
    std::map<std::int64_t, std::string> accountNames;  // client names by account id
    std::vector<ReportTally> tallies;      // at most StatusPage::MAX_TALLIES
    std::vector<ReportMinute> minutes;     // the chart's minutes (ReportChart::FirstMinute on)
    RequestCounts requests;
    std::int64_t reportCount = 0;
    std::int64_t checkinCount = 0;
    // The latest reports and check-ins name devices and their positions: listed only when the
    // server was started to show them (--open-stats). Both oldest first, as the store gives them.
    bool listed = false;
    std::vector<Report> reports;
    std::vector<CheckinRecord> checkins;
};

// The server's own page at "/": one HTML document with its style inline and no script,
// refreshing itself every REFRESH_SECONDS. Every text from the store or from clients is
// escaped; every list is bounded, and the page says where it was cut.
class StatusPage {
public:
    static constexpr std::int64_t MAX_CAMPAIGNS = 200;
    static constexpr std::int64_t MAX_TALLIES = 500;
    static constexpr std::int64_t LISTED_REPORTS = 50;
    static constexpr std::int64_t LISTED_CHECKINS = 50;
    static constexpr int REFRESH_SECONDS = 5;
    // What the page may load: its own inline style and the chart, nothing else.
    static constexpr const char* CONTENT_SECURITY_POLICY =
        "default-src 'none'; style-src 'unsafe-inline'; img-src data:; base-uri 'none'; form-action 'none'; "
        "frame-ancestors 'none'";

    static std::string Write(const StatusPageContent& content);

    // The text safe inside HTML text and attribute values quoted with ": & < > " as
    // references, bytes that are not UTF-8 and control characters as U+FFFD.
    static std::string Escape(std::string_view text);

    StatusPage() = delete;
};

}  // namespace adserver
