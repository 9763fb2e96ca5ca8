/*
 * Drives the simulated GPS receiver: setting or clearing the position, reading it back through
 * reference parameters, and counting fixes. Every method forwards to SimulatedGps, which holds all
 * the state.
 */
#include "vuna/device/Gps.h"

#include "uix/SimulatedGps.h"

namespace VunaDevice {

using Osp::Uix::SimulatedGps;

result Gps::SetPosition(double latitude, double longitude, float altitude)
{
    return SimulatedGps::SetPosition(latitude, longitude, altitude);
}

void Gps::ClearPosition()
{
    SimulatedGps::ClearPosition();
}

bool Gps::GetPosition(double& latitude, double& longitude, float& altitude)
{
    return SimulatedGps::GetPosition(latitude, longitude, altitude);
}

std::uint64_t Gps::GetFixCount()
{
    return SimulatedGps::GetFixCount();
}

}  // namespace VunaDevice
