// The platform's "Sylmorn" providers against this server's /openls: what a device sees.
#include "AdService.h"
#include "HttpServer.h"
#include "SeededStore.h"

#include "vuna/base/EventLoop.h"
#include "vuna/graphics/Canvas.h"
#include "vuna/locations/services/IMapServiceProvider.h"
#include "vuna/locations/services/IRouteServiceProvider.h"
#include "vuna/locations/services/ProviderManager.h"
#include "vuna/locations/services/Route.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace adserver { namespace {

using namespace adserver_test;
using namespace Osp::Locations;
using namespace Osp::Locations::Services;
using Osp::Base::String;

std::string Utf8(const String& text)
{
    std::string out;
    for (char16_t c : text.ToU16String()) {
        out.push_back(static_cast<char>(c));  // the server writes ASCII instructions
    }
    return out;
}

// Records what the platform's callbacks report; the tests read these fields through RunUntil while
// the platform loop runs.
class Listener : public IRouteServiceListener, public IMapServiceListener {
public:
    void OnRouteReceivedN(RequestId, const IRouteServiceProvider&, Osp::Base::Collection::IList* pRoutes, result r,
                          const String&, const String& errorMsg) override
    {
        // The unique_ptr takes the route list, so the destructor can empty it with RemoveAll(true)
        // before the list itself is deleted.
        routes.reset(pRoutes);
        routeResult = r;
        routeError = Utf8(errorMsg);
        answered = true;
    }
    void OnMapRequestAborted(const IMaps&) override {}
    void OnMapRequestErrorOccurred(const IMaps&, result r, const String&, const String&) override
    {
        mapErrors.push_back(r);
    }
    void OnMapContentUpdated(const IMaps&) override { ++updates; }
    ~Listener() override
    {
        if (routes) {
            routes->RemoveAll(true);
        }
    }

    std::unique_ptr<Osp::Base::Collection::IList> routes;
    result routeResult = E_SUCCESS;
    std::string routeError;
    bool answered = false;
    int updates = 0;
    std::vector<result> mapErrors;
};

class PlatformLocationsTest : public ::testing::Test {
protected:
    // The server listens on a loopback port picked at bind time and runs its io_context on its own
    // thread, while the test thread runs the platform's loop; m_extra passes the seeded account's
    // name and password and the server's /openls address to the provider.
    void SetUp() override
    {
        m_server = std::make_unique<HttpServer>(m_io, m_service, "127.0.0.1", 0);
        m_server->Start();
        m_thread = std::thread([this] { m_io.run(); });
        m_extra = String(
            ("ClientName=demo;ClientPassword=demo-secret;HostUrl=" + m_server->BaseAddress() + "/openls").c_str());
    }
    void TearDown() override
    {
        // Stop runs on the io thread through post, and join waits for run() to return once the
        // stopped server leaves it no work.
        boost::asio::post(m_io, [this] { m_server->Stop(); });
        m_thread.join();
    }

    // Runs the platform's event loop (this thread) until done holds, for at most a few seconds.
    static bool RunUntil(const std::function<bool()>& done)
    {
        // Gives up after 20 seconds and returns false, which the callers turn into a failed
        // assertion.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            Osp::Base::Runtime::EventLoop::RunOne(10);
        }
        return true;
    }

    // Declaration order matters: the store exists before the service, the io_context before the
    // server, and the server is destroyed before the io_context.
    SeededStore m_seeded;
    AdService m_service{*m_seeded.store, ""};
    boost::asio::io_context m_io;
    std::unique_ptr<HttpServer> m_server;
    std::thread m_thread;
    String m_extra;
    Listener m_listener;
};

