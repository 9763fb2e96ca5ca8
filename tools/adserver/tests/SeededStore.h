#pragma once

// A store in a private temporary file, seeded with the sample catalog's campaign file.

#include "AdStore.h"
#include "CampaignFile.h"
#include "SampleCatalog.h"
#include "TemporaryFolder.h"

#include <ctime>
#include <memory>
#include <stdexcept>
#include <string>

namespace adserver_test {

// 2023-11-14 22:13:20 UTC.
constexpr std::time_t SEED_TIME = 1700000000;

struct SeededStore {
    explicit SeededStore(const adserver::SampleSettings& settings = {})
        : folder("adserver-test"), path(folder.Path() + "/ads.sqlite"), store(std::make_unique<adserver::AdStore>(path))
    {
        const adserver::CampaignFile sample = adserver::CampaignFile::Read(SampleCampaignsPath());
        if (!sample.Valid()) {
            throw std::runtime_error(sample.errors.front());
        }
        adserver::SampleCatalog::Seed(*store, settings, sample.campaigns);
    }

    static std::string SampleCampaignsPath() { return std::string(ADSERVER_CAMPAIGNS_DIR) + "/sample.json"; }

    // Closes and opens the file again, as a restarted server would.
    void Reopen()
    {
        store.reset();
        store = std::make_unique<adserver::AdStore>(path);
    }

    adserver::TemporaryFolder folder;
    std::string path;
    std::unique_ptr<adserver::AdStore> store;
};

}  // namespace adserver_test
