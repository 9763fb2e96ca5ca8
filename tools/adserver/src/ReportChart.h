#pragma once

#include "ReportTally.h"

#include <ctime>
#include <string>
#include <vector>

namespace adserver {

// The reports of the last MINUTES minutes as a bar chart in inline SVG, drawn on the server
// so the page needs no script: one bar a minute, impressions below and actions stacked on
// them, each bar titled with its figures (a browser shows the title on hover).
class ReportChart {
public:
    static constexpr int MINUTES = 60;

    // The first minute the chart shows when it ends with the minute now falls in: what to ask
    // AdStore::ReportsPerMinute for.
    static std::string FirstMinute(std::time_t now);

    // minutes: as AdStore::ReportsPerMinute gives them; those outside the chart are left out.
    static std::string Svg(const std::vector<ReportMinute>& minutes, std::time_t now);

    ReportChart() = delete;
};

}  // namespace adserver
