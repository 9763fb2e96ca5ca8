/*
 * Tests the map view a provider creates: Web Mercator projection, centring, zoom bounds, fitting
 * an area, panning, resizing, drawing with imagery that arrives later, portrayal request contents
 * and error reporting. The fixture starts a local server, connects to the provider through
 * ProviderManager with the server's info, and creates a 480 x 800 view. RecordingMapListener
 * collects every callback, and the helpers run the event loop until new callbacks arrive. TearDown
 * releases the view before the provider, and both before the base teardown.
 */
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "locations/OpenLsTestHost.h"
#include "locations/SylmornMap.h"
#include "vuna/graphics/Canvas.h"
#include "vuna/locations/services/IMapServiceProvider.h"
#include "vuna/locations/services/ProviderManager.h"
#include "vuna/device/DeviceClock.h"

using namespace Osp::Locations;
using namespace Osp::Locations::Services;
using Osp::Base::String;
using VunaDevice::DeviceClock;
using Osp::Graphics::Canvas;
using Osp::Graphics::Color;
using Osp::Graphics::Dimension;
using Osp::Graphics::Point;
using Osp::Graphics::Rectangle;

namespace VunaTest { namespace {

// Altitude is 0; checking Set here makes a bad coordinate fail at its source, with the values in
// the message.
Coordinates At(double latitude, double longitude)
{
    Coordinates c;
    EXPECT_EQ(E_SUCCESS, c.Set(latitude, longitude, 0.0f)) << latitude << ", " << longitude;
    return c;
}

// Builds levels opening tags followed by as many closing ones, e.g. 2 gives <a><a></a></a>,
// producing XML nested far beyond any real answer.
std::string Nested(int levels)
{
    std::string text;
    for (int i = 0; i < levels; ++i) {
        text += "<a>";
    }
    for (int i = 0; i < levels; ++i) {
        text += "</a>";
    }
    return text;
}

// Records every callback. When after is set, it runs once an error or update has been recorded,
// letting a test act from inside the callback, such as deleting a view.
class RecordingMapListener : public IMapServiceListener {
public:
    void OnMapRequestAborted(const IMaps&) override { ++aborted; }
    void OnMapRequestErrorOccurred(const IMaps& map, result r, const String&, const String&) override
    {
        errors.push_back(r);
        errorMaps.push_back(&map);
        if (after) {
            after(map);
        }
    }
    void OnMapContentUpdated(const IMaps& map) override
    {
        updates.push_back(&map);
        if (after) {
            after(map);
        }
    }

    int aborted = 0;
    std::vector<result> errors;
    std::vector<const IMaps*> errorMaps;
    std::vector<const IMaps*> updates;
    std::function<void(const IMaps&)> after;
};

// Views of a provider whose host is the test's server, answering every
// portrayal request with a blue tile unless told otherwise.
class MapViewTest : public HttpClientTest {
protected:
    static constexpr int WIDTH = 480;
    static constexpr int HEIGHT = 800;

    void SetUp() override
    {
        HttpClientTest::SetUp();
        TestHttpServer& server = StartServer();
        server.SetHandler([this](ServerConnection& connection, const ReceivedRequest&) {
            connection.Send(XmlResponse(200, PortrayalAnswer(m_tilePng)));
        });
        // The provider comes back as a raw pointer, is cast to the map interface and owned by
        // m_provider; the server's info points it at the test server.
        m_provider.reset(static_cast<IMapServiceProvider*>(ProviderManager::ConnectToServiceProviderN(
            String("Sylmorn"), LOC_SVC_PROVIDER_TYPE_MAP, ExtraInfo(server))));
        ASSERT_NE(nullptr, m_provider);
        // Every view in these tests reports to the one listener, so its vectors hold callbacks
        // from all views.
        m_map.reset(m_provider->CreateMapN(Dimension(WIDTH, HEIGHT), m_listener));
        ASSERT_NE(nullptr, m_map);
    }
    void TearDown() override
    {
        m_map.reset();
        m_provider.reset();
        HttpClientTest::TearDown();
    }

