#pragma once
// Map imagery kept in memory: at most a fixed number of tiles; when a new
// one comes in beyond that, the one used longest ago goes.

#include <cstddef>
#include <list>
#include <map>
#include <memory>

#include "vuna/graphics/Bitmap.h"

namespace Osp { namespace Locations { namespace Services {

struct TileKey {
    int zoom = 0;
    int x = 0;  // 0 .. 2^zoom - 1, west to east
    int y = 0;  // 0 .. 2^zoom - 1, north to south

    bool operator<(const TileKey& other) const
    {
        return zoom != other.zoom ? zoom < other.zoom : x != other.x ? x < other.x : y < other.y;
    }
    bool operator==(const TileKey& other) const { return zoom == other.zoom && x == other.x && y == other.y; }
};

class TileCache {
public:
    explicit TileCache(std::size_t capacity) : m_capacity(capacity) {}
    TileCache(const TileCache&) = delete;
    TileCache& operator=(const TileCache&) = delete;

    // The tile's picture, or null; a tile found counts as just used.
    std::shared_ptr<const Osp::Graphics::Bitmap> Find(const TileKey& key);
    // Keeps the picture (replacing one of the same key) as just used.
    void Put(const TileKey& key, std::shared_ptr<const Osp::Graphics::Bitmap> picture);
    std::size_t GetCount() const { return m_tiles.size(); }
    std::size_t GetCapacity() const { return m_capacity; }

private:
    typedef std::list<TileKey> UseOrder;  // most recently used first
    struct Entry {
        std::shared_ptr<const Osp::Graphics::Bitmap> picture;
        UseOrder::iterator use;
    };

    std::size_t m_capacity;
    UseOrder m_order;
    std::map<TileKey, Entry> m_tiles;
};

}}}  // namespace Osp::Locations::Services
