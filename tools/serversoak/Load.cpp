/*
 * Drives one kind of load against a loopback server from a single thread. Run keeps a fixed set of
 * Connection slots, where a closed slot has fd −1. Each 50 ms tick it opens at most 20 closed
 * slots and queues the next timed send for idle or slow kinds. It then polls every slot until the
 * tick ends, and hands ready slots to Service. Service reads, counts route answers and re-queues
 * them, sends what is pending, and closes on end of stream or error, so the next tick reopens the
 * slot. Begin fills a slot's first bytes according to the kind, and LongRoute builds the route
 * body that RouteFlood posts.
 */
#include "Load.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>

namespace serversoak {
namespace {

using Clock = std::chrono::steady_clock;

// 20 opens per 50 ms tick caps reopening at 400 connections a second.
constexpr int MAX_OPENS_PER_TICK = 20;  // a tick is 50 ms
constexpr auto TICK = std::chrono::milliseconds(50);

struct Connection {
    int fd = -1;
    std::string out;  // bytes still to send
    // Used only by KeepAlive, StatsFlood and SlowHeaders; RouteFlood resends on answers instead.
    Clock::time_point next;  // when the load sends again
    // How many route answers must arrive before the next batch; set only for RouteFlood.
    int answersDue = 0;
    std::string in;
};

int OpenSocket(unsigned short port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return -1;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A non-blocking connect normally reports EINPROGRESS; completion then shows as POLLOUT, and a
    // refused connect as POLLERR or POLLHUP, which makes Service's recv fail and close the slot.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 && errno != EINPROGRESS) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::string Get(const Load::Settings& s)
{
    // No "Connection: close", so the server is free to keep the connection open after answering.
    return "GET " + s.path + " HTTP/1.1\r\nHost: " + s.host + "\r\n\r\n";
}

std::string Post(const Load::Settings& s)
{
    return "POST /openls HTTP/1.1\r\nHost: " + s.host + "\r\nContent-Type: text/xml\r\nContent-Length: " +
           std::to_string(s.routeBody.size()) + "\r\n\r\n" + s.routeBody;
}

// KeepAlive and StatsFlood start alike; StatsFlood differs only in that Run never polls it for
// reading. SlowHeaders sends a header line that is never ended. RouteFlood pipelines three POSTs
// and waits for three answers.
void Begin(const Load::Settings& s, Connection& c, Clock::time_point now)
{
    c.in.clear();
    switch (s.kind) {
    case Load::Kind::KeepAlive:
    case Load::Kind::StatsFlood:
        c.out = Get(s);
        c.next = now + std::chrono::seconds(20);
        break;
    case Load::Kind::SlowHeaders:
        c.out = "GET " + s.path + " HTTP/1.1\r\nHost: " + s.host + "\r\nX-Slow: ";
        c.next = now + std::chrono::seconds(1);
        break;
    case Load::Kind::RouteFlood:
        c.out = Post(s) + Post(s) + Post(s);
        c.answersDue = 3;
        break;
    }
}

// Keeps in and answersDue; the next Begin clears in.
void Close(Connection& c)
{
    if (c.fd >= 0) {
        ::close(c.fd);
    }
    c.fd = -1;
    c.out.clear();
}

std::size_t Count(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    // Counts matches that do not overlap, resuming after each one.
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) {
        ++n;
    }
    return n;
}

void Service(const Load::Settings& s, Connection& c, short events, Clock::time_point now)
{
    // POLLHUP and POLLERR are reported even when POLLIN was not asked for, so a StatsFlood slot is
    // still closed when the server drops it.
    if (events & (POLLIN | POLLHUP | POLLERR)) {
        char buffer[16384];
        const ssize_t n = ::recv(c.fd, buffer, sizeof buffer, 0);
        // 0 means the server closed; EAGAIN is only a spurious wake-up and keeps the slot.
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
            Close(c);
            return;
        }
        // Only route answers are kept and counted; whatever the other kinds read is dropped.
        if (n > 0 && s.kind == Load::Kind::RouteFlood) {
            c.in.append(buffer, static_cast<std::size_t>(n));
            // Each answer ends with one "</xls:XLS>"; once all due answers are in, Begin clears
            // the buffer and queues the next three POSTs.
            if (Count(c.in, "</xls:XLS>") >= static_cast<std::size_t>(c.answersDue)) {
                Begin(s, c, now);
            }
        }
    }
    // Sends as much as the socket takes and keeps the rest for the next POLLOUT.
    if (!c.out.empty() && (events & POLLOUT)) {
        const ssize_t n = ::send(c.fd, c.out.data(), c.out.size(), MSG_NOSIGNAL);
        if (n > 0) {
            c.out.erase(0, static_cast<std::size_t>(n));
        } else if (errno != EAGAIN && errno != EWOULDBLOCK) {
            Close(c);
        }
    }
}

}  // namespace

