/*
 * Keeps up to m_capacity pictures keyed by tile, with the keys listed from most to least recently
 * used. Each entry holds its list position, so a touch moves it to the front in constant time.
 */
#include "locations/TileCache.h"

namespace Osp { namespace Locations { namespace Services {

std::shared_ptr<const Osp::Graphics::Bitmap> TileCache::Find(const TileKey& key)
{
    const auto it = m_tiles.find(key);
    if (it == m_tiles.end()) {
        return nullptr;
    }
    m_order.splice(m_order.begin(), m_order, it->second.use);
    return it->second.picture;
}

void TileCache::Put(const TileKey& key, std::shared_ptr<const Osp::Graphics::Bitmap> picture)
{
    if (m_capacity == 0) {
        return;
    }
    const auto it = m_tiles.find(key);
    if (it != m_tiles.end()) {
        it->second.picture = std::move(picture);
        m_order.splice(m_order.begin(), m_order, it->second.use);
        return;
    }
    // With capacity 2 holding A and B, A used last, putting C drops B.
    while (m_tiles.size() >= m_capacity) {
        m_tiles.erase(m_order.back());
        m_order.pop_back();
    }
    m_order.push_front(key);
    m_tiles[key] = Entry{std::move(picture), m_order.begin()};
}

}}}  // namespace Osp::Locations::Services
