#pragma once
// The imagery of one "Sylmorn" connection, shared by the provider and the
// views it made (a view may outlive its provider). Tiles come from the host
// one OpenLS portrayal request each, a few at a time, and stay in a bounded
// cache. Views register while they live; a tile's arrival (or failure) is
// told to the views that asked for it and still exist, on the event thread.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "locations/OpenLsReader.h"
#include "locations/OpenLsWriter.h"
#include "locations/SylmornAccount.h"
#include "locations/TileCache.h"
#include "vuna/base/Result.h"
#include "vuna/graphics/Bitmap.h"

namespace Osp { namespace Net { namespace Http {
struct HttpFetchAnswer;
}}}  // namespace Osp::Net::Http

namespace Osp { namespace Locations { namespace Services {

class IImageryClient {
public:
    virtual ~IImageryClient() = default;
    virtual void OnImageryArrived() = 0;
    virtual void OnImageryFailed(result r, const std::string& errorCode, const std::string& errorMessage) = 0;
};

struct ImageryLimits {
    std::size_t cachedTiles = 64;  // 256 KiB of pixels each
    int requestsInFlight = 6;
    long timeoutMs = 15000;
    std::size_t maxAnswerBytes = 512 * 1024;
    long retryAfterMs = 10000;  // a tile that failed is not asked for again before then
};

class MapImagery : public std::enable_shared_from_this<MapImagery> {
public:
    MapImagery(const SylmornAccount& account, const ImageryLimits& limits = ImageryLimits());
    ~MapImagery();
    MapImagery(const MapImagery&) = delete;
    MapImagery& operator=(const MapImagery&) = delete;

    void Register(IImageryClient& client);
    // Nothing reaches the client afterwards.
    void Unregister(IImageryClient& client);

    // The tile's picture, or null. When it is null the host is asked for it,
    // unless it is on its way already (the client is then told too), failed
    // a moment ago, or enough requests are out; the client hears when it
    // arrives. properties go with the request.
    std::shared_ptr<const Osp::Graphics::Bitmap> GetTile(const TileKey& key, IImageryClient& client,
                                                         const ProviderProperties& properties);

    // The tile an answer brings, or null and why not (failure). Whatever the
    // status, a picture counts only from a 2xx answer; an error list in the
    // answer is quoted.
    static std::shared_ptr<const Osp::Graphics::Bitmap> ReadAnswer(const Osp::Net::Http::HttpFetchAnswer& answer,
                                                                   OpenLsFailure& failure);

    std::size_t GetCachedCount() const { return m_cache.GetCount(); }
    std::size_t GetInFlightCount() const { return m_pending.size(); }

    struct Pending;  // one tile on its way and who waits for it

private:
    void OnAnswer(const TileKey& key, Osp::Net::Http::HttpFetchAnswer& answer);

    SylmornAccount m_account;
    ImageryLimits m_limits;
    TileCache m_cache;
    std::set<IImageryClient*> m_clients;  // not owned
    std::map<TileKey, std::unique_ptr<Pending>> m_pending;
    std::map<TileKey, std::int64_t> m_failedUntil;  // ticks
};

}}}  // namespace Osp::Locations::Services
