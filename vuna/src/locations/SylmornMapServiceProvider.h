#pragma once
// "Sylmorn" map views, their imagery from the account's host.

#include <memory>

#include "locations/MapImagery.h"
#include "locations/SylmornAccount.h"
#include "vuna/locations/services/IMapServiceProvider.h"

namespace Osp { namespace Locations { namespace Services {

class SylmornMapServiceProvider : public IMapServiceProvider {
public:
    explicit SylmornMapServiceProvider(const SylmornAccount& account);
    ~SylmornMapServiceProvider() override;
    SylmornMapServiceProvider(const SylmornMapServiceProvider&) = delete;
    SylmornMapServiceProvider& operator=(const SylmornMapServiceProvider&) = delete;

    Osp::Base::String GetProviderId() const override;
    LocationServiceProviderType GetType() const override { return LOC_SVC_PROVIDER_TYPE_MAP; }
    MapServicePreferences* GetServicePreferencesN(bool useDefault) const override;
    IMaps* CreateMapN(const Osp::Graphics::Dimension& viewSize, IMapServiceListener& listener) override;

private:
    std::shared_ptr<MapImagery> m_imagery;  // shared with the views, which may outlive the provider
};

}}}  // namespace Osp::Locations::Services
