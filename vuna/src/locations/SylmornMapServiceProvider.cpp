/*
 * Hands out "Sylmorn" map views. All of them draw from one imagery connection, which is made from
 * the account when the provider is built and shared with each view, so a view keeps working after
 * the provider is gone.
 */
#include "locations/SylmornMapServiceProvider.h"

#include <new>

#include "locations/SylmornMap.h"

namespace Osp { namespace Locations { namespace Services {

SylmornMapServiceProvider::SylmornMapServiceProvider(const SylmornAccount& account)
    : m_imagery(std::make_shared<MapImagery>(account))
{}

SylmornMapServiceProvider::~SylmornMapServiceProvider() = default;

Osp::Base::String SylmornMapServiceProvider::GetProviderId() const
{
    return Osp::Base::String("Sylmorn");
}

// The flag is ignored, so every call returns fresh default preferences owned by the caller, or
// null with E_OUT_OF_MEMORY.
MapServicePreferences* SylmornMapServiceProvider::GetServicePreferencesN(bool) const
{
    // A map provider sends nothing itself: its last preferences are the defaults.
    MapServicePreferences* pPreferences = new (std::nothrow) MapServicePreferences();
    SetLastResult(pPreferences != nullptr ? E_SUCCESS : E_OUT_OF_MEMORY);
    return pPreferences;
}

IMaps* SylmornMapServiceProvider::CreateMapN(const Osp::Graphics::Dimension& viewSize, IMapServiceListener& listener)
{
    const int limit = Osp::Graphics::Bitmap::MAX_SIDE;
    // Each side must lie in 1..Bitmap::MAX_SIDE, so a 0 x 480 view is refused before any view is
    // made.
    if (viewSize.width < 1 || viewSize.height < 1 || viewSize.width > limit || viewSize.height > limit) {
        SetLastResult(E_INVALID_ARG);
        return nullptr;
    }
    try {
        IMaps* pMap = new SylmornMap(m_imagery, viewSize, listener);
        SetLastResult(E_SUCCESS);
        return pMap;
    } catch (const std::bad_alloc&) {
        SetLastResult(E_OUT_OF_MEMORY);
        return nullptr;
    }
}

}}}  // namespace Osp::Locations::Services
