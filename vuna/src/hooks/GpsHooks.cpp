/*
 * Holds one position in a function-local static that SetPosition fills, ClearPosition hides and
 * GetPosition reads, with no locking between them.
 */
#include "vuna/hooks/GpsHooks.h"

namespace Osp { namespace Hooks {

namespace {

// The event thread is the only one that moves the device.
struct Fix {
    bool present = false;
    double latitude = 0.0;
    double longitude = 0.0;
    float altitude = 0.0f;
    // Counts accepted positions; ClearPosition leaves it as is, so it only grows and a reader can
    // compare counts to spot a new fix.
    std::uint64_t count = 0;
};

Fix& Current()
{
    static Fix fix;
    return fix;
}

}  // namespace

result GpsHooks::SetPosition(double latitude, double longitude, float altitude)
{
    // Written as negated ranges so that NaN, which fails every comparison, is refused along with
    // out-of-range values such as latitude 91; the stored fix then stays unchanged.
    if (!(latitude >= -90.0 && latitude <= 90.0) || !(longitude >= -180.0 && longitude <= 180.0)) {
        SetLastResult(E_INVALID_ARG);
        return E_INVALID_ARG;
    }
    Fix& fix = Current();
    fix.present = true;
    fix.latitude = latitude;
    fix.longitude = longitude;
    fix.altitude = altitude;
    ++fix.count;
    SetLastResult(E_SUCCESS);
    return E_SUCCESS;
}

void GpsHooks::ClearPosition()
{
    Current().present = false;
}

bool GpsHooks::GetPosition(double& latitude, double& longitude, float& altitude)
{
    const Fix& fix = Current();
    if (!fix.present) {
        return false;
    }
    latitude = fix.latitude;
    longitude = fix.longitude;
    altitude = fix.altitude;
    return true;
}

std::uint64_t GpsHooks::GetFixCount()
{
    return Current().count;
}

}}  // namespace Osp::Hooks
