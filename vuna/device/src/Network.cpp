/*
 * Gives the device the platform's shared HTTP settings and faults, both returned by reference for
 * in-place edits, plus the traffic observer and the in-flight exchange count.
 */
#include "vuna/device/Network.h"

#include "net/HttpSettings.h"

namespace VunaDevice {

using Osp::Net::Http::DeviceNetwork;

HttpSettings& Network::Settings()
{
    return DeviceNetwork::Settings();
}

void Network::ResetSettings()
{
    // Assigns a default-constructed object over the shared one, so references handed out earlier
    // stay valid.
    DeviceNetwork::Settings() = HttpSettings();
}

HttpFaults& Network::Faults()
{
    return DeviceNetwork::Faults();
}

void Network::ResetFaults()
{
    DeviceNetwork::Faults() = HttpFaults();
}

void Network::SetTrafficObserver(ITrafficObserver* pObserver)
{
    DeviceNetwork::SetObserver(pObserver);
}

std::size_t Network::GetExchangesInFlight()
{
    return DeviceNetwork::GetExchangesInFlight();
}

}  // namespace VunaDevice
