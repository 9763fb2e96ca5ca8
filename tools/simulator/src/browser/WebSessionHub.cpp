/*
 * Keeps the web server's shared state. Connections and pages are counted against the ServerLimits
 * caps through slots whose deleters give the count back. HTTP sessions waiting for a request are
 * queued, so the oldest can be made to give way at the cap. Open WebSocket sessions are held by id
 * for sending. The sessions report opening, text and closing back here; a send to an id that has
 * closed does nothing.
 */
#include "WebSessionHub.h"

#include <vector>

#include "HttpSession.h"
#include "WebSocketSession.h"

namespace VunaSim {

WebSessionHub::WebSessionHub(WebFiles files, const ServerLimits& limits)
    : m_files(std::move(files)), m_limits(limits)
{}

WebSessionHub::~WebSessionHub()
{
    // Every open page is closed when the hub goes.
    CloseAll();
}

WebSessionHub::Slot WebSessionHub::TakeSlot(SlotKind kind)
{
    if (IsFull(kind)) {
        return nullptr;
    }
    return CountedSlot(kind);
}

WebSessionHub::Slot WebSessionHub::AdmitConnection()
{
    if (!IsFull(SlotKind::Connection)) {
        return CountedSlot(SlotKind::Connection);
    }
    // Entries are keyed by a rising wait number, so begin() is the oldest. An entry whose session
    // has already gone is discarded, and the next one is tried.
    while (!m_waiting.empty()) {
        const std::shared_ptr<HttpSession> oldest = m_waiting.begin()->second.lock();
        m_waiting.erase(m_waiting.begin());
        if (oldest) {
            oldest->GiveWay();
            return CountedSlot(SlotKind::Connection);
        }
    }
    return nullptr;
}

std::uint64_t WebSessionHub::AddWaiting(std::weak_ptr<HttpSession> session)
{
    // Numbers start at 1 and only grow, so the map's order is the order of arrival.
    const std::uint64_t wait = m_nextWait++;
    m_waiting.emplace(wait, std::move(session));
    return wait;
}

void WebSessionHub::RemoveWaiting(std::uint64_t wait)
{
    // Erasing a number that is unknown or already removed, for example by AdmitConnection, does
    // nothing.
    m_waiting.erase(wait);
}

WebSessionHub::Slot WebSessionHub::CountedSlot(SlotKind kind)
{
    // The count rises when the slot is made and falls in the deleter when the last copy of the
    // shared_ptr is released.
    ++(kind == SlotKind::Connection ? m_connections : m_pages);
    // A slot may outlive the hub (a session's last handler is destroyed
    // with the io_context): then there is nothing to give back to.
    const std::weak_ptr<WebSessionHub> hub = weak_from_this();
    // The shared_ptr<void> owns a heap SlotKind, so the deleter knows which count to lower.
    return Slot(new SlotKind(kind), [hub](SlotKind* pKind) {
        if (const std::shared_ptr<WebSessionHub> alive = hub.lock()) {
            alive->GiveBack(*pKind);
        }
        delete pKind;
    });
}

bool WebSessionHub::IsFull(SlotKind kind) const
{
    return kind == SlotKind::Connection ? m_connections >= m_limits.maxConnections : m_pages >= m_limits.maxPages;
}

void WebSessionHub::GiveBack(SlotKind kind)
{
    if (kind == SlotKind::Page) {
        --m_pages;
        return;
    }
    --m_connections;
}

void WebSessionHub::AdoptWebSocket(boost::asio::ip::tcp::socket&& socket,
                                   boost::beast::http::request<boost::beast::http::string_body> upgrade,
                                   Slot connection, Slot page)
{
    // Ids come from m_nextId, start at 1 and are never reused; the session gets only a weak
    // pointer to the hub.
    const std::shared_ptr<WebSocketSession> session = std::make_shared<WebSocketSession>(
        std::move(socket), weak_from_this(), m_nextId++, m_limits, std::move(connection), std::move(page));
    session->Start(std::move(upgrade));
}

void WebSessionHub::OnSocketOpened(WebSocketSession& session)
{
    // The hub's strong reference keeps the session alive while it is open.
    m_open[session.GetId()] = session.shared_from_this();
    if (m_pListener != nullptr) {
        m_pListener->OnPageOpened(session.GetId());
    }
}

void WebSessionHub::OnSocketText(WebSocketSession& session, const std::string& text)
{
    if (m_pListener != nullptr) {
        m_pListener->OnPageMessage(session.GetId(), text);
    }
}

void WebSessionHub::OnSocketClosed(WebSocketSession& session)
{
    // This drops the hub's reference, so the session may be destroyed once no handler holds it.
    m_open.erase(session.GetId());
}

void WebSessionHub::CloseAll()
{
    // Closing tells nobody, so the map stays as it is while it is walked.
    for (const auto& entry : m_open) {
        entry.second->Close();
    }
    m_open.clear();
}

void WebSessionHub::SendText(std::uint64_t socketId, const std::string& json)
{
    const auto found = m_open.find(socketId);
    if (found != m_open.end()) {
        // The text is copied into a shared string, so the queued message outlives the caller's
        // json.
        found->second->Send(std::make_shared<const std::string>(json), false);
    }
}

void WebSessionHub::SendBinary(std::uint64_t socketId, std::shared_ptr<const std::string> bytes)
{
    const auto found = m_open.find(socketId);
    if (found != m_open.end()) {
        found->second->Send(std::move(bytes), true);
    }
}

void WebSessionHub::BroadcastText(const std::string& json)
{
    Broadcast(std::make_shared<const std::string>(json), false);
}

void WebSessionHub::BroadcastBinary(std::shared_ptr<const std::string> bytes)
{
    Broadcast(bytes, true);
}

void WebSessionHub::Broadcast(const std::shared_ptr<const std::string>& message, bool binary)
{
    // A slow page is dropped from inside Send, which removes it from m_open.
    std::vector<std::shared_ptr<WebSocketSession>> sessions;
    for (const auto& entry : m_open) {
        sessions.push_back(entry.second);
    }
    for (const std::shared_ptr<WebSocketSession>& session : sessions) {
        session->Send(message, binary);
    }
}

}  // namespace VunaSim
