/*
 * Turns the simulated device's request failures and error answers into one-line terminal messages,
 * each told once. OnFailure and OnAnswer reduce the address to its origin with OriginOf, name the
 * host with Describe (adding the device's route when there is one) and record a key in m_told, so
 * a repeat gets an empty string. Failures are keyed by origin alone and refusals by origin and
 * status, so neither hides the other, and a new status from the same server is told again.
 */
#include "NetworkProblems.h"

#include <map>

#include "vuna/device/Network.h"

namespace VunaSim {

namespace {

// Decides whether OnFailure names the target as the ad server; any other kind gets the bare
// origin.
bool IsAdRequest(const std::string& kind)
{
    return kind == "config" || kind == "checkin" || kind == "action";
}

const char* KindText(const std::string& kind)
{
    if (kind == "config") {
        return "configuration request";
    }
    return kind == "checkin" ? "check-in" : "report";
}

// The text of the error answer's <message>, if it has one.
std::string ServerMessage(const std::string& body)
{
    const std::string open = "<message>";
    const std::size_t start = body.find(open);
    // When there is no <message>, start is npos and end is set to npos too, so both a missing tag
    // and a missing closing tag return an empty string.
    const std::size_t end = start == std::string::npos ? start : body.find("</message>", start);
    if (end == std::string::npos) {
        return std::string();
    }
    std::string message = body.substr(start + open.size(), end - start - open.size());
    // Only printable ASCII reaches the terminal.
    for (char& c : message) {
        // A byte of 0x80 or more is replaced as well, whether char is signed (negative, so below
        // 0x20) or unsigned (above 0x7E).
        if (c < 0x20 || c > 0x7E) {
            c = '?';
        }
    }
    return message.substr(0, 200);
}

}  // namespace

std::string NetworkProblems::OriginOf(const std::string& uri)
{
    const std::size_t scheme = uri.find("://");
    std::string origin = uri.substr(0, uri.find_first_of("/?#", scheme == std::string::npos ? 0 : scheme + 3));
    // Scheme and host name are the same in any letter case.
    for (char& c : origin) {
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    return origin;
}

std::string NetworkProblems::ReasonText(result reason)
{
    switch (reason) {
    case E_HOST_UNREACHABLE:
        return "nothing answers there (the connection was refused, or the host is unreachable)";
    case E_NETWORK_UNAVAILABLE:
        return "the host name does not resolve, or the network is down";
    case E_TIMEOUT:
        return "the connection or the request timed out";
    case E_NO_RESPONSE:
        return "the server did not answer in time";
    case E_CONNECTION_RESET:
        return "the connection was reset before the answer was complete";
    case E_READ_FAILED:
        return "the answer is not HTTP (an https server asked with http://, or the other way round?)";
    case E_SERVICE_NOT_ALLOWED:
        return "the server's certificate was refused";
    case E_OUT_OF_MEMORY:
        return "the answer is larger than the device takes";
    default:
        // Results without a wording of their own fall back to the platform's error message.
        return GetErrorMessage(reason);
    }
}

std::string NetworkProblems::Describe(const std::string& origin)
{
    const std::size_t scheme = origin.find("://");
    std::string host = scheme == std::string::npos ? origin : origin.substr(scheme + 3);
    // Drops a trailing port, so "ads.local:8080" becomes "ads.local", the key for the device's
    // route table. A bracketed address ending in ']', such as "[::1]", has no port and is kept
    // whole.
    host = host.substr(0, host.rfind(':') == std::string::npos || host.back() == ']' ? host.size() : host.rfind(':'));
    const std::map<std::string, VunaDevice::HostRoute>& routes = VunaDevice::Network::Settings().hostRoutes;
    const auto route = routes.find(host);
    if (route == routes.end()) {
        return origin;
    }
    return origin + " (the device's name for " + route->second.host + ":" + std::to_string(route->second.port) + ")";
}

std::string NetworkProblems::OnFailure(const std::string& kind, const std::string& uri, const std::string& reason)
{
    const std::string origin = OriginOf(uri);
    // insert reports false when the key is already present, which is how each origin's failure is
    // told only once.
    if (!m_told.insert(origin).second) {
        return std::string();
    }
    return std::string("cannot reach ") + (IsAdRequest(kind) ? "the ad server at " : "") + Describe(origin) + ": " +
           reason;
}

std::string NetworkProblems::OnAnswer(const std::string& kind, const std::string& uri, int status,
                                      const std::string& body)
{
    // Only error statuses (400 and up) on configuration requests and check-ins are told;
    // successful answers and other kinds return "".
    if (status < 400 || (kind != "config" && kind != "checkin")) {
        return std::string();
    }
    const std::string origin = OriginOf(uri);
    if (!m_told.insert(origin + " " + std::to_string(status)).second) {
        return std::string();
    }
    const std::string message = ServerMessage(body);
    return "the ad server at " + Describe(origin) + " answered the " + KindText(kind) + " with status " +
           std::to_string(status) + (message.empty() ? std::string() : ": " + message) +
           (status == 403 ? " (are the client name and password an account of this server?)" : "");
}

}  // namespace VunaSim
