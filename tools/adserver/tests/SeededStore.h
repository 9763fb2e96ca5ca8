#pragma once

// A store in a private temporary file, seeded with the sample catalog at a fixed time.

#include "AdStore.h"
#include "SampleCatalog.h"
#include "TemporaryFolder.h"

#include <ctime>
#include <memory>
#include <string>

namespace adserver_test {

// 2023-11-14 22:13:20 UTC.
constexpr std::time_t SEED_TIME = 1700000000;

struct SeededStore {
    explicit SeededStore(const adserver::SampleSettings& settings = {})
        : folder("adserver-test"), path(folder.Path() + "/ads.sqlite"), store(std::make_unique<adserver::AdStore>(path))
    {
        adserver::SampleCatalog::Seed(*store, settings, SEED_TIME);
    }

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
