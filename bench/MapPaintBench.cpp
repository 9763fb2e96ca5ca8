// Painting the map screens' own parts. The route map: the library's route
// line for a 2,000-point route (projecting every point through the map
// view, dropping those on the pixel before, the red 6-pixel polyline), at
// the first paint of a view and with the line kept from the paint before,
// beside a program of its own projecting the same points and cairo
// stroking them; and the whole route map paint (the map view's ground, the
// line and both pins) beside cairo painting the same. The maneuver list:
// the library's text for 200 maneuvers put into the list label and painted
// on a 480x660 screen, its layout made anew or kept from the paint before,
// beside pango laying out and painting the same text.
#include <cairo.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "DirectPaint.h"
#include "UI/ManeuverText.h"
#include "UI/RouteLine.h"
#include "graphics/TextPainter.h"
#include "vuna/base/ArrayList.h"
#include "vuna/graphics/Bitmap.h"
#include "vuna/graphics/Canvas.h"
#include "vuna/locations/Coordinates.h"
#include "vuna/locations/services/IMapServiceProvider.h"
#include "vuna/locations/services/IMaps.h"
#include "vuna/locations/services/ProviderManager.h"
#include "vuna/locations/services/RouteSegment.h"
#include "vuna/ui/controls/Label.h"

namespace {

using Osp::Base::Collection::ArrayList;
using Osp::Graphics::Point;
using Osp::Graphics::Rectangle;
using Osp::Locations::Coordinates;
using namespace Osp::Locations::Services;

const int VIEW_WIDTH = 480;
const int VIEW_HEIGHT = 660;
const int ROUTE_POINTS = 2000;
const int MANEUVERS = 200;

class NoMapListener : public IMapServiceListener {
public:
    void OnMapRequestAborted(const IMaps&) override {}
    void OnMapRequestErrorOccurred(const IMaps&, result, const Osp::Base::String&, const Osp::Base::String&) override {}
    void OnMapContentUpdated(const IMaps&) override {}
};

// A 2,000-point walk through Philadelphia's streets (blocks of 40 points,
// turning every block), on a route map view fitted to it. The host named
// does not listen: the view paints its plain ground.
class RouteScene {
public:
    RouteScene()
    {
        m_pProvider.reset(dynamic_cast<IMapServiceProvider*>(ProviderManager::ConnectToServiceProviderN(
            L"Sylmorn", LOC_SVC_PROVIDER_TYPE_MAP,
            L"ClientName=bench;ClientPassword=x;HostUrl=http://127.0.0.1:9/openls")));
        if (!m_pProvider) {
            return;
        }
        m_pMap.reset(m_pProvider->CreateMapN(Osp::Graphics::Dimension(VIEW_WIDTH, VIEW_HEIGHT), m_listener));
        double latitude = 39.9400;
        double longitude = -75.1800;
        for (int i = 0; i < ROUTE_POINTS; ++i) {
            const bool northward = (i / 40) % 2 == 0;
            latitude += northward ? 0.00008 : 0.0;
            longitude += northward ? 0.0 : 0.0001;
            auto* pPoint = new Coordinates();
            pPoint->Set(latitude, longitude, 0);
            m_geometry.Add(pPoint);
        }
        Osp::Locations::RectangleGeographicArea area;
        area.Set(39.9400, -75.1800, latitude, longitude);
        m_ready =
            m_pMap && !IsFailed(m_pMap->ZoomToArea(area)) &&
            !IsFailed(m_canvas.Construct(Rectangle(0, 0, VIEW_WIDTH, VIEW_HEIGHT))) &&
            !IsFailed(m_pin.Construct(Osp::Graphics::Dimension(24, 24), Osp::Graphics::BITMAP_PIXEL_FORMAT_ARGB8888));
    }
    ~RouteScene() { m_geometry.RemoveAll(true); }

