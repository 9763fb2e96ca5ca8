/*
 * Keeps the HTTP client's device-wide network state in one lazily created static: settings,
 * faults, observer, the count of exchanges in flight and the last exchange id. DeviceNetwork
 * serves the client, and NetworkHooks exposes the same objects to setup code. The reset functions
 * replace settings or faults with default-constructed values.
 */
#include "net/HttpSettings.h"

namespace Osp { namespace Net { namespace Http {

namespace {

// The event thread is the only one that touches these.
struct NetworkState {
    Osp::Hooks::HttpSettings settings;
    Osp::Hooks::HttpFaults faults;
    Osp::Hooks::ITrafficObserver* pObserver = nullptr;  // not owned
    std::size_t exchangesInFlight = 0;
    std::uint64_t lastExchangeId = 0;
};

NetworkState& State()
{
    static NetworkState state;
    return state;
}

}  // namespace

Osp::Hooks::HttpSettings& DeviceNetwork::Settings()
{
    return State().settings;
}

Osp::Hooks::HttpFaults& DeviceNetwork::Faults()
{
    return State().faults;
}

Osp::Hooks::ITrafficObserver* DeviceNetwork::GetObserver()
{
    return State().pObserver;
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
    // An extra end is ignored, so the count never wraps below zero.
    if (State().exchangesInFlight > 0) {
        --State().exchangesInFlight;
    }
}

std::uint64_t DeviceNetwork::NextExchangeId()
{
    // The id is pre-incremented, so the first exchange gets 1.
    return ++State().lastExchangeId;
}

}}}  // namespace Osp::Net::Http

namespace Osp { namespace Hooks {

using Osp::Net::Http::DeviceNetwork;

HttpSettings& NetworkHooks::Settings()
{
    return DeviceNetwork::Settings();
}

void NetworkHooks::ResetSettings()
{
    DeviceNetwork::Settings() = HttpSettings();
}

HttpFaults& NetworkHooks::Faults()
{
    return DeviceNetwork::Faults();
}

void NetworkHooks::ResetFaults()
{
    DeviceNetwork::Faults() = HttpFaults();
}

void NetworkHooks::SetTrafficObserver(ITrafficObserver* pObserver)
{
    // The pointer is stored as given, without ownership. Passing nullptr turns observation off,
    // because the callers check for null.
    Osp::Net::Http::State().pObserver = pObserver;
}

std::size_t NetworkHooks::GetExchangesInFlight()
{
    return DeviceNetwork::GetExchangesInFlight();
}

}}  // namespace Osp::Hooks
