#pragma once
// What the simulator makes of a request the device sent: its kind by the
// ad protocol's "a" parameter, and its URL with the password hidden.

#include <map>
#include <string>

namespace VunaSim {

struct AdRequest {
    // "config", "checkin" or "action" by the a= parameter; "other" for
    // another a= value; "download" for a request without one (a picture).
    std::string kind;
    std::string url;                           // clientPassword's value replaced by ********
    std::map<std::string, std::string> query;  // first value of each parameter, as sent

    static AdRequest FromUrl(const std::string& url);
    // The parameter's value as sent, or "" when the request has none.
    std::string Get(const std::string& name) const;
    // The same, percent-decoded ("lunch%2Cbike" is "lunch,bike"); a broken
    // escape stays as it stands.
    std::string GetDecoded(const std::string& name) const;
};

}  // namespace VunaSim
