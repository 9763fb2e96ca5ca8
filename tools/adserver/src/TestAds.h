#pragma once

#include "AdStore.h"

#include <ctime>

namespace adserver {

// The test account: whatever position and keyword a check-in carries, it answers with test
// ads in turn, a text, an image and a Halvex ad, each marked "Test ad". The Halvex ad's store
// stands a few hundred metres from the check-in position and offers every screen of the
// library (landing page, coupon, call, web and WAP pages, store map, route), so an app can
// be tried anywhere on earth. Campaigns end a year after seeding.
class TestAds {
public:
    static constexpr const char* CLIENT_NAME = "test";
    static constexpr const char* CLIENT_PASSWORD = "test-secret";
    static constexpr int INTERVAL_SECONDS = 30;
    // Where the test store stands from the check-in position: about 320 m north-east.
    static constexpr double STORE_NORTH_METRES = 250.0;
    static constexpr double STORE_EAST_METRES = 200.0;

    // Adds the account and its campaigns. Call it on a store without that account only.
    static void Seed(AdStore& store, std::time_t now);
};

}  // namespace adserver
