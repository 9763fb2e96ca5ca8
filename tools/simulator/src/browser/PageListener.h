#pragma once
// What the web server tells the front-end. Called only from inside the
// server's Poll, on the thread that polls it, one call at a time; the
// listener may send to pages (PageChannel) from inside a call. Nothing is
// called after the server is stopped or destroyed.

#include <cstdint>
#include <string>

namespace VunaSim {

class PageListener {
public:
    virtual ~PageListener() = default;

    // A page completed its WebSocket handshake; socketId names it until it closes.
    virtual void OnPageOpened(std::uint64_t socketId) = 0;
    // A text message from that page (at most the server's message cap).
    virtual void OnPageMessage(std::uint64_t socketId, const std::string& text) = 0;
    // The screen as it is now, for GET /screen.png; false when there is none.
    virtual bool ReadScreen(std::string& png) = 0;
};

}  // namespace VunaSim
