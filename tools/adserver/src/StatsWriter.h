#pragma once

#include "CheckinRecord.h"
#include "Report.h"

#include <cstdint>
#include <string>
#include <vector>

namespace adserver {

struct RequestCounts {
    std::int64_t config = 0;
    std::int64_t checkin = 0;
    std::int64_t actions = 0;
};

// The /stats answer: {"reports":[...],"reportCount":n,"requests":{"config":n,"checkin":n,
// "actions":n},"checkins":[...],"checkinCount":n}. Texts are reported as decoded from the requests, quoted by JsonText.
class StatsWriter {
public:
    static std::string Write(const std::vector<Report>& reports, std::int64_t reportCount, const RequestCounts& counts,
                             const std::vector<CheckinRecord>& checkins = {}, std::int64_t checkinCount = 0);
};

}  // namespace adserver