    // Where the coordinates are shown; fails the test when they are not.
    Point Screen(const Coordinates& c) const
    {
        // Starts at (-1, -1), so a failed conversion leaves a point off the view.
        Point point(-1, -1);
        EXPECT_TRUE(m_map->ConvertToScreen(c, point)) << c.GetLatitude() << ", " << c.GetLongitude();
        return point;
    }

    // Draws until every tile of the view is there (or the host stops sending).
    bool DrawUntilComplete(Canvas& canvas)
    {
        // At most 20 rounds; each round either finishes drawing or waits for at least one more
        // callback.
        for (int round = 0; round < 20; ++round) {
            bool complete = false;
            EXPECT_EQ(E_SUCCESS, m_map->Draw(canvas, complete));
            if (complete) {
                return true;
            }
            // Any new update or error counts as progress; if none comes, RunUntil fails and the
            // helper returns false instead of spinning.
            const std::size_t before = m_listener.updates.size() + m_listener.errors.size();
            if (!RunUntil([this, before] { return m_listener.updates.size() + m_listener.errors.size() > before; })) {
                return false;
            }
            DrainEventLoop();
        }
        return false;
    }

    static Color PixelAt(const Canvas& canvas, int x, int y)
    {
        Color color;
        EXPECT_EQ(E_SUCCESS, canvas.GetPixel(Point(x, y), color));
        return color;
    }

