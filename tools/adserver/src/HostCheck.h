#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace adserver {

// Which Host headers the server answers. A web page that a browser was lured to can make
// the browser resolve its own name to 127.0.0.1 (DNS rebinding); its requests then carry
// that name, so only the server's own loopback names are served, at the server's port, plus
// the names the command line allows (at any port: the simulated device sends the name it
// was told, "ads.tavro.test", without the real port).
class HostCheck {
public:
    HostCheck(unsigned short port, std::vector<std::string> allowedNames);

    bool Allows(std::string_view host) const;

    // A name --allow-host may take: letters, digits, '-' and '.', at most 253 characters.
    static bool IsHostName(std::string_view name);

private:
    unsigned short m_port;
    std::vector<std::string> m_allowedNames;  // lower case
};

}  // namespace adserver
