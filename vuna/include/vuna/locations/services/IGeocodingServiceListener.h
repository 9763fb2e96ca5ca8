#pragma once
// Answers of a geocoding provider. The platform's "Sylmorn" provider offers
// no geocoding, so nothing calls this; receivers implement it to be ready
// for providers that do.

#include "vuna/base/ArrayList.h"
#include "vuna/base/Result.h"
#include "vuna/base/String.h"
#include "vuna/locations/services/LocationServiceTypes.h"

namespace Osp { namespace Locations { namespace Services {

class IGeocodingServiceProvider;

class IGeocodingServiceListener {
public:
    virtual ~IGeocodingServiceListener() = default;
    // pLandmarks (and its elements) belong to the listener.
    virtual void OnGeocodingRequestResultReceivedN(RequestId requestId, const IGeocodingServiceProvider& provider,
                                                   Osp::Base::Collection::IList* pLandmarks, result r,
                                                   const Osp::Base::String& errorCode,
                                                   const Osp::Base::String& errorMsg) = 0;
    virtual void OnReverseGeocodingRequestResultReceivedN(RequestId requestId,
                                                          const IGeocodingServiceProvider& provider,
                                                          Osp::Base::Collection::IList* pLandmarks, result r,
                                                          const Osp::Base::String& errorCode,
                                                          const Osp::Base::String& errorMsg) = 0;
};

}}}  // namespace Osp::Locations::Services
