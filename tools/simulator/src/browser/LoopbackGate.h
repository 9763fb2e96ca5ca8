#pragma once
// Which requests may reach the device: the server listens on 127.0.0.1 only,
// and a page from another site could still reach it by DNS rebinding (its
// own name resolving to 127.0.0.1) or drive it from its script. So the Host
// header must name the loopback address or localhost with our port, and a
// WebSocket upgrade that says where its page came from (Origin) must come
// from a page of ours.

#include <cstdint>
#include <string>

namespace VunaSim {

class LoopbackGate {
public:
    // "127.0.0.1:PORT" or "localhost:PORT" (the name in any case).
    static bool IsAllowedHost(const std::string& host, std::uint16_t port);
    // Absent (empty) or "http://127.0.0.1:PORT" or "http://localhost:PORT".
    static bool IsAllowedOrigin(const std::string& origin, std::uint16_t port);

    LoopbackGate() = delete;
};

}  // namespace VunaSim
