/*
 * Serves map tiles from a bounded cache and fetches missing ones over HTTP as OpenLS portrayal
 * requests. GetTile answers from the cache, otherwise joins the client to a fetch already under
 * way, honours a per-tile retry delay after a failure, and starts a new fetch only while fewer
 * than requestsInFlight are pending. Each fetch's callback reaches OnAnswer through a weak
 * pointer; OnAnswer drops the pending entry, caches the tile or records when to retry, then tells
 * each waiting client still registered.
 */
#include "locations/MapImagery.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <utility>

#include "locations/OpenLsReader.h"
#include "locations/WebMercator.h"
#include "net/HttpFetch.h"
#include "vuna/base/ByteBuffer.h"
#include "vuna/base/Clock.h"
#include "vuna/base/Log.h"
#include "vuna/media/Image.h"

namespace Osp { namespace Locations { namespace Services {

using Osp::Base::Runtime::Clock;
using Osp::Net::Http::HttpFetch;
using Osp::Net::Http::HttpFetchAnswer;
using Osp::Net::Http::HttpFetchRequest;

namespace {

// Unique for the run, so the host's log can tell requests apart.
unsigned long g_lastRequestId = 0;

// Formats r as 0x and eight uppercase hex digits, e.g. 0x1F becomes "0x0000001F"; the ten
// characters and terminator fit in 16 bytes.
std::string ResultCode(result r)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(r));
    return text;
}

// The tile's picture from PNG bytes; null unless it is a whole tile.
std::shared_ptr<const Osp::Graphics::Bitmap> DecodeTile(const std::string& png)
{
    Osp::Base::ByteBuffer bytes;
    if (IsFailed(bytes.Construct(static_cast<int>(png.size()))) ||
        IsFailed(bytes.SetArray(reinterpret_cast<const byte*>(png.data()), 0, static_cast<int>(png.size())))) {
        return nullptr;
    }
    // Flip puts the position back at 0 with the limit at the end of the data, so the decoder reads
    // all of it.
    bytes.Flip();
    Osp::Media::Image decoder;
    if (IsFailed(decoder.Construct())) {
        return nullptr;
    }
    std::shared_ptr<const Osp::Graphics::Bitmap> picture(
        decoder.DecodeN(bytes, Osp::Media::IMG_FORMAT_PNG, Osp::Graphics::BITMAP_PIXEL_FORMAT_ARGB8888));
    // A decoded picture of any other size is refused too, so every cached tile is TILE_SIZE
    // square.
    if (!picture || picture->GetWidth() != WebMercator::TILE_SIZE || picture->GetHeight() != WebMercator::TILE_SIZE) {
        return nullptr;
    }
    return picture;
}

}  // namespace

struct MapImagery::Pending {
    // Owning the fetch here keeps it alive exactly as long as the tile counts as in flight.
    HttpFetch fetch;
    std::vector<IImageryClient*> clients;  // not owned; checked against the registry before each call
};

MapImagery::MapImagery(const SylmornAccount& account, const ImageryLimits& limits)
    : m_account(account), m_limits(limits), m_cache(limits.cachedTiles)
{}

MapImagery::~MapImagery() = default;

void MapImagery::Register(IImageryClient& client)
{
    m_clients.insert(&client);
}

void MapImagery::Unregister(IImageryClient& client)
{
    // Also strikes the client from every waiting list, so no later answer is delivered to it.
    m_clients.erase(&client);
    for (auto& pending : m_pending) {
        std::vector<IImageryClient*>& clients = pending.second->clients;
        clients.erase(std::remove(clients.begin(), clients.end(), &client), clients.end());
    }
}

std::shared_ptr<const Osp::Graphics::Bitmap> MapImagery::GetTile(const TileKey& key, IImageryClient& client,
                                                                 const ProviderProperties& properties)
{
    if (std::shared_ptr<const Osp::Graphics::Bitmap> picture = m_cache.Find(key)) {
        return picture;
    }
    try {
        const auto pending = m_pending.find(key);
        if (pending != m_pending.end()) {
            std::vector<IImageryClient*>& clients = pending->second->clients;
            // A client asking twice for the same tile is listed once, so it hears once.
            if (std::find(clients.begin(), clients.end(), &client) == clients.end()) {
                clients.push_back(&client);
            }
            return nullptr;
        }
        const auto failed = m_failedUntil.find(key);
        if (failed != m_failedUntil.end()) {
            // Example: with retryAfterMs 10000 and a failure at tick 5000, asks before tick 15000
            // get null; the first ask at or after it drops the entry and fetches again.
            if (Clock::GetTicks() < failed->second) {
                return nullptr;
            }
            m_failedUntil.erase(failed);
        }
        if (static_cast<int>(m_pending.size()) >= m_limits.requestsInFlight) {
            return nullptr;  // asked for again at the next drawing, once others have arrived
        }

        // The tile's edges, from its corners in world units.
        const double tiles = std::exp2(key.zoom);
        // At zoom 2 there are 4 tiles a side, so tile x 1, y 3 spans world x 0.25 to 0.5 and world
        // y 0.75 to 1.
        WorldPoint northWest{key.x / tiles, key.y / tiles};
        WorldPoint southEast{(key.x + 1) / tiles, (key.y + 1) / tiles};
        double north = 0.0;
        double west = 0.0;
        double south = 0.0;
        double east = 0.0;
        WebMercator::Unproject(northWest, north, west);
        WebMercator::Unproject(southEast, south, east);
        if (key.x + 1 == static_cast<int>(tiles)) {
            east = 180.0;  // the last column ends at the antimeridian, not back at its start
        }

        HttpFetchRequest request;
        request.url = m_account.hostUrl;
        request.method = Osp::Net::Http::NET_HTTP_METHOD_POST;
        request.contentType = "text/xml; charset=utf-8";
        request.body = OpenLsWriter::PortrayalRequest(m_account, properties, ++g_lastRequestId, south, west, north,
                                                      east, WebMercator::TILE_SIZE, WebMercator::TILE_SIZE);
        request.maxAnswerBytes = m_limits.maxAnswerBytes;
        request.timeoutMs = m_limits.timeoutMs;

        // Held by unique_ptr until it is stored, so a failed Start or a thrown bad_alloc frees it.
        std::unique_ptr<Pending> waiting(new Pending());
        waiting->clients.push_back(&client);
        // The callback holds only a weak pointer, so an answer arriving after this object is
        // destroyed is dropped; this object must be owned by a shared_ptr, or weak_from_this is
        // empty and no answer is ever handled.
        const std::weak_ptr<MapImagery> self = weak_from_this();
        const result r = waiting->fetch.Start(request, [self, key](HttpFetchAnswer& answer) {
            if (const std::shared_ptr<MapImagery> imagery = self.lock()) {
                imagery->OnAnswer(key, answer);
            }
        });
        if (IsFailed(r)) {
            AppLogException("Asking for map imagery failed: %s", GetErrorMessage(r));
            // A fetch that cannot start counts as a failure, so the tile is not asked for again
            // until retryAfterMs has passed.
            m_failedUntil[key] = Clock::GetTicks() + m_limits.retryAfterMs;
            return nullptr;
        }
        m_pending[key] = std::move(waiting);
    } catch (const std::bad_alloc&) {
        AppLogException("No memory to ask for map imagery.");
    }
    return nullptr;
}

std::shared_ptr<const Osp::Graphics::Bitmap> MapImagery::ReadAnswer(const HttpFetchAnswer& answer,
                                                                    OpenLsFailure& failure)
{
    std::shared_ptr<const Osp::Graphics::Bitmap> picture;
    if (IsFailed(answer.r)) {
        failure.r = answer.r;
        failure.code = ResultCode(answer.r);
        failure.message = answer.r == E_TIMEOUT ? "The map imagery did not arrive in time." : GetErrorMessage(answer.r);
    } else {
        std::string png;
        // A refusal comes as an OpenLS error list, whatever the status.
        if (OpenLsReader::ReadPortrayal(answer.body, png, failure)) {
            picture = DecodeTile(png);
            if (!picture) {
                failure.r = E_INVALID_DATA;
                failure.code = ResultCode(E_INVALID_DATA);
                failure.message = "The map imagery is not a picture of a tile.";
            } else if (!answer.IsOk()) {
                picture.reset();
                failure.r = E_FAILURE;
                failure.code = std::to_string(answer.status);
                failure.message = "The host did not send the map imagery.";
            }
        } else if (!answer.IsOk() && failure.r == E_INVALID_DATA) {
            failure.r = E_FAILURE;
            failure.code = std::to_string(answer.status);
            failure.message = "The host did not send the map imagery.";
        }
    }
    return picture;
}

void MapImagery::OnAnswer(const TileKey& key, HttpFetchAnswer& answer)
{
    // An answer whose key has no pending entry finds nobody waiting and is ignored.
    const auto it = m_pending.find(key);
    if (it == m_pending.end()) {
        return;
    }
    // The fetch is over; it goes at the end of this call.
    const std::unique_ptr<Pending> done = std::move(it->second);
    // The entry leaves m_pending before any client hears, so a client calling GetTile from its
    // notification sees the tile's new state rather than a request in flight.
    m_pending.erase(it);

    OpenLsFailure failure;
    const std::shared_ptr<const Osp::Graphics::Bitmap> picture = ReadAnswer(answer, failure);

    if (picture) {
        try {
            // If the cache cannot keep the tile, clients are still told it arrived, and their next
            // GetTile asks the host again.
            m_cache.Put(key, picture);
        } catch (const std::bad_alloc&) {
            AppLogException("No memory to keep map imagery.");
        }
    } else {
        AppLog("Map imagery for tile %d/%d/%d failed (0x%08X): %s", key.zoom, key.x, key.y,
               static_cast<unsigned>(failure.r), failure.message.c_str());
        m_failedUntil[key] = Clock::GetTicks() + m_limits.retryAfterMs;
    }

    // A client may delete itself, another client, or the provider in its call.
    const std::shared_ptr<MapImagery> keepAlive = shared_from_this();
    for (IImageryClient* pClient : done->clients) {
        // done->clients is no longer in m_pending, so an Unregister during this loop cannot change
        // it; the registry check skips any client unregistered before or meanwhile.
        if (m_clients.count(pClient) == 0) {
            continue;
        }
        if (picture) {
            pClient->OnImageryArrived();
        } else {
            pClient->OnImageryFailed(failure.r, failure.code, failure.message);
        }
    }
}

}}}  // namespace Osp::Locations::Services
