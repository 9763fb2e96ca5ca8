/*
 * Decides whether a Host header names this server. Allows splits off an optional port, bracketed
 * IPv6 literals included. It serves loopback names only at the server's own port, and other names
 * only when they are in the list the constructor lowered.
 */
#include "HostCheck.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace adserver {
namespace {

std::string Lower(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// A port of one to five digits; nothing else.
bool ParsePort(std::string_view text, unsigned& port)
{
    if (text.empty() || text.size() > 5) {
        return false;
    }
    const std::from_chars_result read = std::from_chars(text.data(), text.data() + text.size(), port);
    // from_chars takes no sign or blank, and the size check caps the digits, so "+80" and "080000"
    // fail while "0" passes.
    return read.ec == std::errc() && read.ptr == text.data() + text.size() && port <= 65535;
}

}  // namespace

HostCheck::HostCheck(unsigned short port, std::vector<std::string> allowedNames) : m_port(port)
{
    for (const std::string& name : allowedNames) {
        // Stored in lower case so that Allows, which lowers the header too, compares without
        // regard to case.
        m_allowedNames.push_back(Lower(name));
    }
}

bool HostCheck::IsHostName(std::string_view name)
{
    if (name.empty() || name.size() > 253) {
        return false;
    }
    return std::all_of(name.begin(), name.end(), [](unsigned char c) {
        return std::isalnum(c) != 0 || c == '-' || c == '.';
    });
}

bool HostCheck::Allows(std::string_view host) const
{
    std::string_view name = host;
    std::string_view portText;
    bool hasPort = false;
    // Example: "[::1]:8080" gives name "[::1]" and port 8080; "[::1]x" is refused.
    if (!host.empty() && host.front() == '[') {
        const std::size_t close = host.find(']');
        if (close == std::string_view::npos) {
            return false;
        }
        name = host.substr(0, close + 1);
        const std::string_view rest = host.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':') {
                return false;
            }
            portText = rest.substr(1);
            hasPort = true;
        }
    } else if (const std::size_t colon = host.rfind(':'); colon != std::string_view::npos) {
        name = host.substr(0, colon);
        portText = host.substr(colon + 1);
        hasPort = true;
    }
    // A header without a port counts as port 80, so a bare "localhost" passes only for a server
    // listening on 80.
    unsigned port = 80;
    if (hasPort && !ParsePort(portText, port)) {
        return false;
    }
    const std::string lowered = Lower(name);
    if (lowered == "127.0.0.1" || lowered == "localhost" || lowered == "[::1]") {
        return port == m_port;
    }
    if (!IsHostName(lowered)) {
        return false;
    }
    // For an allowed name the port is only checked for form, never compared.
    return std::find(m_allowedNames.begin(), m_allowedNames.end(), lowered) != m_allowedNames.end();
}

}  // namespace adserver
