#pragma once
// What one browser connection may cost the device page's server, so that a
// hostile local client cannot hold it, grow it or make it spin: how many
// connections and pages at once, how long each wait may last in all, and
// how accepting backs off when the process runs out of descriptors. Tests
// make the times small; tools/simulator/README.md lists the defaults.

#include <chrono>
#include <cstddef>

namespace VunaSim {

struct ServerLimits {
    // Browser connections at once, pages included. At the cap the one that
    // has waited longest for its request gives way to a new one; when none
    // waits (pages and answers being written), the new one is told 503.
    std::size_t maxConnections = 64;
    // Open pages (WebSockets) among them; one more is answered 503.
    std::size_t maxPages = 16;
    // Waiting for a request and reading all of it (header and body) on a
    // connection, counted once for the whole request, not per read: both
    // the keep-alive idle time and the header deadline.
    std::chrono::milliseconds requestTimeout{10000};
    // Writing one answer, or one message to a page.
    std::chrono::milliseconds writeTimeout{10000};
    // Requests on one kept-alive connection; the last answer closes it.
    std::size_t maxRequestsPerConnection = 100;
    // After a refused request (413, 431, 400): what the client still sends
    // is read and thrown away, in all at most this long and this much, so
    // that the answer is not lost to a reset.
    std::chrono::milliseconds drainTimeout{1000};
    std::size_t maxDrainBytes = 64 * 1024;
    // A page's WebSocket: the handshake, and the silence after which the
    // page is pinged (at half) and then dropped.
    std::chrono::milliseconds pageHandshakeTimeout{10000};
    std::chrono::milliseconds pageIdleTimeout{60000};
    // When accepting fails (out of descriptors, say): the first pause before
    // trying again, doubled after each failure up to the last.
    std::chrono::milliseconds acceptRetryFirst{10};
    std::chrono::milliseconds acceptRetryLast{1000};
};

}  // namespace VunaSim
