#include "LoopbackGate.h"

#include <boost/algorithm/string/predicate.hpp>

namespace VunaSim {

namespace {

bool IsLoopbackAuthority(const std::string& authority, std::uint16_t port)
{
    // For port 8080 this gives ":8080", so "LOCALHOST:8080" passes, while "localhost",
    // "localhost:80" and "[::1]:8080" fail.
    const std::string suffix = ":" + std::to_string(port);
    return boost::algorithm::iequals(authority, "127.0.0.1" + suffix) ||
           boost::algorithm::iequals(authority, "localhost" + suffix);
}

}  // namespace

bool LoopbackGate::IsAllowedHost(const std::string& host, std::uint16_t port)
{
    return IsLoopbackAuthority(host, port);
}

bool LoopbackGate::IsAllowedOrigin(const std::string& origin, std::uint16_t port)
{
    static const std::string SCHEME = "http://";
    if (origin.empty()) {
        return true;
    }
    return origin.compare(0, SCHEME.size(), SCHEME) == 0 && IsLoopbackAuthority(origin.substr(SCHEME.size()), port);
}

}  // namespace VunaSim
