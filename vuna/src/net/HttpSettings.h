#pragma once
// Where the HTTP client keeps its share of the device's network (set
// through vuna/hooks/NetworkHooks.h): the settings and faults it reads at
// each step, the traffic observer it tells, and the count of exchanges in
// flight.

#include <cstddef>
#include <cstdint>

#include "vuna/hooks/NetworkHooks.h"

namespace Osp { namespace Net { namespace Http {

struct DeviceNetwork {
    static Osp::Hooks::HttpSettings& Settings();
    static Osp::Hooks::HttpFaults& Faults();

    static Osp::Hooks::ITrafficObserver* GetObserver();

    // Kept by the exchanges themselves.
    static std::size_t GetExchangesInFlight();
    static void OnExchangeStarted();
    static void OnExchangeEnded();
    // Numbers the exchanges from 1 for the observer.
    static std::uint64_t NextExchangeId();

    DeviceNetwork() = delete;
};

}}}  // namespace Osp::Net::Http