    bool IsReady() const { return m_ready; }
    IMaps& Map() { return *m_pMap; }
    Osp::Graphics::Canvas& Canvas() { return m_canvas; }
    const ArrayList& Geometry() const { return m_geometry; }
    const Osp::Graphics::Bitmap& Pin() const { return m_pin; }

    // What the route map form does for its line, the line projected anew or
    // the one kept from the paint before (the view has not moved); the points
    // drawn.
    int PaintLine(bool kept)
    {
        if (!kept) {
            m_keptLine.Forget();
        }
        const Osp::Base::Collection::IList* pLine = m_keptLine.Update(m_geometry, *m_pMap);
        m_canvas.SetLineWidth(6);
        m_canvas.SetForegroundColor(Osp::Graphics::Color::COLOR_RED);
        if (pLine != nullptr) {
            m_canvas.DrawPolyline(*pLine);
        }
        return pLine != nullptr ? pLine->GetCount() : 0;
    }
    void PaintPins()
    {
        for (int index : {0, ROUTE_POINTS - 1}) {
            Point at;
            if (m_pMap->ConvertToScreen(*static_cast<const Coordinates*>(m_geometry.GetAt(index)), at)) {
                m_canvas.DrawBitmap(Point(at.x - 12, at.y - 24), m_pin);
            }
        }
    }

private:
    NoMapListener m_listener;
    std::unique_ptr<IMapServiceProvider> m_pProvider;
    std::unique_ptr<IMaps> m_pMap;
    ArrayList m_geometry;  // owns its Coordinates
    Tavro::ProjectedRouteLine m_keptLine;
    Osp::Graphics::Canvas m_canvas;
    Osp::Graphics::Bitmap m_pin;
    bool m_ready = false;
};

// Argument: 0 the line projected at each paint (the first paint of a view),
// 1 the line kept from the paint before.
void BM_Paint_RouteLine(benchmark::State& state)
{
    RouteScene scene;
    if (!scene.IsReady()) {
        state.SkipWithError("the route map could not be set up");
        return;
    }
    const bool kept = state.range(0) != 0;
    int points = 0;
    for (auto _ : state) {
        points = scene.PaintLine(kept);
    }
    state.counters["points drawn"] = points;
}

// What a program of its own would do for the line: the same geographic
// points (kept as plain numbers) projected with the Web Mercator formulae
// for the view's centre and zoom, a point on the pixel before dropped, and
// cairo stroking them as the platform's polyline does (6 pixels, red, round
// joins and caps).
class DirectRouteLine {
public:
    explicit DirectRouteLine(RouteScene& scene)
    {
        IMaps& map = scene.Map();
        const Coordinates center = map.GetCenter();
        m_worldPixels = 256.0 * std::exp2(map.GetZoomLevel());
        Project(center.GetLatitude(), center.GetLongitude(), m_centerX, m_centerY);
        for (int i = 0; i < scene.Geometry().GetCount(); ++i) {
            const auto* pPoint = static_cast<const Coordinates*>(scene.Geometry().GetAt(i));
            m_geometry.push_back({pPoint->GetLatitude(), pPoint->GetLongitude()});
        }
        m_points.reserve(m_geometry.size());
    }

    // The points drawn: projected now, or those of the paint before.
    std::size_t Paint(cairo_t* cr, bool project)
    {
        if (project || m_points.empty()) {
            Project();
        }
        cairo_move_to(cr, m_points[0].first, m_points[0].second);
        for (std::size_t i = 1; i < m_points.size(); ++i) {
            cairo_line_to(cr, m_points[i].first, m_points[i].second);
        }
        cairo_set_source_rgb(cr, 1.0, 0.0, 0.0);
        cairo_set_line_width(cr, 6.0);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
        return m_points.size();
    }

private:
    void Project()
    {
        m_points.clear();
        int previousX = 0;
        int previousY = 0;
        for (const auto& point : m_geometry) {
            double x = 0;
            double y = 0;
            Project(point.first, point.second, x, y);
            const int px = static_cast<int>(std::lround((x - m_centerX) * m_worldPixels + VIEW_WIDTH / 2.0));
            const int py = static_cast<int>(std::lround((y - m_centerY) * m_worldPixels + VIEW_HEIGHT / 2.0));
            if (px == previousX && py == previousY) {
                continue;
            }
            m_points.push_back({px, py});
            previousX = px;
            previousY = py;
        }
    }
    static void Project(double latitude, double longitude, double& x, double& y)
    {
        x = (longitude + 180.0) / 360.0;
        y = 0.5 - std::log(std::tan(M_PI / 4.0 + latitude * M_PI / 360.0)) / (2.0 * M_PI);
    }

