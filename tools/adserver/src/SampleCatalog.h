#pragma once

#include "AdStore.h"

#include <ctime>
#include <string>

namespace adserver {

struct SampleSettings {
    std::string clientName = "demo";
    std::string clientPassword = "demo-secret";
    int intervalSeconds = 30;
};

// The catalog a fresh database starts with: one account and, around Philadelphia and Seoul
// (20 km each), a text, an image and a Halvex campaign, plus a Halvex campaign shown anywhere
// for any keyword. Together they offer every action kind, two coupons, and web and WAP
// addresses. Campaigns end a year after now.
class SampleCatalog {
public:
    static constexpr double PHILADELPHIA_LAT = 39.9526;
    static constexpr double PHILADELPHIA_LON = -75.1652;
    static constexpr double SEOUL_LAT = 37.5665;
    static constexpr double SEOUL_LON = 126.9780;
    static constexpr double CITY_RADIUS_METRES = 20000.0;

    // Adds the account and its campaigns. Call it on an empty store only.
    static void Seed(AdStore& store, const SampleSettings& settings, std::time_t now);
};

}  // namespace adserver