    // The server handler reads this member at request time, so whatever tile it holds is what each
    // request gets.
    std::string m_tilePng = SolidTilePng(0x33, 0x66, 0xCC);
    RecordingMapListener m_listener;
    std::unique_ptr<IMapServiceProvider> m_provider;
    std::unique_ptr<IMaps> m_map;
};

// Known places land on the pixels their published tile numbers give: the
// world is 256 * 2^zoom pixels wide, counted from 180 W and 85.05 N.
TEST_F(MapViewTest, KnownPlacesProjectToTheirWebMercatorPixels)
{
    const struct {
        const char* place;
        double latitude;
        double longitude;
        int zoom;
        double tileX;  // fractional tile numbers at that zoom level
        double tileY;
    } cases[] = {
        {"null island", 0.0, 0.0, 0, 0.5, 0.5},
        {"north-west corner of the world", 85.0511287798, -180.0, 3, 0.0, 0.0},
        {"London", 51.5074, -0.1278, 10, 511.63648, 340.50614},
        {"Seoul", 37.5665, 126.9780, 12, 3492.72747, 1586.18536},
        {"Philadelphia City Hall", 39.9526, -75.1652, 16, 19084.59292, 24821.82401},
    };
    // Example for one case: at zoom 10, half is 131072, and 511.63648 * 256 - 131072 is about
    // -93.06, which rounds to -93, so x is expected at 240 - 93 = 147.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.place);
        ASSERT_EQ(E_SUCCESS, m_map->SetZoomLevel(static_cast<float>(c.zoom)));
        const Point centre(WIDTH / 2, HEIGHT / 2);
        // With the view on 0, 0 every place's offset from the centre is its
        // pixel minus the middle of the world.
        m_map->SetCenter(At(0.0, 0.0));
        const double half = 128.0 * std::exp2(c.zoom);
        const Point expected(static_cast<int>(std::lround(c.tileX * 256 - half)) + centre.x,
                             static_cast<int>(std::lround(c.tileY * 256 - half)) + centre.y);
        const Point got = Screen(At(c.latitude, c.longitude));
        // Zoom 0 or 1 makes the world 256 or 512 pixels tall, less than the 800-pixel view, so
        // only x is compared.
        if (c.zoom < 2) {
            // The world is not taller than the view: it stays centred.
            EXPECT_EQ(expected.x, got.x);
            continue;
        }
        // One pixel of slack covers rounding between the test's formula and the view's.
        EXPECT_NEAR(expected.x, got.x, 1);
        EXPECT_NEAR(expected.y, got.y, 1);
    }
}

TEST_F(MapViewTest, CentringPutsThePlaceInTheMiddleAndReportsTheMove)
{
    ASSERT_EQ(E_SUCCESS, m_map->SetZoomLevel(2.0f));  // the world is 1024 pixels wide
    m_map->SetCenter(At(0.0, 0.0));
    // SetCenter returns how far the content moved on screen: 90 degrees east is a quarter of 1024,
    // so content moves 256 pixels left.
    EXPECT_EQ(Point(-256, 0), m_map->SetCenter(At(0.0, 90.0))) << "the map moves west on the screen";
    EXPECT_EQ(E_SUCCESS, GetLastResult());
    EXPECT_EQ(Point(WIDTH / 2, HEIGHT / 2), Screen(At(0.0, 90.0)));
    EXPECT_EQ(Point(256, 0), m_map->SetCenter(At(0.0, 0.0)));

    ASSERT_EQ(E_SUCCESS, m_map->SetZoomLevel(16.0f));
    const Coordinates hall = At(39.9526, -75.1652);
    m_map->SetCenter(hall);
    EXPECT_EQ(Point(WIDTH / 2, HEIGHT / 2), Screen(hall));
    EXPECT_NEAR(39.9526, m_map->GetCenter().GetLatitude(), 1e-6);
    EXPECT_NEAR(-75.1652, m_map->GetCenter().GetLongitude(), 1e-6);

    // The antimeridian is crossed the short way.
    m_map->SetCenter(At(0.0, 179.999));
    const Point east = Screen(At(0.0, -179.999));
    EXPECT_GT(east.x, WIDTH / 2);
    EXPECT_LT(east.x, WIDTH / 2 + 200);

    const Point before = Screen(hall);
    // 89 north is beyond the projection's limit of about 85.05, so SetCenter returns a zero Point,
    // sets E_INVALID_ARG and leaves the view where it was.
    EXPECT_EQ(Point(), m_map->SetCenter(At(89.0, 0.0)));
    EXPECT_EQ(E_INVALID_ARG, GetLastResult()) << "the projection cannot show 89 degrees north";
    EXPECT_EQ(before, Screen(hall));
}

TEST_F(MapViewTest, ZoomStaysWithinItsBoundsAndKeepsTheCentre)
{
    const Coordinates hall = At(39.9526, -75.1652);
    m_map->SetCenter(hall);
    // Whole, fractional and both extreme levels are accepted and read back exactly, and the centre
    // stays on the same place at each.
    for (float zoom : {4.0f, 12.5f, 16.0f, 20.0f, 0.0f}) {
        ASSERT_EQ(E_SUCCESS, m_map->SetZoomLevel(zoom));
        EXPECT_EQ(zoom, m_map->GetZoomLevel());
        // At level 0 the world is shorter than the view and stays centred, so the place is not
        // checked there.
        if (zoom >= 4.0f) {
            EXPECT_EQ(Point(WIDTH / 2, HEIGHT / 2), Screen(hall)) << zoom;
        }
    }
    ASSERT_EQ(E_SUCCESS, m_map->SetZoomLevel(12.5f));
    // Values below 0, above 20, and NaN are refused, and the level stays 12.5.
    for (float zoom : {-0.5f, 20.5f, std::nanf("")}) {
        EXPECT_EQ(E_OUT_OF_RANGE, m_map->SetZoomLevel(zoom)) << zoom;
        EXPECT_EQ(12.5f, m_map->GetZoomLevel());
    }
    // A fractional level shows the map 2^0.5 times larger than the level below.
    const Point atHalf = Screen(At(39.9626, -75.1652));
    ASSERT_EQ(E_SUCCESS, m_map->SetZoomLevel(12.0f));
    const Point atWhole = Screen(At(39.9626, -75.1652));
    // The point is 0.01 degrees north of the centre; its distance above the middle grows with
    // 2^zoom, so the ratio between 12.5 and 12 should be about 1.414.
    EXPECT_NEAR((HEIGHT / 2 - atHalf.y) / double(HEIGHT / 2 - atWhole.y), std::sqrt(2.0), 0.02);
}

TEST_F(MapViewTest, FittingAnAreaLeavesTheMarginAndUsesTheRoom)
{
    const struct {
        const char* what;
        double south, west, north, east;
    } cases[] = {
        {"a few streets, taller than wide", 39.9480, -75.1700, 39.9560, -75.1600},
        {"a city, wider than tall", 39.90, -75.30, 40.00, -75.00},
        {"a continent", 25.0, -125.0, 49.0, -67.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RectangleGeographicArea area;
        ASSERT_EQ(E_SUCCESS, area.Set(c.south, c.west, c.north, c.east));
        ASSERT_EQ(E_SUCCESS, m_map->ZoomToArea(area));
        const Point northWest = Screen(At(c.north, c.west));
        const Point southEast = Screen(At(c.south, c.east));
        const int margin = IMaps::FIT_MARGIN;
        // Corners may land one pixel off through rounding, hence margin - 1 and + 1.
        EXPECT_GE(northWest.x, margin - 1);
        EXPECT_GE(northWest.y, margin - 1);
        EXPECT_LE(southEast.x, WIDTH - margin + 1);
        EXPECT_LE(southEast.y, HEIGHT - margin + 1);
        // One side fills the room exactly: the zoom level is the highest that fits.
        const bool wideFits = std::abs(northWest.x - margin) <= 1 && std::abs(southEast.x - (WIDTH - margin)) <= 1;
        const bool tallFits = std::abs(northWest.y - margin) <= 1 && std::abs(southEast.y - (HEIGHT - margin)) <= 1;
        EXPECT_TRUE(wideFits || tallFits)
            << northWest.x << "," << northWest.y << " " << southEast.x << "," << southEast.y;
        // Fitting picks a continuous level instead of rounding down to a whole one.
        EXPECT_NE(std::floor(m_map->GetZoomLevel()), m_map->GetZoomLevel()) << "a fractional level";
    }

    RectangleGeographicArea point;
    // A zero-sized area gets the highest level, centred on its single point.
    ASSERT_EQ(E_SUCCESS, point.Set(At(39.95, -75.16), At(39.95, -75.16)));
    ASSERT_EQ(E_SUCCESS, m_map->ZoomToArea(point));
    EXPECT_EQ(IMaps::MAX_ZOOM_LEVEL, m_map->GetZoomLevel());
    EXPECT_EQ(Point(WIDTH / 2, HEIGHT / 2), Screen(At(39.95, -75.16)));

    // The whole world is 256 * 2^zoom pixels wide: it fills the room between the margins at
    // log2(416 / 256), and a view too small for it gets the lowest level.
    RectangleGeographicArea world;
    ASSERT_EQ(E_SUCCESS, world.Set(-85.0, -180.0, 85.0, 180.0));
    ASSERT_EQ(E_SUCCESS, m_map->ZoomToArea(world));
    // 480 - 2 * margin = 416, so the world fits at log2(1.625), about 0.70.
    EXPECT_NEAR(std::log2((WIDTH - 2.0 * IMaps::FIT_MARGIN) / 256.0), m_map->GetZoomLevel(), 1e-5);
    // 48 pixels less two margins leaves negative room, so the level is clamped to the minimum.
    std::unique_ptr<IMaps> small(m_provider->CreateMapN(Dimension(48, 48), m_listener));
    ASSERT_EQ(E_SUCCESS, small->ZoomToArea(world));
    EXPECT_EQ(IMaps::MIN_ZOOM_LEVEL, small->GetZoomLevel());
}

TEST_F(MapViewTest, PanningMovesTheMapWithTheFingerUntilTheWorldEnds)
{
    ASSERT_EQ(E_SUCCESS, m_map->SetZoomLevel(15.0f));
    const Coordinates hall = At(39.9526, -75.1652);
    m_map->SetCenter(hall);
    // Pan returns the distance actually moved; away from the world's edges the whole drag is
    // applied.
    EXPECT_EQ(Point(30, -45), m_map->Pan(Point(30, -45)));
    EXPECT_EQ(Point(WIDTH / 2 + 30, HEIGHT / 2 - 45), Screen(hall));
    EXPECT_EQ(Point(-30, 45), m_map->Pan(Point(-30, 45)));
    EXPECT_EQ(Point(WIDTH / 2, HEIGHT / 2), Screen(hall));

    // At level 2 the world is 1024 pixels tall: the view (800) can move 112 pixels south.
    ASSERT_EQ(E_SUCCESS, m_map->SetZoomLevel(2.0f));
    m_map->SetCenter(At(0.0, 0.0));
    // Centred on the equator, the view spans world rows 112 to 912 of 1024; south of it 1024 - 912
    // = 112 remain, so a 500-pixel drag is cut to 112 and a further drag moves nothing.
    EXPECT_EQ(Point(0, -112), m_map->Pan(Point(0, -500)));
    EXPECT_EQ(Point(0, 0), m_map->Pan(Point(0, -10)));
    Point northEdge;
    ASSERT_TRUE(m_map->ConvertToScreen(At(0.0, 0.0), northEdge));
    // The equator now sits 112 above the middle: 400 - 112 = 288.
    EXPECT_EQ(HEIGHT / 2 - 112, northEdge.y);
    // East and west the world goes round.
    EXPECT_EQ(Point(1024, 0), m_map->Pan(Point(1024, 0)));
    EXPECT_EQ(northEdge, Screen(At(0.0, 0.0)));
}

TEST_F(MapViewTest, ResizingKeepsTheCentreOrTheTopLeftCorner)
{
    ASSERT_EQ(E_SUCCESS, m_map->SetZoomLevel(14.0f));
    const Coordinates hall = At(39.9526, -75.1652);
    m_map->SetCenter(hall);
    // true keeps the centre, so the place moves to the middle of 800 x 480, which is (400, 240).
    ASSERT_EQ(E_SUCCESS, m_map->SetViewSize(800, 480, true));
    EXPECT_EQ(Dimension(800, 480), m_map->GetViewSize());
    EXPECT_EQ(Point(400, 240), Screen(hall));

    // false keeps the top left, so the place stays at (400, 240) although the middle is now (240,
    // 400).
    ASSERT_EQ(E_SUCCESS, m_map->SetViewSize(480, 800, false));
    EXPECT_EQ(Point(400, 240), Screen(hall)) << "what was at the top left stays there";

    // A zero or negative side and an oversized width are each refused and leave the view at 480 x
    // 800.
    for (const Dimension& bad : {Dimension(0, 100), Dimension(100, -1), Dimension(5000, 100)}) {
        EXPECT_EQ(E_INVALID_ARG, m_map->SetViewSize(bad.width, bad.height, true));
    }
    EXPECT_EQ(Dimension(480, 800), m_map->GetViewSize());
    // A view of zero width is not created: CreateMapN returns null and sets E_INVALID_ARG.
    EXPECT_EQ(nullptr, m_provider->CreateMapN(Dimension(0, 10), m_listener));
    EXPECT_EQ(E_INVALID_ARG, GetLastResult());
}

TEST_F(MapViewTest, ImageryArrivesLaterAndEachArrivalIsAnnounced)
{
    ASSERT_EQ(E_SUCCESS, m_map->SetZoomLevel(16.0f));
    m_map->SetCenter(At(39.9526, -75.1652));
    Canvas canvas;
    ASSERT_EQ(E_SUCCESS, canvas.Construct(Rectangle(0, 0, WIDTH, HEIGHT)));

    bool complete = true;
    // Nothing is cached on the first draw, so it is incomplete and shows only the background
    // colour.
    ASSERT_EQ(E_SUCCESS, m_map->Draw(canvas, complete));
    EXPECT_FALSE(complete);
    EXPECT_EQ(SylmornMap::BACKGROUND, PixelAt(canvas, 10, 10));
    EXPECT_EQ(SylmornMap::BACKGROUND, PixelAt(canvas, WIDTH - 1, HEIGHT - 1));
    EXPECT_TRUE(m_listener.updates.empty()) << "never inside Draw";

    ASSERT_TRUE(DrawUntilComplete(canvas));
    EXPECT_EQ(Color(0x33, 0x66, 0xCC), PixelAt(canvas, 0, 0));
    EXPECT_EQ(Color(0x33, 0x66, 0xCC), PixelAt(canvas, WIDTH / 2, HEIGHT / 2));
    EXPECT_EQ(Color(0x33, 0x66, 0xCC), PixelAt(canvas, WIDTH - 1, HEIGHT - 1));
    // A 480 x 800 view at a whole level touches three or four tiles across and four or five down.
    const std::size_t requests = m_server->GetRequests().size();
    EXPECT_GE(requests, 12u);
    EXPECT_LE(requests, 20u);
    // One update per request shows each arrival is announced exactly once, always to the view that
    // asked.
    EXPECT_EQ(requests, m_listener.updates.size()) << "one announcement per arrival";
    for (const IMaps* pMap : m_listener.updates) {
        EXPECT_EQ(m_map.get(), pMap);
    }
    EXPECT_TRUE(m_listener.errors.empty());

    // Drawn again, everything comes from the cache.
    ASSERT_EQ(E_SUCCESS, m_map->Draw(canvas, complete));
    EXPECT_TRUE(complete);
    EXPECT_EQ(requests, m_server->GetRequests().size());
}

TEST_F(MapViewTest, PortrayalRequestsCarryTheAccountAndTheTilesEdges)
{
    // The caller owns the preferences object and deletes it after handing it to SetPreferences.
    MapServicePreferences* pPreferences = m_map->GetPreferencesN();
    ASSERT_NE(nullptr, pPreferences);
    EXPECT_EQ(E_SUCCESS, pPreferences->SetPropertyValue(String("configuration"), String("global-mobile")));
    // An unknown configuration is refused, and the requests below still carry the value set before
    // it.
    EXPECT_EQ(E_INVALID_ARG, pPreferences->SetPropertyValue(String("configuration"), String("nowhere")));
    EXPECT_EQ(E_SUCCESS, m_map->SetPreferences(pPreferences));
    delete pPreferences;

    // At level 1 the view shows the whole world: four tiles, each a quarter.
    ASSERT_EQ(E_SUCCESS, m_map->SetZoomLevel(1.0f));
    Canvas canvas;
    ASSERT_EQ(E_SUCCESS, canvas.Construct(Rectangle(0, 0, WIDTH, HEIGHT)));
    ASSERT_TRUE(DrawUntilComplete(canvas));
    ASSERT_EQ(4u, m_server->GetRequests().size());
    int northWestTiles = 0;
    for (const ReceivedRequest& request : m_server->GetRequests()) {
        EXPECT_EQ("POST", request.method);
        EXPECT_EQ("/openls", request.target);
        // find returning 0 means the Content-Type starts with text/xml, with room for parameters
        // after it.
        EXPECT_EQ(0u, request.Field("Content-Type").find("text/xml"));
        const std::string& body = request.body;
        EXPECT_EQ("demo", AttributeIn(body, "clientName"));
        // The password must be sent with its XML special characters written as entities.
        EXPECT_EQ("s3cret&amp;&lt;&quot;pw", AttributeIn(body, "clientPassword"));
        EXPECT_EQ("PortrayMapRequest", AttributeIn(body, "methodName"));
        EXPECT_EQ("256", AttributeIn(body, "width"));
        EXPECT_EQ("image/png", AttributeIn(body, "format"));
        EXPECT_EQ(1, CountIn(body, "<Property name=\"configuration\" value=\"global-mobile\"/>"));
        // The north-west tile is bounded by two gml:pos corners with ten decimals: latitude 0 to
        // the projection's northern limit and longitude -180 to 0. Exactly one of the four
        // requests may carry them.
        northWestTiles += CountIn(body, "<gml:pos>0.0000000000 -180.0000000000</gml:pos><gml:pos>85.0511287798 "
                                        "0.0000000000</gml:pos>");
    }
    EXPECT_EQ(1, northWestTiles) << m_server->GetRequests()[0].body;
}

TEST_F(MapViewTest, AViewGoneBeforeItsImageryHearsNothing)
{
    ASSERT_EQ(E_SUCCESS, m_map->SetZoomLevel(16.0f));
    Canvas canvas;
    ASSERT_EQ(E_SUCCESS, canvas.Construct(Rectangle(0, 0, WIDTH, HEIGHT)));
    bool complete = true;
    ASSERT_EQ(E_SUCCESS, m_map->Draw(canvas, complete));
    // Drawing has started fetches; the view is destroyed before any answer is handled.
    m_map.reset();
    // After six requests reach the server, thirty more rounds of the loop let answers be
    // delivered; the listener must hear nothing for the destroyed view.
    ASSERT_TRUE(RunUntil([this] { return m_server->GetRequests().size() >= 6; }));
    for (int i = 0; i < 30; ++i) {
        Osp::Base::Runtime::EventLoop::RunOne(10);
    }
    EXPECT_TRUE(m_listener.updates.empty());
}

TEST_F(MapViewTest, AListenerMayDeleteAViewWhileAnotherWaitsForTheSameImagery)
{
    // Same listener, level and centre as m_map, so both views wait for the same tiles.
    std::unique_ptr<IMaps> other(m_provider->CreateMapN(Dimension(WIDTH, HEIGHT), m_listener));
    ASSERT_NE(nullptr, other);
    for (IMaps* pMap : {m_map.get(), other.get()}) {
        ASSERT_EQ(E_SUCCESS, pMap->SetZoomLevel(16.0f));
        pMap->SetCenter(At(39.9526, -75.1652));
    }
    Canvas canvas;
    ASSERT_EQ(E_SUCCESS, canvas.Construct(Rectangle(0, 0, WIDTH, HEIGHT)));
    bool complete = true;
    ASSERT_EQ(E_SUCCESS, m_map->Draw(canvas, complete));
    ASSERT_EQ(E_SUCCESS, other->Draw(canvas, complete));
    // Deletes m_map from inside its own update callback, while other may still be waiting for the
    // same tile.
    m_listener.after = [this](const IMaps& map) {
        if (&map == m_map.get()) {
            m_map.reset();
        }
    };
    // Succeeds once other hears an update, showing delivery went on after a view was destroyed
    // mid-callback.
    ASSERT_TRUE(RunUntil([this, &other] {
        for (const IMaps* pMap : m_listener.updates) {
            if (pMap == other.get()) {
                return true;
            }
        }
        return false;
    }));
    EXPECT_EQ(nullptr, m_map);
    // The provider may go before its views; they keep drawing what they have.
    m_provider.reset();
    ASSERT_EQ(E_SUCCESS, other->Draw(canvas, complete));
}

TEST_F(MapViewTest, ImageryTheHostRefusesIsReportedAndAskedForAgainLater)
{
    m_server->SetHandler([](ServerConnection& connection, const ReceivedRequest&) {
        connection.Send(XmlResponse(403, ErrorAnswer("SecurityFailure", "Unknown client.")));
    });
    ASSERT_EQ(E_SUCCESS, m_map->SetZoomLevel(1.0f));
    Canvas canvas;
    ASSERT_EQ(E_SUCCESS, canvas.Construct(Rectangle(0, 0, WIDTH, HEIGHT)));
    bool complete = true;
    ASSERT_EQ(E_SUCCESS, m_map->Draw(canvas, complete));
    // Level 1 has four tiles, so four errors are awaited, each reported as E_FAILURE.
    ASSERT_TRUE(RunUntil([this] { return m_listener.errors.size() == 4; }));
    for (result r : m_listener.errors) {
        EXPECT_EQ(E_FAILURE, r);
    }
    EXPECT_TRUE(m_listener.updates.empty());

    // Drawing again right away does not hammer the host.
    ASSERT_EQ(E_SUCCESS, m_map->Draw(canvas, complete));
    EXPECT_FALSE(complete);
    DrainEventLoop();
    EXPECT_EQ(4u, m_server->GetRequests().size());
    EXPECT_EQ(SylmornMap::BACKGROUND, PixelAt(canvas, WIDTH / 2, HEIGHT / 2));

    // Once the pause is over it asks again, and this time gets the imagery.
    m_server->SetHandler([this](ServerConnection& connection, const ReceivedRequest&) {
        connection.Send(XmlResponse(200, PortrayalAnswer(m_tilePng)));
    });
    // Moving the device clock forward by 10000 ends the pause before retrying.
    DeviceClock::Advance(10000);
    ASSERT_TRUE(DrawUntilComplete(canvas));
    // Four refused requests plus four retried ones make eight.
    EXPECT_EQ(8u, m_server->GetRequests().size());
}

TEST_F(MapViewTest, UnreadableImageryIsAnError)
{
    // Each case is a 200 answer whose body fails in one way: not XML, no map, undecodable data,
    // bytes that are not a tile image, or 5000 nested levels. All must be reported as
    // E_INVALID_DATA.
    const struct {
        const char* what;
        std::string body;
        result r;
    } cases[] = {
        {"not XML", "<html>oops", E_INVALID_DATA},
        {"no map", XlsAnswer("<xls:Response/>"), E_INVALID_DATA},
        {"not Base64",
         XlsAnswer("<xls:Response><xls:PortrayMapResponse><xls:Map><xls:Content><xls:Data>***</xls:Data>"
                   "</xls:Content></xls:Map></xls:PortrayMapResponse></xls:Response>"),
         E_INVALID_DATA},
        {"not a tile", PortrayalAnswer("GIF89a"), E_INVALID_DATA},
        {"nested beyond reason", Nested(5000), E_INVALID_DATA},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_listener.errors.clear();
        const std::string body = c.body;
        m_server->SetHandler(
            [body](ServerConnection& connection, const ReceivedRequest&) { connection.Send(XmlResponse(200, body)); });
        // A small 100 x 100 view keeps each case to a few tiles.
        std::unique_ptr<IMaps> view(m_provider->CreateMapN(Dimension(100, 100), m_listener));
        ASSERT_EQ(E_SUCCESS, view->SetZoomLevel(9.0f));
        // The latitude moves with the server's request count, so each case asks for a tile not
        // fetched, cached or refused before.
        view->SetCenter(At(10.0 + m_server->GetRequests().size(), 10.0));  // a tile not asked for before
        Canvas canvas;
        ASSERT_EQ(E_SUCCESS, canvas.Construct(Rectangle(0, 0, 100, 100)));
        bool complete = true;
        ASSERT_EQ(E_SUCCESS, view->Draw(canvas, complete));
        ASSERT_TRUE(RunUntil([this] { return !m_listener.errors.empty(); }));
        // Only the first error is checked; one per tile may follow.
        EXPECT_EQ(c.r, m_listener.errors[0]);
    }
}

}}  // namespace VunaTest
