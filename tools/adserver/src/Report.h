#pragma once

#include <cstdint>
#include <string>

namespace adserver {

// One recorded action or impression report, with its values as the library sent them
// (decoded from the query) and the server's reception time.
struct Report {
    std::int64_t id = 0;
    std::int64_t accountId = 0;  // the account that sent it; 0 in files from before accounts were recorded
    std::string kind;  // "action", or "impression" for the form without a store-front id
    std::string actionType;
    std::string campaignId;
    std::string storeFrontId;
    std::string timeStamp;
    std::string device;
    std::string partner;
    std::int64_t actionCount = 0;
    std::string latitude;
    std::string longitude;
    std::string requestLatitude;
    std::string requestLongitude;
    std::string receivedAt;  // ISO 8601, UTC
};

}  // namespace adserver