    std::vector<std::pair<double, double>> m_geometry;
    std::vector<std::pair<int, int>> m_points;
    double m_worldPixels = 0;
    double m_centerX = 0;
    double m_centerY = 0;
};

// Argument: 0 the points projected at each paint, 1 those of the paint
// before stroked again.
void BM_Paint_RouteLine_Cairo(benchmark::State& state)
{
    RouteScene scene;
    if (!scene.IsReady()) {
        state.SkipWithError("the route map could not be set up");
        return;
    }
    DirectRouteLine line(scene);
    const bool project = state.range(0) == 0;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, VIEW_WIDTH, VIEW_HEIGHT);
    cairo_t* cr = cairo_create(surface);
    std::size_t points = 0;
    for (auto _ : state) {
        points = line.Paint(cr, project);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    state.counters["points drawn"] = static_cast<double>(points);
}

// The whole paint of the route map: the view's ground, the line, both pins.
void BM_Paint_RouteMap(benchmark::State& state)
{
    RouteScene scene;
    if (!scene.IsReady()) {
        state.SkipWithError("the route map could not be set up");
        return;
    }
    for (auto _ : state) {
        bool complete = false;
        scene.Map().Draw(scene.Canvas(), complete);
        scene.PaintLine(true);
        scene.PaintPins();
    }
}

// Its anchor: cairo filling the ground, the line as above (its points kept,
// as the view stays), and the two pins composited from a picture converted
// once.
void BM_Paint_RouteMap_Cairo(benchmark::State& state)
{
    RouteScene scene;
    if (!scene.IsReady()) {
        state.SkipWithError("the route map could not be set up");
        return;
    }
    DirectRouteLine line(scene);
    bench::DirectPainter painter(VIEW_WIDTH, VIEW_HEIGHT);
    const bench::CairoSurfaceHandle pin = bench::DirectPainter::PictureOf(scene.Pin(), 24, 24);
    std::vector<Point> pins;
    for (int index : {0, ROUTE_POINTS - 1}) {
        Point at;
        if (scene.Map().ConvertToScreen(*static_cast<const Coordinates*>(scene.Geometry().GetAt(index)), at)) {
            pins.push_back(Point(at.x - 12, at.y - 24));
        }
    }
    for (auto _ : state) {
        painter.Fill(bench::Box{0, 0, VIEW_WIDTH, VIEW_HEIGHT}, 0xFFE5E3DFu);
        line.Paint(painter.Cr(), false);
        for (const Point& at : pins) {
            painter.Picture(pin.get(), at.x, at.y);
        }
    }
}

// 200 maneuvers of the kinds the reference server gives, and the list label
// of the large screen (text size 21, 448 wide, grey on black).
class ManeuverScene {
public:
    ManeuverScene()
    {
        static const char* const STREETS[] = {"Market Street", "Chestnut Street", "Walnut Street",
                                              "Benjamin Franklin Parkway", "South Broad Street"};
        static const char* const TURNS[] = {"Turn left onto ", "Turn right onto ", "Continue onto ",
                                            "Bear slightly left onto "};
        for (int i = 0; i < MANEUVERS; ++i) {
            auto* pSegment = new RouteSegment();
            const std::string text = std::string(TURNS[i % 4]) + STREETS[i % 5];
            pSegment->SetInstructionItem(L"text/plain", Osp::Base::String(text.c_str()));
            pSegment->SetLength(40.0 + 7.5 * i);
            m_segments.Add(pSegment);
        }
        m_label.Construct(Rectangle(0, 0, 448, 140), L"");
        m_label.SetTextConfig(21, Osp::Ui::Controls::LABEL_TEXT_STYLE_NORMAL);
        m_label.SetBackgroundColor(Osp::Graphics::Color::COLOR_BLACK);
        m_label.SetTextColor(Osp::Graphics::Color::COLOR_GREY);
        m_ready = !IsFailed(m_screen.Construct(Rectangle(0, 0, 480, VIEW_HEIGHT)));
    }
    ~ManeuverScene() { m_segments.RemoveAll(true); }

