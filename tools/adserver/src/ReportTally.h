#pragma once

#include <cstdint>
#include <string>

namespace adserver {

// How many reports one campaign of one account received of one action type.
struct ReportTally {
    std::int64_t accountId = 0;
    std::string campaignId;  // as the reports carried it
    std::string actionType;
    std::int64_t reports = 0;
    std::int64_t actions = 0;  // the reports' action counts added up
};

// The reports received in one minute (UTC), split by their form.
struct ReportMinute {
    std::string minute;  // "YYYY-MM-DDTHH:MM", as the start of their reception time
    std::int64_t impressions = 0;
    std::int64_t actions = 0;  // reports of the action form (with a store-front id)
};

}  // namespace adserver
