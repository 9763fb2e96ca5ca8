/*
 * Splits an absolute http or https address into the scheme flag, host, port and request target,
 * and rebuilds the Host field and the connection-sharing key from those parts. Parse fills a local
 * HttpUrl and writes to out only at the end, so a rejected address leaves out untouched.
 */
#include "HttpUrl.h"

#include <cctype>

namespace Osp { namespace Net { namespace Http {

namespace {

// Only the text side is lowered, so the prefix must be given in lower case; text shorter than the
// prefix fails.
bool StartsWithNoCase(const std::string& text, const char* prefix)
{
    std::size_t i = 0;
    for (; prefix[i] != '\0'; ++i) {
        if (i >= text.size() || std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) {
            return false;
        }
    }
    return true;
}

bool IsHostChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_' || c == '~';
}

bool IsIpv6Char(char c)
{
    return std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.';
}

}  // namespace

bool HttpUrl::Parse(const std::string& text, HttpUrl& out)
{
    for (char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        // Control characters, spaces and anything outside ASCII reject the whole address.
        if (u <= 0x20 || u >= 0x7F) {
            return false;
        }
    }
    HttpUrl url;
    std::size_t pos = 0;
    if (StartsWithNoCase(text, "https://")) {
        url.secure = true;
        pos = 8;
    } else if (StartsWithNoCase(text, "http://")) {
        pos = 7;
    } else {
        return false;
    }
    // The authority ends at the first '/', '?' or '#', so an '@' or ':' later in the path never
    // reaches the host or port checks.
    const std::size_t authorityEnd = text.find_first_of("/?#", pos);
    std::string authority =
        text.substr(pos, authorityEnd == std::string::npos ? std::string::npos : authorityEnd - pos);
    // Credentials in the address are not supported; they are dropped rather
    // than sent to the server as part of the host.
    const std::size_t at = authority.rfind('@');
    if (at != std::string::npos) {
        authority.erase(0, at + 1);
    }

    std::string portText;
    if (!authority.empty() && authority[0] == '[') {
        const std::size_t close = authority.find(']');
        // close == 1 is "[]", an empty address.
        if (close == std::string::npos || close == 1) {
            return false;
        }
        url.host = authority.substr(1, close - 1);
        for (char c : url.host) {
            if (!IsIpv6Char(c)) {
                return false;
            }
        }
        const std::string rest = authority.substr(close + 1);
        if (!rest.empty()) {
            if (rest[0] != ':') {
                return false;
            }
            portText = rest.substr(1);
        }
    } else {
        const std::size_t colon = authority.find(':');
        url.host = authority.substr(0, colon);
        if (colon != std::string::npos) {
            portText = authority.substr(colon + 1);
        }
        for (char c : url.host) {
            if (!IsHostChar(c)) {
                return false;
            }
        }
    }
    if (url.host.empty()) {
        return false;
    }
    for (char& c : url.host) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }

    url.port = url.secure ? 443 : 80;
    if (!portText.empty()) {
        // More than five digits are refused before summing, so the int cannot overflow; "0" and
        // "65536" fail the range check below.
        if (portText.size() > 5) {
            return false;
        }
        int port = 0;
        for (char c : portText) {
            if (!std::isdigit(static_cast<unsigned char>(c))) {
                return false;
            }
            port = port * 10 + (c - '0');
        }
        if (port < 1 || port > 65535) {
            return false;
        }
        url.port = port;
    }

    if (authorityEnd != std::string::npos) {
        url.target = text.substr(authorityEnd);
        const std::size_t hash = url.target.find('#');
        if (hash != std::string::npos) {
            url.target.erase(hash);  // the fragment never goes to the server
        }
    }
    if (url.target.empty() || url.target[0] != '/') {
        url.target.insert(0, "/");
    }
    out = url;
    return true;
}

std::string HttpUrl::HostField() const
{
    // Only a host taken from brackets can contain a colon, so this restores them: host "::1" on
    // port 8080 gives "[::1]:8080".
    std::string field = host.find(':') != std::string::npos ? "[" + host + "]" : host;
    if (port != (secure ? 443 : 80)) {
        field += ":" + std::to_string(port);
    }
    return field;
}

std::string HttpUrl::ConnectionKey() const
{
    return std::string(secure ? "https://" : "http://") + host + ":" + std::to_string(port);
}

}}}  // namespace Osp::Net::Http
