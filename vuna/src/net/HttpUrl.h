#pragma once
// The parts of an absolute http or https address that the client needs to
// reach the server and to name the resource.

#include <string>

namespace Osp { namespace Net { namespace Http {

struct HttpUrl {
    bool secure = false;
    std::string host;    // lower case; an IPv6 address without its brackets
    int port = 0;        // the scheme's default when the address gives none
    std::string target;  // path and query, never empty ("/" at least)

    // False for anything but an absolute http(s) address made of printable
    // ASCII, with a host and a port in 1..65535 when one is given.
    static bool Parse(const std::string& text, HttpUrl& out);

    // The Host field: the port is left out when it is the scheme's default.
    std::string HostField() const;
    // Connections are shared between requests with the same key.
    std::string ConnectionKey() const;
};

}}}  // namespace Osp::Net::Http
