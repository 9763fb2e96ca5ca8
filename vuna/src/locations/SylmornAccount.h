#pragma once
// The account and host a "Sylmorn" provider talks to, read from the extra
// information its connection was made with.

#include <string>

#include "vuna/base/String.h"

namespace Osp { namespace Locations { namespace Services {

struct SylmornAccount {
    std::string clientName;
    std::string clientPassword;
    std::string hostUrl;  // the OpenLS address requests are posted to

    // "ClientName=..;ClientPassword=..;HostUrl=.." in any order; a field ends
    // only where another field's ";Key=" begins. False unless the client
    // name is there and the host address is an absolute http(s) address.
    static bool Parse(const Osp::Base::String& extraInfo, SylmornAccount& account);
};

// UTF-8 of a platform string; false for an unpaired surrogate.
bool ToUtf8(const Osp::Base::String& text, std::string& utf8);

}}}  // namespace Osp::Locations::Services
