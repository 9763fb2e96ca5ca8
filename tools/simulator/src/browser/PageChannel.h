#pragma once
// What the front-end sends to the pages that have the device open. Every
// call is made on the thread that polls the web server; a message is queued
// for each open socket and written in order. A page that closes meanwhile is
// skipped; nothing fails back to the caller.

#include <cstdint>
#include <memory>
#include <string>

namespace VunaSim {

class PageChannel {
public:
    virtual ~PageChannel() = default;

    // One page (socketId from PageListener::OnPageOpened).
    virtual void SendText(std::uint64_t socketId, const std::string& json) = 0;
    virtual void SendBinary(std::uint64_t socketId, std::shared_ptr<const std::string> bytes) = 0;
    // Every open page.
    virtual void BroadcastText(const std::string& json) = 0;
    virtual void BroadcastBinary(std::shared_ptr<const std::string> bytes) = 0;
    virtual std::size_t GetPageCount() const = 0;
};

}  // namespace VunaSim
