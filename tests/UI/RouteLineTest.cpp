// The route's line kept between paints: the same line while the map's view
// and the route stay, projected again (exactly as at a first paint) once
// the view moves, zooms or changes size, or the route changes.

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "UI/RouteLine.h"
#include "vuna/base/ArrayList.h"
#include "vuna/locations/Coordinates.h"
#include "vuna/locations/RectangleGeographicArea.h"
#include "vuna/locations/services/IMapServiceListener.h"
#include "vuna/locations/services/IMapServiceProvider.h"
#include "vuna/locations/services/IMaps.h"
#include "vuna/locations/services/ProviderManager.h"

namespace {

using Osp::Base::Collection::ArrayList;
using Osp::Base::Collection::IList;
using Osp::Graphics::Point;
using Osp::Locations::Coordinates;
using namespace Osp::Locations::Services;

// Ignores every map notification; CreateMapN needs a listener, and this test reads the map only
// through its own calls.
class QuietListener : public IMapServiceListener {
public:
    void OnMapRequestAborted(const IMaps&) override {}
    void OnMapRequestErrorOccurred(const IMaps&, result, const Osp::Base::String&, const Osp::Base::String&) override {}
    void OnMapContentUpdated(const IMaps&) override {}
};

// A line through Philadelphia's streets: turns every few points.
class Geometry {
public:
    // The step direction flips every six points: for i = 0..5, (i / 6) % 2 is 0, so the latitude
    // rises by 0.0004 per point; for i = 6..11 the longitude rises by 0.0005 + shift per point;
    // and so on for ten legs of six. With shift 0.0001 each eastward step is 0.0006, so the two
    // routes share only their first six points.
    explicit Geometry(double shift)
    {
        double latitude = 39.950;
        double longitude = -75.170;
        for (int i = 0; i < 60; ++i) {
            latitude += (i / 6) % 2 == 0 ? 0.0004 : 0.0;
            longitude += (i / 6) % 2 == 0 ? 0.0 : 0.0005 + shift;
            auto* pPoint = new Coordinates();
            pPoint->Set(latitude, longitude, 0);
            m_points.Add(pPoint);
        }
    }
    // RemoveAll(true) deletes the Coordinates that the constructor allocated with new.
    ~Geometry() { m_points.RemoveAll(true); }
    const IList& Points() const { return m_points; }

private:
    ArrayList m_points;  // owns its Coordinates
};

// A null list gives an empty vector. Any entry that is not a Point becomes (-1, -1) rather than
// being skipped, so the counts still line up and the comparison still fails.
std::vector<std::pair<int, int>> PointsOf(const IList* pLine)
{
    std::vector<std::pair<int, int>> points;
    for (int i = 0; pLine != nullptr && i < pLine->GetCount(); ++i) {
        const auto* pPoint = dynamic_cast<const Point*>(pLine->GetAt(i));
        points.push_back(pPoint != nullptr ? std::make_pair(pPoint->x, pPoint->y) : std::make_pair(-1, -1));
    }
    return points;
}

// The line a first paint projects.
std::vector<std::pair<int, int>> Projected(const IList& geometry, const IMaps& map)
{
    // The projection hands back a list this function owns; it may be null, which is checked below.
    std::unique_ptr<ArrayList> pLine = Tavro::ProjectRouteLine(geometry, map);
    const std::vector<std::pair<int, int>> points = PointsOf(pLine.get());
    if (pLine) {
        // The points are deleted here before unique_ptr frees the list itself. Only their
        // coordinates survive in the returned vector.
        pLine->RemoveAll(true);
    }
    return points;
}

TEST(ProjectedRouteLineTest, KeepsTheLineUntilTheViewOrTheRouteChanges)
{
    // The listener is declared before the map, so it is destroyed after pMap.
    QuietListener listener;
    // dynamic_cast gives null if the connected provider is not a map provider, and the ASSERT
    // below catches that.
    std::unique_ptr<IMapServiceProvider> pProvider(dynamic_cast<IMapServiceProvider*>(
        ProviderManager::ConnectToServiceProviderN(L"Sylmorn", LOC_SVC_PROVIDER_TYPE_MAP,
                                                   L"ClientName=test;ClientPassword=x;HostUrl=http://127.0.0.1:9/openls")));
    ASSERT_NE(nullptr, pProvider);
    std::unique_ptr<IMaps> pMap(pProvider->CreateMapN(Osp::Graphics::Dimension(480, 660), listener));
    ASSERT_NE(nullptr, pMap);
    IMaps& map = *pMap;
    Osp::Locations::RectangleGeographicArea area;
    area.Set(39.950, -75.170, 39.965, -75.150);
    // The area covers both routes: the route's five northward legs reach 39.950 + 30 × 0.0004 =
    // 39.962, and the other route's eastward legs reach -75.170 + 30 × 0.0006 = -75.152. Both lie
    // inside 39.965 and -75.150.
    ASSERT_EQ(E_SUCCESS, map.ZoomToArea(area));
    const Geometry route(0.0);
    const Geometry otherRoute(0.0001);

    Tavro::ProjectedRouteLine line;
    EXPECT_EQ(nullptr, line.Get());
    const IList* pFirst = line.Update(route.Points(), map);
    ASSERT_NE(nullptr, pFirst);
    // The first Update must match a fresh projection, so keeping the line never changes what is
    // drawn.
    EXPECT_EQ(Projected(route.Points(), map), PointsOf(pFirst));
    // More than ten points rules out a projection collapsed so far that every comparison below
    // would pass trivially.
    EXPECT_GT(pFirst->GetCount(), 10);
    // The same pointer, not just equal points, shows the kept list is returned without projecting
    // again.
    EXPECT_EQ(pFirst, line.Update(route.Points(), map)) << "nothing changed: the line is kept";
    EXPECT_EQ(pFirst, line.Get());

    struct Change {
        const char* what;
        std::function<void()> apply;
        const IList* pGeometry;
    };
    // The changes act in order on one map, so each starts from the view the previous one left. The
    // last case leaves the map alone and changes only the geometry passed to Update.
    const Change changes[] = {
        {"a pan", [&] { map.Pan(Point(37, -11), false); }, &route.Points()},
        {"a zoom", [&] { ASSERT_EQ(E_SUCCESS, map.SetZoomLevel(map.GetZoomLevel() - 0.5f, false)); }, &route.Points()},
        {"a new size", [&] { ASSERT_EQ(E_SUCCESS, map.SetViewSize(800, 340, true)); }, &route.Points()},
        {"a new centre", [&] {
             Coordinates center;
             center.Set(39.955, -75.160, 0);
             map.SetCenter(center, false);
         },
         &route.Points()},
        {"another route", [] {}, &otherRoute.Points()},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        // The line is captured before the change, so the check below compares it with the one
        // Update gives afterwards.
        const std::vector<std::pair<int, int>> before = PointsOf(line.Get());
        change.apply();
        // Passing change.pGeometry is what lets a new route alone force a new projection.
        const IList* pLine = line.Update(*change.pGeometry, map);
        ASSERT_NE(nullptr, pLine);
        EXPECT_NE(before, PointsOf(pLine)) << "the line moved";
        EXPECT_EQ(Projected(*change.pGeometry, map), PointsOf(pLine));
        // With nothing changed since the line just above, the new line is kept.
        EXPECT_EQ(pLine, line.Update(*change.pGeometry, map));
    }

    // Forgotten (a route answer came), it is projected anew.
    line.Forget();
    // Forget drops the kept line, so Get falls back to null exactly as before the first Update.
    EXPECT_EQ(nullptr, line.Get());
    EXPECT_EQ(Projected(otherRoute.Points(), map), PointsOf(line.Update(otherRoute.Points(), map)));

    // A route on one pixel draws nothing, kept or not.
    ArrayList onePixel;
    // These points are on the stack and are added to the list without handing it ownership.
    Coordinates a;
    Coordinates b;
    a.Set(39.955, -75.160, 0);
    // The two points differ by 1e-10 degrees of latitude, so both project to the same pixel at
    // this zoom.
    b.Set(39.9550000001, -75.160, 0);
    onePixel.Add(&a);
    onePixel.Add(&b);
    EXPECT_EQ(nullptr, line.Update(onePixel, map));
    // A second call shows that no line is kept from the null result.
    EXPECT_EQ(nullptr, line.Update(onePixel, map));
    // RemoveAll(false) empties the list without deleting a and b, which the stack owns.
    onePixel.RemoveAll(false);
}

}  // namespace