bool Load::KindFromName(const std::string& name, Kind& kind)
{
    // Only these exact lower-case names are known; for any other, kind is left unchanged and false
    // returned.
    const std::pair<const char*, Kind> names[] = {{"keepalive", Kind::KeepAlive},
                                                  {"slowheaders", Kind::SlowHeaders},
                                                  {"statsflood", Kind::StatsFlood},
                                                  {"routeflood", Kind::RouteFlood}};
    for (const auto& [text, value] : names) {
        if (name == text) {
            kind = value;
            return true;
        }
    }
    return false;
}

void Load::Run(const Settings& s, const std::atomic<bool>& stop)
{
    // Every slot starts closed, so 100 connections are all opened over the first five ticks.
    std::vector<Connection> connections(static_cast<std::size_t>(s.connections));
    std::vector<pollfd> polled;
    while (!stop) {
        const Clock::time_point now = Clock::now();
        int opened = 0;
        for (Connection& c : connections) {
            // Failed opens also count against the tick's limit; a slot left at −1 is retried next
            // tick.
            if (c.fd < 0 && opened < MAX_OPENS_PER_TICK) {
                c.fd = OpenSocket(s.port);
                ++opened;
                if (c.fd >= 0) {
                    Begin(s, c, now);
                }
            } else if (c.fd >= 0 && c.out.empty() && s.kind != Kind::RouteFlood && now >= c.next) {
                // The slow head's next byte, or the idle connection's next request.
                c.out = s.kind == Kind::SlowHeaders ? "a" : Get(s);
                // SlowHeaders adds one byte a second; KeepAlive and StatsFlood ask again every 20
                // s.
                c.next = now + (s.kind == Kind::SlowHeaders ? std::chrono::seconds(1) : std::chrono::seconds(20));
            }
        }
        polled.clear();
        for (const Connection& c : connections) {
            // StatsFlood never asks to read, so its answers pile up unread in the socket buffers.
            const short wanted = static_cast<short>((s.kind == Kind::StatsFlood ? 0 : POLLIN) |
                                                    (c.out.empty() ? 0 : POLLOUT));
            // poll ignores entries whose fd is −1, so closed slots keep their place and index i
            // matches connections[i].
            polled.push_back(pollfd{c.fd, wanted, 0});
        }
        const Clock::time_point tickEnd = now + TICK;
        while (!stop && Clock::now() < tickEnd) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(tickEnd - Clock::now());
            // The +1 ms makes up for duration_cast truncating: a remaining 0.9 ms would otherwise
            // become a zero time-out and a busy loop. A time-out or error ends the tick early.
            if (::poll(polled.data(), polled.size(), static_cast<int>(left.count()) + 1) <= 0) {
                break;
            }
            const Clock::time_point at = Clock::now();
            for (std::size_t i = 0; i < polled.size(); ++i) {
                if (polled[i].fd >= 0 && polled[i].revents != 0) {
                    Service(s, connections[i], polled[i].revents, at);
                    polled[i].revents = 0;
                    // Service may have closed the slot or queued new bytes, so the entry is
                    // refreshed for the next poll in this tick; a closed slot is reopened only at
                    // the next tick.
                    polled[i].fd = connections[i].fd;
                    polled[i].events = static_cast<short>((s.kind == Kind::StatsFlood ? 0 : POLLIN) |
                                                          (connections[i].out.empty() ? 0 : POLLOUT));
                }
            }
        }
    }
    // Stopping closes every slot, including those still mid-request.
    for (Connection& c : connections) {
        Close(c);
    }
}

std::string Load::LongRoute(const std::string& name, const std::string& password)
{
    std::string points;
    for (int i = 0; i < 16; ++i) {
        char pos[96];
        // Sixteen points: latitude alternates 40.0 and 40.5, and longitude steps 1.1 degrees from
        // −80.0 to −63.5.
        std::snprintf(pos, sizeof pos, "<gml:pos>%.4f %.4f</gml:pos>", 40.0 + (i % 2) * 0.5, -80.0 + i * 1.1);
        // The first point is the start, the last the end, and the fourteen between are via points.
        const char* kind = i == 0 ? "StartPoint" : i == 15 ? "EndPoint" : "ViaPoint";
        points += std::string("<") + kind + "><Position><gml:Point>" + pos + "</gml:Point></Position></" + kind + ">";
    }
    return "<XLS xmlns=\"http://www.opengis.net/xls\" xmlns:gml=\"http://www.opengis.net/gml\" version=\"1.1\">"
           "<RequestHeader clientName=\"" +
           name + "\" clientPassword=\"" + password +
           "\"/><Request requestID=\"soak\"><DetermineRouteRequest><RoutePlan><WayPointList>" + points +
           "</WayPointList></RoutePlan><RouteGeometryRequest/></DetermineRouteRequest></Request></XLS>";
}

}  // namespace serversoak
