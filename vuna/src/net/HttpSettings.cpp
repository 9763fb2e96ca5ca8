#include "net/HttpSettings.h"

namespace Osp { namespace Net { namespace Http {

namespace {

// The event thread is the only one that touches these.
struct NetworkState {
    VunaDevice::HttpSettings settings;
    VunaDevice::HttpFaults faults;
    VunaDevice::ITrafficObserver* pObserver = nullptr;  // not owned
    std::size_t exchangesInFlight = 0;
    std::uint64_t lastExchangeId = 0;
};

NetworkState& State()
{
    static NetworkState state;
    return state;
}

}  // namespace

VunaDevice::HttpSettings& DeviceNetwork::Settings()
{
    return State().settings;
}

VunaDevice::HttpFaults& DeviceNetwork::Faults()
{
    return State().faults;
}

VunaDevice::ITrafficObserver* DeviceNetwork::GetObserver()
{
    return State().pObserver;
}

void DeviceNetwork::SetObserver(VunaDevice::ITrafficObserver* pObserver)
{
    State().pObserver = pObserver;
}

std::size_t DeviceNetwork::GetExchangesInFlight()
{
    return State().exchangesInFlight;
}

void DeviceNetwork::OnExchangeStarted()
{
    ++State().exchangesInFlight;
}

void DeviceNetwork::OnExchangeEnded()
{
    if (State().exchangesInFlight > 0) {
        --State().exchangesInFlight;
    }
}

std::uint64_t DeviceNetwork::NextExchangeId()
{
    return ++State().lastExchangeId;
}

}}}  // namespace Osp::Net::Http
