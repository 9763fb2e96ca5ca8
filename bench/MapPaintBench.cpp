// Painting the map screens' own parts. The route map: the library's route
// line for a 2,000-point route (projecting every point through the map
// view, dropping those on the pixel before, the red 6-pixel polyline)
// beside cairo stroking the same pixels; and the whole route map paint
// (the map view's ground, the line and both pins). The maneuver list: the
// library's text for 200 maneuvers put into the list label and painted on
// a 480x660 screen beside pango laying out and painting the same text.
#include <cairo.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "UI/ManeuverText.h"
#include "UI/RouteLine.h"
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

    // What the route map form does for its line; the points drawn.
    int PaintLine()
    {
        std::unique_ptr<ArrayList> pLine = Tavro::ProjectRouteLine(m_geometry, *m_pMap);
        m_canvas.SetLineWidth(6);
        m_canvas.SetForegroundColor(Osp::Graphics::Color::COLOR_RED);
        const int count = pLine ? pLine->GetCount() : 0;
        if (pLine) {
            m_canvas.DrawPolyline(*pLine);
            pLine->RemoveAll(true);
        }
        return count;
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
    Osp::Graphics::Canvas m_canvas;
    Osp::Graphics::Bitmap m_pin;
    bool m_ready = false;
};

void BM_Paint_RouteLine(benchmark::State& state)
{
    RouteScene scene;
    if (!scene.IsReady()) {
        state.SkipWithError("the route map could not be set up");
        return;
    }
    int points = 0;
    for (auto _ : state) {
        points = scene.PaintLine();
    }
    state.counters["points drawn"] = points;
}

// The anchor: cairo stroking the same screen points, 6 pixels wide, red.
void BM_Paint_RouteLine_Cairo(benchmark::State& state)
{
    RouteScene scene;
    if (!scene.IsReady()) {
        state.SkipWithError("the route map could not be set up");
        return;
    }
    std::unique_ptr<ArrayList> pLine = Tavro::ProjectRouteLine(scene.Geometry(), scene.Map());
    if (!pLine) {
        state.SkipWithError("the route projects to nothing");
        return;
    }
    std::vector<Point> points;
    for (int i = 0; i < pLine->GetCount(); ++i) {
        points.push_back(*static_cast<const Point*>(pLine->GetAt(i)));
    }
    pLine->RemoveAll(true);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, VIEW_WIDTH, VIEW_HEIGHT);
    cairo_t* cr = cairo_create(surface);
    for (auto _ : state) {
        cairo_set_source_rgb(cr, 1.0, 0.0, 0.0);
        cairo_set_line_width(cr, 6.0);
        cairo_move_to(cr, points[0].x, points[0].y);
        for (std::size_t i = 1; i < points.size(); ++i) {
            cairo_line_to(cr, points[i].x, points[i].y);
        }
        cairo_stroke(cr);
    }
    cairo_surface_flush(surface);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    state.counters["points drawn"] = static_cast<double>(points.size());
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
        scene.PaintLine();
        scene.PaintPins();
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

void BM_Paint_ManeuverList(benchmark::State& state)
{
    ManeuverScene scene;
    if (!scene.IsReady()) {
        state.SkipWithError("the maneuver list could not be set up");
        return;
    }
    for (auto _ : state) {
        Tavro::ManeuverText text;
        Tavro::BuildManeuverText(scene.Segments(), L"m", 45, 140, 20, text);
        scene.Label().SetSize(448, text.height);
        scene.Label().SetText(text.text);
        scene.Label().Paint(scene.Screen(), Point(16, 0));
    }
}

// The anchor: pango laying out the same text (same font, size and width)
// and painting it onto a cairo surface of the same screen.
void BM_Paint_ManeuverList_Pango(benchmark::State& state)
{
    ManeuverScene scene;
    Tavro::ManeuverText text;
    if (!scene.IsReady() || !Tavro::BuildManeuverText(scene.Segments(), L"m", 45, 140, 20, text)) {
        state.SkipWithError("the maneuver list could not be set up");
        return;
    }
    std::string utf8;
    for (char16_t c : text.text.ToU16String()) {
        // The maneuvers are ASCII.
        utf8.push_back(static_cast<char>(c));
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 480, VIEW_HEIGHT);
    cairo_t* cr = cairo_create(surface);
    PangoFontDescription* font = pango_font_description_from_string("DejaVu Sans");
    pango_font_description_set_absolute_size(font, 21 * PANGO_SCALE);
    for (auto _ : state) {
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_rectangle(cr, 16, 0, 448, VIEW_HEIGHT);
        cairo_fill(cr);
        PangoLayout* layout = pango_cairo_create_layout(cr);
        pango_layout_set_font_description(layout, font);
        pango_layout_set_width(layout, (448 - 16) * PANGO_SCALE);
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
        pango_layout_set_text(layout, utf8.c_str(), static_cast<int>(utf8.size()));
        int width = 0;
        int height = 0;
        pango_layout_get_pixel_size(layout, &width, &height);
        cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
        cairo_move_to(cr, 24, (text.height - height) / 2.0);
        pango_cairo_show_layout(cr, layout);
        g_object_unref(layout);
    }
    pango_font_description_free(font);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

}  // namespace

BENCHMARK(BM_Paint_RouteLine)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Paint_RouteLine_Cairo)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Paint_RouteMap)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Paint_ManeuverList)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Paint_ManeuverList_Pango)->Unit(benchmark::kMicrosecond);
