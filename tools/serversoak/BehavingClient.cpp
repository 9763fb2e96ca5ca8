/*
 * Measures how a well-behaved HTTP client fares against a server on the loopback address. Run
 * loops until stop is set, making one AskRaw request per turn on a fresh connection. For each
 * success it records the time in milliseconds from before the connect to the last byte, and for
 * each failure it adds one to a count. It starts a request at most once every 50 ms, and Summarise
 * turns the times into request counts and percentiles. Ask is the same request done once.
 */
#include "BehavingClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace serversoak {
namespace {

using Clock = std::chrono::steady_clock;

std::string Request(const std::string& host, const std::string& path)
{
    // "Connection: close" asks the server to end the connection after its answer.
    return "GET " + path + " HTTP/1.1\r\nHost: " + host + "\r\nConnection: close\r\n\r\n";
}

// The whole answer: head, then Content-Length bytes. False on a time-out, a close before
// the end, or a status other than 200.
bool AskRaw(unsigned short port, const std::string& request)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    // With these limits, a stalled send or recv fails after 5 s and the request counts as a
    // failure.
    timeval limit{5, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // MSG_NOSIGNAL turns a send to a closed peer into an error instead of SIGPIPE; a partial send
    // also counts as failure.
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
              ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size());
    std::string in;
    std::size_t wanted = std::string::npos;
    while (ok) {
        char buffer[16384];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) {
            ok = false;
            break;
        }
        in.append(buffer, static_cast<std::size_t>(n));
        const std::size_t headEnd = in.find("\r\n\r\n");
        if (wanted == std::string::npos && headEnd != std::string::npos) {
            // Only the exact spelling "Content-Length: " is recognised, and it must lie in the
            // head; an answer without it fails.
            const std::size_t length = in.find("Content-Length: ");
            if (length == std::string::npos || length > headEnd) {
                ok = false;
                break;
            }
            // Total bytes expected are head, blank line and body: with headEnd 100 and a length of
            // 50, wanted is 154. stoul stops at the CR after the digits.
            wanted = headEnd + 4 + std::stoul(in.substr(length + 16));
        }
        if (wanted != std::string::npos && in.size() >= wanted) {
            break;
        }
    }
    ::close(fd);
    // Only a status line starting "HTTP/1.1 200" counts as success.
    return ok && in.compare(0, 12, "HTTP/1.1 200") == 0;
}

}  // namespace

BehavingClient::Figures BehavingClient::Run(unsigned short port, const std::string& host, const std::string& path,
                                            const std::atomic<bool>& stop)
{
    const std::string request = Request(host, path);
    std::vector<double> times;
    int failures = 0;
    while (!stop) {
        const Clock::time_point start = Clock::now();
        if (AskRaw(port, request)) {
            times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        } else {
            ++failures;
        }
        // Paces starts 50 ms apart; when a request took longer, the next starts at once.
        std::this_thread::sleep_until(start + std::chrono::milliseconds(50));
    }
    return Summarise(std::move(times), failures);
}

bool BehavingClient::Ask(unsigned short port, const std::string& host, const std::string& path)
{
    return AskRaw(port, Request(host, path));
}

BehavingClient::Figures BehavingClient::Summarise(std::vector<double> times, int failures)
{
    Figures f;
    f.failures = failures;
    f.requests = static_cast<int>(times.size()) + failures;
    // With no successes the percentiles and max stay 0 while requests still counts the failures.
    if (times.empty()) {
        return f;
    }
    std::sort(times.begin(), times.end());
    // at(q) takes index floor(q × n), capped at n − 1: for n = 10, q = 0.99 gives 9 and q = 0.5
    // gives 5.
    auto at = [&times](double q) { return times[std::min(times.size() - 1, static_cast<std::size_t>(q * times.size()))]; };
    f.p50Ms = at(0.5);
    f.p99Ms = at(0.99);
    f.maxMs = times.back();
    return f;
}

}  // namespace serversoak
