/*
 * Creates a provider for the "Sylmorn" id and serves only the map and route types. The extra
 * information is parsed into a SylmornAccount, and the new provider is built from that account.
 * Each path sets the last result: E_OBJ_NOT_FOUND for another id or type, E_INVALID_ARG for
 * unreadable extra information, E_OUT_OF_MEMORY when allocation throws, and E_SUCCESS with a
 * provider otherwise.
 */
#include "vuna/locations/services/ProviderManager.h"

#include <new>

#include "locations/SylmornAccount.h"
#include "locations/SylmornMapServiceProvider.h"
#include "locations/SylmornRouteServiceProvider.h"
#include "vuna/base/Log.h"

namespace Osp { namespace Locations { namespace Services {

ILocationServiceProvider* ProviderManager::ConnectToServiceProviderN(const Osp::Base::String& providerId,
                                                                     LocationServiceProviderType type,
                                                                     const Osp::Base::String& extraInfo)
{
    // The comparison is exact, so an id that differs only in case is refused.
    if (providerId != Osp::Base::String("Sylmorn") ||
        (type != LOC_SVC_PROVIDER_TYPE_MAP && type != LOC_SVC_PROVIDER_TYPE_ROUTE)) {
        SetLastResult(E_OBJ_NOT_FOUND);
        return nullptr;
    }
    SylmornAccount account;
    if (!SylmornAccount::Parse(extraInfo, account)) {
        // The extra information holds the password: it is not quoted.
        AppLogException("The extra information names no client or no http host address.");
        SetLastResult(E_INVALID_ARG);
        return nullptr;
    }
    // A std::bad_alloc thrown by new, or by a constructor while copying the account's strings,
    // becomes E_OUT_OF_MEMORY with a null result.
    try {
        ILocationServiceProvider* pProvider = nullptr;
        if (type == LOC_SVC_PROVIDER_TYPE_MAP) {
            pProvider = new SylmornMapServiceProvider(account);
        } else {
            pProvider = new SylmornRouteServiceProvider(account);
        }
        SetLastResult(E_SUCCESS);
        return pProvider;
    } catch (const std::bad_alloc&) {
        SetLastResult(E_OUT_OF_MEMORY);
        return nullptr;
    }
}

}}}  // namespace Osp::Locations::Services
