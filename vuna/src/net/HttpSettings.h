#pragma once
// Where the HTTP client keeps its share of the device's network (see
// vuna/device/Network.h): the settings and faults it reads at each step,
// the traffic observer it tells, and the count of exchanges in flight.

#include <cstddef>
#include <cstdint>

#include "vuna/device/Network.h"

namespace Osp { namespace Net { namespace Http {

struct DeviceNetwork {
    static VunaDevice::HttpSettings& Settings();
    static VunaDevice::HttpFaults& Faults();

    static VunaDevice::ITrafficObserver* GetObserver();
    static void SetObserver(VunaDevice::ITrafficObserver* pObserver);

    // Kept by the exchanges themselves.
    static std::size_t GetExchangesInFlight();
    static void OnExchangeStarted();
    static void OnExchangeEnded();
    // Numbers the exchanges from 1 for the observer.
    static std::uint64_t NextExchangeId();

    DeviceNetwork() = delete;
};

}}}  // namespace Osp::Net::Http