    bool IsReady() const { return m_ready; }
    const ArrayList& Segments() const { return m_segments; }
    Osp::Ui::Controls::Label& Label() { return m_label; }
    Osp::Graphics::Canvas& Screen() { return m_screen; }

private:
    ArrayList m_segments;  // owns its RouteSegments
    Osp::Ui::Controls::Label m_label;
    Osp::Graphics::Canvas m_screen;
    bool m_ready = false;
};

// Argument: 0 the text laid out anew at each paint (the platform's kept
// layouts are let go first, as when the list shows a new route), 1 the
// layout kept from the paint before (the list repainted, scrolled).
void BM_Paint_ManeuverList(benchmark::State& state)
{
    ManeuverScene scene;
    if (!scene.IsReady()) {
        state.SkipWithError("the maneuver list could not be set up");
        return;
    }
    const bool kept = state.range(0) != 0;
    for (auto _ : state) {
        if (!kept) {
            state.PauseTiming();
            Osp::Graphics::TextPainter::ForgetLayouts();
            state.ResumeTiming();
        }
        Tavro::ManeuverText text;
        Tavro::BuildManeuverText(scene.Segments(), L"m", 45, 140, 20, text);
        scene.Label().SetSize(448, text.height);
        scene.Label().SetText(text.text);
        scene.Label().Paint(scene.Screen(), Point(16, 0));
    }
}

// The anchor: pango laying out the same text (same font, size and width)
// with a new layout of a kept context, and painting it onto a cairo surface
// of the same screen.
void BM_Paint_ManeuverList_Pango(benchmark::State& state)
{
    ManeuverScene scene;
    Tavro::ManeuverText text;
    if (!scene.IsReady() || !Tavro::BuildManeuverText(scene.Segments(), L"m", 45, 140, 20, text)) {
        state.SkipWithError("the maneuver list could not be set up");
        return;
    }
    bench::TextRun run;
    for (char16_t c : text.text.ToU16String()) {
        // The maneuvers are ASCII.
        run.utf8.push_back(static_cast<char>(c));
    }
    // The label's text box: 8 pixels of padding on each side, its height the text's.
    run.box = bench::Box{16 + 8, 0, 448 - 16, text.height};
    run.sizePx = 21;
    run.argb = 0xFF808080u;
    bench::DirectPainter painter(480, VIEW_HEIGHT);
    for (auto _ : state) {
        painter.Fill(bench::Box{16, 0, 448, VIEW_HEIGHT}, 0xFF000000u);
        benchmark::DoNotOptimize(painter.Text(run));
    }
}

}  // namespace

BENCHMARK(BM_Paint_RouteLine)->Arg(0)->Arg(1)->ArgName("kept")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Paint_RouteLine_Cairo)->Arg(0)->Arg(1)->ArgName("kept")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Paint_RouteMap)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Paint_RouteMap_Cairo)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Paint_ManeuverList)->Arg(0)->Arg(1)->ArgName("kept")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Paint_ManeuverList_Pango)->Unit(benchmark::kMicrosecond);
