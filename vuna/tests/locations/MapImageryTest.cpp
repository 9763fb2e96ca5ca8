/*
 * Tests TileCache on its own and MapImagery against a local test server. TileCache is filled and
 * read directly to check its least-recently-used eviction per key. The MapImagery fixture starts a
 * server that answers every request with one portrayal answer holding a solid PNG tile, and reads
 * the account from the server's info. Its tests count requests at the server and arrivals at a
 * registered client to check the cache bound and the in-flight limit.
 */
#include "locations/MapImagery.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "locations/OpenLsTestHost.h"
#include "locations/SylmornAccount.h"

using namespace Osp::Locations::Services;
using Osp::Graphics::Bitmap;

namespace VunaTest { namespace {

// Counts arrivals and records failure results so tests can wait on them with RunUntil.
class CountingClient : public IImageryClient {
public:
    void OnImageryArrived() override { ++arrived; }
    void OnImageryFailed(result r, const std::string&, const std::string&) override { failures.push_back(r); }
    int arrived = 0;
    std::vector<result> failures;
};

TileKey Tile(int zoom, int x, int y)
{
    TileKey key;
    key.zoom = zoom;
    key.x = x;
    key.y = y;
    return key;
}

TEST(TileCacheTest, KeepsTheTilesUsedLast)
{
    TileCache cache(3);
    for (int x = 0; x < 3; ++x) {
        cache.Put(Tile(5, x, 0), std::make_shared<Bitmap>());
    }
    // Find counts as a use, so after this tile x = 1 is the one used longest ago.
    EXPECT_NE(nullptr, cache.Find(Tile(5, 0, 0)));  // now the freshest
    // A fourth tile over a capacity of three evicts (5, 1, 0), not (5, 0, 0), which was inserted
    // first.
    cache.Put(Tile(5, 3, 0), std::make_shared<Bitmap>());
    EXPECT_EQ(3u, cache.GetCount());
    EXPECT_EQ(nullptr, cache.Find(Tile(5, 1, 0))) << "the one used longest ago went";
    EXPECT_NE(nullptr, cache.Find(Tile(5, 0, 0)));
    EXPECT_NE(nullptr, cache.Find(Tile(5, 2, 0)));
    EXPECT_NE(nullptr, cache.Find(Tile(5, 3, 0)));
    EXPECT_EQ(nullptr, cache.Find(Tile(6, 0, 0))) << "another level is another tile";

    const auto replacement = std::make_shared<Bitmap>();
    // Putting an existing key swaps in the new bitmap without growing the count.
    cache.Put(Tile(5, 2, 0), replacement);
    EXPECT_EQ(3u, cache.GetCount());
    EXPECT_EQ(replacement, cache.Find(Tile(5, 2, 0)));
}

class MapImageryTest : public HttpClientTest {
protected:
    void SetUp() override
    {
        HttpClientTest::SetUp();
        // Built once and captured by value, so every request gets an identical 200 answer.
        const std::string answer = XmlResponse(200, PortrayalAnswer(SolidTilePng(10, 200, 30)));
        StartServer().SetHandler(
            [answer](ServerConnection& connection, const ReceivedRequest&) { connection.Send(answer); });
        // The account comes from the running server's info, which points the imagery's requests at
        // this server.
        ASSERT_TRUE(SylmornAccount::Parse(ExtraInfo(*m_server), m_account));
    }

    SylmornAccount m_account;
    CountingClient m_client;
};

TEST_F(MapImageryTest, TheCacheHoldsNoMoreThanItsBound)
{
    ImageryLimits limits;
    limits.cachedTiles = 4;
    const auto imagery = std::make_shared<MapImagery>(m_account, limits);
    imagery->Register(m_client);
    for (int x = 0; x < 6; ++x) {
        // Nothing is cached yet, so GetTile returns null at once and the tile is reported to the
        // client when it arrives.
        EXPECT_EQ(nullptr, imagery->GetTile(Tile(3, x, 2), m_client, ProviderProperties()));
        // Waiting for each arrival before the next request keeps the insertion order x = 0 to 5,
        // with one fetch out at a time.
        ASSERT_TRUE(RunUntil([this, x] { return m_client.arrived == x + 1; }));
        EXPECT_LE(imagery->GetCachedCount(), 4u);
    }
    // Six tiles under a bound of four, so x = 0 and x = 1 were evicted.
    EXPECT_EQ(4u, imagery->GetCachedCount());
    // The latest tiles are there; the first went and is asked for again.
    const std::shared_ptr<const Bitmap> latest = imagery->GetTile(Tile(3, 5, 2), m_client, ProviderProperties());
    ASSERT_NE(nullptr, latest);
    // 256 is the width of the tile decoded from the server's PNG.
    EXPECT_EQ(256, latest->GetWidth());
    // Serving a cached tile sends nothing, so the count is still six.
    EXPECT_EQ(6u, m_server->GetRequests().size());
    // x = 0 was evicted, so it is null again and a seventh request goes out.
    EXPECT_EQ(nullptr, imagery->GetTile(Tile(3, 0, 2), m_client, ProviderProperties()));
    ASSERT_TRUE(RunUntil([this] { return m_client.arrived == 7; }));
    EXPECT_EQ(7u, m_server->GetRequests().size());
    imagery->Unregister(m_client);
}

TEST_F(MapImageryTest, OnlyAFewRequestsAreOutAtOnceAndEachTileIsAskedForOnce)
{
    ImageryLimits limits;
    limits.requestsInFlight = 2;
    const auto imagery = std::make_shared<MapImagery>(m_account, limits);
    CountingClient other;
    imagery->Register(m_client);
    imagery->Register(other);
    for (int x = 0; x < 4; ++x) {
        imagery->GetTile(Tile(4, x, 4), m_client, ProviderProperties());
    }
    // Same key as the first request but from another client: it joins the pending fetch instead of
    // sending a second request.
    imagery->GetTile(Tile(4, 0, 4), other, ProviderProperties());  // already on its way
    // Four tiles were asked for with a limit of two, so only two are out.
    EXPECT_EQ(2u, imagery->GetInFlightCount());
    ASSERT_TRUE(RunUntil([this, &other] { return m_client.arrived == 2 && other.arrived == 1; }));
    DrainEventLoop();
    // After draining, the server has seen only two requests and nothing is in flight, so the tiles
    // over the limit were not sent later.
    EXPECT_EQ(2u, m_server->GetRequests().size());
    EXPECT_EQ(0u, imagery->GetInFlightCount());
    imagery->Unregister(m_client);
    imagery->Unregister(other);
}

}}  // namespace VunaTest
