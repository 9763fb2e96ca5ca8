#pragma once

#include "AdStore.h"

#include <string>
#include <vector>

namespace adserver {

struct SampleSettings {
    std::string clientName = "demo";
    std::string clientPassword = "demo-secret";
    int intervalSeconds = 30;
};

// What a new database starts with besides the test ads: one account with the campaigns of a
// campaign file (by default campaigns/sample.json, around Philadelphia and Seoul, and one
// shown anywhere).
class SampleCatalog {
public:
    // Adds the account and the campaigns, in the given order (the rotation's). Call it on a
    // store without that account only.
    static void Seed(AdStore& store, const SampleSettings& settings, const std::vector<Campaign>& campaigns);
};

}  // namespace adserver
