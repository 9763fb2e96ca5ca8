#pragma once
// The device's network, seen from outside the app: the HTTP client's
// settings (time limits, body caps, trusted certificates, name routes),
// faults a test makes the client's operations fail with, and the traffic as
// a whole: the exchanges in flight and an observer that sees every request,
// answer and failure. vuna/hooks/NetworkHooks.h says what each means.

#include "vuna/hooks/NetworkHooks.h"

namespace VunaDevice {

using HostRoute = Osp::Hooks::HostRoute;
using HttpSettings = Osp::Hooks::HttpSettings;
using HttpFaults = Osp::Hooks::HttpFaults;
using TrafficRequest = Osp::Hooks::TrafficRequest;
using TrafficAnswer = Osp::Hooks::TrafficAnswer;
using TrafficFailure = Osp::Hooks::TrafficFailure;
using ITrafficObserver = Osp::Hooks::ITrafficObserver;
using Network = Osp::Hooks::NetworkHooks;

}  // namespace VunaDevice