TEST_F(PlatformLocationsTest, ARouteFromCityHallToTheCoffeeShop)
{
    // dynamic_cast yields null if the provider is not a route provider, which the next assertion
    // catches.
    std::unique_ptr<IRouteServiceProvider> provider(dynamic_cast<IRouteServiceProvider*>(
        ProviderManager::ConnectToServiceProviderN(String("Sylmorn"), LOC_SVC_PROVIDER_TYPE_ROUTE, m_extra)));
    ASSERT_NE(nullptr, provider);
    Coordinates user;
    Coordinates store;
    user.Set(39.9526, -75.1652, 0.0f);
    store.Set(39.9515, -75.1605, 0.0f);
    Osp::Base::Collection::ArrayList waypoints;
    waypoints.Construct();
    waypoints.Add(&user);
    waypoints.Add(&store);
    RouteServicePreferences preferences;
    preferences.SetInstructionGeometryUsed(true);
    RequestId id = 0;
    ASSERT_EQ(E_SUCCESS, provider->GetRoute(waypoints, &preferences, m_listener, id));
    // The list holds pointers to stack Coordinates, so they are removed without being deleted.
    waypoints.RemoveAll(false);
    ASSERT_TRUE(RunUntil([this] { return m_listener.answered; }));
    ASSERT_EQ(E_SUCCESS, m_listener.routeResult) << m_listener.routeError;
    ASSERT_EQ(1, m_listener.routes->GetCount());
    const Route& route = *static_cast<const Route*>(m_listener.routes->GetAt(0));

    ASSERT_NE(nullptr, route.GetGeographicArea());
    EXPECT_TRUE(route.GetGeographicArea()->Contains(route.GetStartingPoint()));
    EXPECT_TRUE(route.GetGeographicArea()->Contains(route.GetDestinationPoint()));
    // Start and end must lie within 0.002 degrees of the asked points.
    EXPECT_NEAR(39.9526, route.GetStartingPoint().GetLatitude(), 0.002) << "on a street near the user";
    EXPECT_NEAR(-75.1605, route.GetDestinationPoint().GetLongitude(), 0.002);
    EXPECT_GE(route.GetGeometry()->GetCount(), 3);
    // The route arrives in metres, so segment lengths add up to the route length within one per
    // segment.
    EXPECT_EQ(String("m"), route.GetLengthUnit());
    const Osp::Base::Collection::IList* pSegments = route.GetSegments();
    ASSERT_NE(nullptr, pSegments);
    ASSERT_GE(pSegments->GetCount(), 2);
    double sum = 0.0;
    for (int i = 0; i < pSegments->GetCount(); ++i) {
        const RouteSegment* pSegment = static_cast<const RouteSegment*>(pSegments->GetAt(i));
        const String* pText = pSegment->GetInstructionItem(String("text/plain"));
        ASSERT_NE(nullptr, pText);
        sum += pSegment->GetLength();
        if (i == 0) {
            EXPECT_EQ(0u, Utf8(*pText).find("Head ")) << Utf8(*pText);
        }
        if (i + 1 == pSegments->GetCount()) {
            EXPECT_EQ("Arrive at your destination", Utf8(*pText));
        }
    }
    EXPECT_NEAR(route.GetLength(), sum, pSegments->GetCount());
}

TEST_F(PlatformLocationsTest, AMapViewShowsTheServersStreets)
{
    std::unique_ptr<IMapServiceProvider> provider(dynamic_cast<IMapServiceProvider*>(
        ProviderManager::ConnectToServiceProviderN(String("Sylmorn"), LOC_SVC_PROVIDER_TYPE_MAP, m_extra)));
    ASSERT_NE(nullptr, provider);
    // A 480 by 640 map at level 16 centred on the same start point as the route test.
    std::unique_ptr<IMaps> map(provider->CreateMapN(Osp::Graphics::Dimension(480, 640), m_listener));
    ASSERT_NE(nullptr, map);
    Coordinates hall;
    hall.Set(39.9526, -75.1652, 0.0f);
    ASSERT_EQ(E_SUCCESS, map->SetZoomLevel(16.0f));
    map->SetCenter(hall);
    Osp::Graphics::Canvas canvas;
    ASSERT_EQ(E_SUCCESS, canvas.Construct(Osp::Graphics::Rectangle(0, 0, 480, 640)));
    bool complete = false;
    // Draw says through complete whether all content was drawn; when it is not, the test waits for
    // a content update or a map error and draws again, for at most 20 rounds.
    for (int round = 0; round < 20 && !complete; ++round) {
        ASSERT_EQ(E_SUCCESS, map->Draw(canvas, complete));
        const int before = m_listener.updates;
        if (!complete) {
            ASSERT_TRUE(
                RunUntil([this, before] { return m_listener.updates > before || !m_listener.mapErrors.empty(); }));
        }
    }
    ASSERT_TRUE(complete);
    EXPECT_TRUE(m_listener.mapErrors.empty());
    int streets = 0;
    // Every second pixel in both directions is sampled, 240 by 320 samples, and more than 2000 of
    // them must be pure white.
    for (int y = 0; y < 640; y += 2) {
        for (int x = 0; x < 480; x += 2) {
            Osp::Graphics::Color colour;
            canvas.GetPixel(Osp::Graphics::Point(x, y), colour);
            streets += colour == Osp::Graphics::Color(0xFF, 0xFF, 0xFF) ? 1 : 0;
        }
    }
    EXPECT_GT(streets, 2000) << "white streets across the view";
    std::unique_ptr<Osp::Graphics::Bitmap> shot(canvas.GetBitmapN());
    ASSERT_NE(nullptr, shot);
}

}}  // namespace adserver
