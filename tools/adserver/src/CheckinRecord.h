#pragma once

#include <cstdint>
#include <string>

namespace adserver {

// One check-in as the server answered it: which campaign, and why.
struct CheckinRecord {
    std::int64_t id = 0;
    std::string receivedAt;  // ISO 8601, UTC
    std::string device;
    std::string account;  // the client name
    std::string keywords;
    double latitude = 0.0;
    double longitude = 0.0;
    std::string campaignId;  // the id the answer carried; "" when no campaign matched
    std::string kind;        // text, image or halvex; "" when none
    // 'keyword "coffee", 532 m from the centre of its area (radius 20000 m)', 'any keyword,
    // anywhere', 'test ad', or why nothing matched.
    std::string reason;
    std::int64_t matching = 0;  // campaigns that matched; the device takes them in turn
};

}  // namespace adserver
