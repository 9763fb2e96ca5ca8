/*
 * Renders a street map of a Mercator area into PNG bytes with cairo and pango. Paint checks the
 * picture size and area, builds a Frame that turns Mercator metres into pixels and derives a zoom
 * from the metres per pixel. When DetailAt gives a smallest street class for that zoom, it
 * generates the street network for a padded area and has a Painter draw land, parks, rivers and
 * streets in that order. Names of parks, rivers and streets are then gathered into one list,
 * sorted by their order keys and drawn, each one skipped if it would overlap a name drawn before
 * it. The finished surface is encoded to PNG in memory.
 */
#include "MapPainter.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <vector>

#include "CairoHandles.h"

namespace adserver {
namespace {

constexpr double PI = 3.14159265358979323846;

struct Rgb {
    double r, g, b;
};

// Splits a 0xRRGGBB value into three channels from 0 to 1; for example 0xFF8000 gives r 1.0, g
// about 0.502 and b 0.
constexpr Rgb Hex(std::uint32_t rgb)
{
    return Rgb{((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0};
}

const Rgb LAND = Hex(0xEFEBE3);
const Rgb PARK = Hex(0xC8E6B4);
const Rgb PARK_EDGE = Hex(0xA5CF8C);
const Rgb WATER = Hex(0xAAD3DF);
const Rgb CASING = Hex(0xC9C1B4);
const Rgb MAJOR_CASING = Hex(0xD1A85E);
const Rgb LABEL = Hex(0x3C3C3C);
const Rgb PARK_LABEL = Hex(0x2F6B22);
const Rgb WATER_LABEL = Hex(0x3A6E9A);

// groundWidth is turned into pixels in Streets and never drawn below minimumPixels; a class's
// names appear only from labelFromZoom on.
struct StreetStyle {
    double groundWidth;  // metres on the ground
    double minimumPixels;
    Rgb fill;
    double labelFromZoom;
};

// StyleOf indexes this by the StreetClass's integer value, so the rows must stay in the enum's
// order; Streets walks exactly these four levels.
const StreetStyle STYLES[] = {
    {9.0, 2.0, Hex(0xFFFFFF), 15.0},   // local
    {15.0, 3.0, Hex(0xFFF3B0), 12.0},  // avenue
    {20.0, 3.5, Hex(0xFCD889), 9.0},   // boulevard
    {26.0, 4.0, Hex(0xF8B56A), 6.0},   // highway
};

const StreetStyle& StyleOf(StreetClass kind)
{
    return STYLES[static_cast<int>(kind)];
}

void SetColour(cairo_t* cr, const Rgb& c)
{
    cairo_set_source_rgb(cr, c.r, c.g, c.b);
}

// Scrambles a 64-bit value with xors, shifts and multiplications that wrap modulo 2^64; it is
// deterministic, so the same street crossings always give the same label choice and order.
std::uint64_t Mix(std::uint64_t x)
{
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

// A text direction that is never upside down; upright text reads from the bottom up.
double Upright(double angle)
{
    // atan2 gives angles in (-π, π]; this folds them into [-π/2, π/2]. For example 2.5 becomes
    // about -0.64 and -2.0 becomes about 1.14.
    if (angle >= PI / 2) {
        return angle - PI;
    }
    return angle < -PI / 2 ? angle + PI : angle;
}

// Maps Mercator metres to the picture's pixels.
class Frame {
public:
    // The x and y scales are computed separately, so a picture whose aspect differs from the
    // area's is stretched; Pixels uses the x scale only. With 1000 m across 500 px, the scale is
    // 0.5 and X(west + 200) is 100.
    Frame(const MercatorBox& area, int width, int height)
        : m_west(area.west), m_north(area.north), m_scaleX(width / (area.east - area.west)),
          m_scaleY(height / (area.north - area.south))
    {}
    double X(double x) const { return (x - m_west) * m_scaleX; }
    // Pixel rows grow downward while northing grows upward, so y is measured down from the north
    // edge.
    double Y(double y) const { return (m_north - y) * m_scaleY; }
    double Pixels(double mercatorMetres) const { return mercatorMetres * m_scaleX; }

private:
    double m_west, m_north, m_scaleX, m_scaleY;
};

struct Label {
    std::string text;
    double x, y;   // centre, pixels
    double angle;  // radians, text baseline direction
    double size;   // pixels
    bool italic;
    Rgb colour;
    // Street names put their class in the top four bits of order, so every name of a larger class
    // sorts ahead of any smaller one.
    std::uint64_t order;  // lower first; depends on the place only
};

class Painter {
public:
    Painter(cairo_t* cr, const Frame& frame, double zoom) : m_cr(cr), m_frame(frame), m_zoom(zoom) {}

    void Land() const
    {
        SetColour(m_cr, LAND);
        cairo_paint(m_cr);
    }

    void Parks(const StreetNetwork& network) const
    {
        // Each park is shrunk by the local street's ground width in pixels on every side, keeping
        // its fill off the surrounding streets; a park that shrinks to nothing is skipped.
        const double inset = m_frame.Pixels(StyleOf(StreetClass::Local).groundWidth);
        for (const Park& park : network.parks) {
            const double x0 = m_frame.X(park.southWest.x) + inset;
            const double x1 = m_frame.X(park.northEast.x) - inset;
            // Because Y flips, the north-east corner gives the top edge and the south-west corner
            // the bottom.
            const double y0 = m_frame.Y(park.northEast.y) + inset;
            const double y1 = m_frame.Y(park.southWest.y) - inset;
            if (x1 <= x0 || y1 <= y0) {
                continue;
            }
            cairo_rectangle(m_cr, x0, y0, x1 - x0, y1 - y0);
            SetColour(m_cr, PARK);
            cairo_fill_preserve(m_cr);
            SetColour(m_cr, PARK_EDGE);
            cairo_set_line_width(m_cr, 1.0);
            cairo_stroke(m_cr);
        }
    }

    void Rivers(const StreetNetwork& network) const
    {
        for (const River& river : network.rivers) {
            if (river.line.size() < 2) {
                continue;
            }
            // After cairo_new_path there is no current point, so the first cairo_line_to acts as a
            // move.
            cairo_new_path(m_cr);
            for (const MercatorPoint& p : river.line) {
                cairo_line_to(m_cr, m_frame.X(p.x), m_frame.Y(p.y));
            }
            SetColour(m_cr, WATER);
            // A river never gets thinner than 2 px.
            cairo_set_line_width(m_cr, std::max(2.0, m_frame.Pixels(river.width)));
            cairo_set_line_join(m_cr, CAIRO_LINE_JOIN_ROUND);
            cairo_stroke(m_cr);
        }
    }

    // Casings of every street first, then the streets, the larger over the smaller.
    void Streets(const StreetNetwork& network, double groundScale, StreetClass smallest) const
    {
        cairo_set_line_cap(m_cr, CAIRO_LINE_CAP_ROUND);
        // Pass 0 strokes every class's casing 2 px wider, pass 1 the fills; so all casings lie
        // under all fills and crossings of different classes join, and a higher level is drawn
        // over a lower one.
        for (int pass = 0; pass < 2; ++pass) {
            for (int level = 0; level < 4; ++level) {
                const StreetClass kind = static_cast<StreetClass>(level);
                const StreetStyle& style = StyleOf(kind);
                // The smallest class shown far out is drawn thin, as the local streets are close up.
                const double minimum = kind == smallest && kind != StreetClass::Local ? 2.0 : style.minimumPixels;
                // With 15 m ground width, a groundScale of 1.5 and 0.5 px per metre, this gives 15
                // / 1.5 × 0.5 = 5 px, above the 3 px floor.
                const double width = std::max(minimum, m_frame.Pixels(style.groundWidth / groundScale));
                // All edges of one class go into a single path and are stroked with one call.
                cairo_new_path(m_cr);
                for (const StreetEdge& edge : network.edges) {
                    if (edge.kind != kind) {
                        continue;
                    }
                    const MercatorPoint& a = network.nodes[edge.from].at;
                    const MercatorPoint& b = network.nodes[edge.to].at;
                    cairo_move_to(m_cr, m_frame.X(a.x), m_frame.Y(a.y));
                    cairo_line_to(m_cr, m_frame.X(b.x), m_frame.Y(b.y));
                }
                if (pass == 0) {
                    SetColour(m_cr, level == 0 ? CASING : MAJOR_CASING);
                    cairo_set_line_width(m_cr, width + 2.0);
                } else {
                    SetColour(m_cr, style.fill);
                    cairo_set_line_width(m_cr, width);
                }
                cairo_stroke(m_cr);
            }
        }
    }

    // Street names along the streets, a few blocks apart.
    void StreetLabels(const StreetNetwork& network, std::vector<Label>& labels) const
    {
        for (const StreetEdge& edge : network.edges) {
            const StreetStyle& style = StyleOf(edge.kind);
            if (m_zoom < style.labelFromZoom) {
                continue;
            }
            const StreetNode& from = network.nodes[edge.from];
            const StreetNode& to = network.nodes[edge.to];
            const double x0 = m_frame.X(from.at.x);
            const double y0 = m_frame.Y(from.at.y);
            const double x1 = m_frame.X(to.at.x);
            const double y1 = m_frame.Y(to.at.y);
            const double length = std::hypot(x1 - x0, y1 - y0);
            // A piece shorter than 1 px gets no name; this also keeps 420 / length at most 420
            // below.
            if (length < 1.0) {
                continue;
            }
            // Which pieces carry the name depends on the piece only: its two crossings.
            const std::uint64_t identity = Mix(std::min(from.key, to.key) ^ Mix(std::max(from.key, to.key)));
            // A piece 100 px long gives 420 / 100 = 4.2, so every is 4 and only pieces whose
            // identity is divisible by 4 get a name, about one name per 420 px; pieces of 420 px
            // or more are all named.
            const std::uint64_t every = std::max<std::uint64_t>(1, static_cast<std::uint64_t>(420.0 / length));
            if (identity % every != 0) {
                continue;
            }
            const double angle = Upright(std::atan2(y1 - y0, x1 - x0));
            // (3 - kind) << 60 gives highways 0 and local streets 3 << 60; identity >> 4 fits in
            // the lower 60 bits, so it only orders names within a class.
            labels.push_back(
                Label{edge.name, (x0 + x1) / 2, (y0 + y1) / 2, angle, LabelSize(), false, LABEL,
                      (static_cast<std::uint64_t>(3 - static_cast<int>(edge.kind)) << 60) | (identity >> 4)});
        }
    }

    void PlaceLabels(const StreetNetwork& network, std::vector<Label>& labels) const
    {
        if (m_zoom >= 15.0) {
            for (const Park& park : network.parks) {
                const MercatorPoint centre{(park.southWest.x + park.northEast.x) / 2,
                                           (park.southWest.y + park.northEast.y) / 2};
                labels.push_back(Label{park.name, m_frame.X(centre.x), m_frame.Y(centre.y), 0.0, LabelSize(), true,
                                       PARK_LABEL, Mix(std::hash<std::string>()(park.name)) >> 8});
            }
        }
        if (m_zoom >= 12.0) {
            for (const River& river : network.rivers) {
                // Every 1500 pixels along the river, at places fixed on the map.
                const double spacing = 1500.0;
                // Pixels takes the absolute Mercator x, not the distance from the picture's west
                // edge, so a name goes at each vertex where the river crosses an x that is a
                // multiple of 1500 px, the same place on neighbouring pictures; the first and last
                // vertex are skipped so i + 1 exists for the angle.
                for (std::size_t i = 1; i + 1 < river.line.size(); ++i) {
                    const MercatorPoint& p = river.line[i];
                    const double here = m_frame.Pixels(p.x);
                    const double before = m_frame.Pixels(river.line[i - 1].x);
                    if (std::floor(here / spacing) == std::floor(before / spacing)) {
                        continue;
                    }
                    const MercatorPoint& q = river.line[i + 1];
                    const double angle =
                        Upright(std::atan2(m_frame.Y(q.y) - m_frame.Y(p.y), m_frame.X(q.x) - m_frame.X(p.x)));
                    labels.push_back(Label{river.name, m_frame.X(p.x), m_frame.Y(p.y), angle, LabelSize() + 1, true,
                                           WATER_LABEL, 0});
                }
            }
        }
    }

    // Draws the labels in their order, leaving out any that would cover one drawn before.
    void DrawLabels(std::vector<Label>& labels) const
    {
        // std::sort is not stable: labels with equal order, such as the river names, come out in
        // no set order.
        std::sort(labels.begin(), labels.end(), [](const Label& a, const Label& b) { return a.order < b.order; });
        std::vector<std::array<double, 4>> taken;  // boxes drawn: x0, y0, x1, y1
        for (const Label& label : labels) {
            ToolsCairo::Layout layout(pango_cairo_create_layout(m_cr));
            PangoFontDescription* font = pango_font_description_new();
            pango_font_description_set_family(font, "DejaVu Sans");
            pango_font_description_set_absolute_size(font, label.size * PANGO_SCALE);
            pango_font_description_set_style(font, label.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
            pango_layout_set_font_description(layout.get(), font);
            pango_font_description_free(font);
            pango_layout_set_text(layout.get(), label.text.c_str(), -1);
            int width = 0;
            int height = 0;
            pango_layout_get_pixel_size(layout.get(), &width, &height);
            // The box the turned text covers, with a little room around it.
            const double c = std::fabs(std::cos(label.angle));
            const double s = std::fabs(std::sin(label.angle));
            const double halfW = (width * c + height * s) / 2 + 3;
            const double halfH = (width * s + height * c) / 2 + 3;
            const std::array<double, 4> box = {label.x - halfW, label.y - halfH, label.x + halfW, label.y + halfH};
            const bool covers = std::any_of(taken.begin(), taken.end(), [&box](const std::array<double, 4>& t) {
                // Strict comparisons: boxes that only touch along an edge do not count as
                // overlapping.
                return box[0] < t[2] && t[0] < box[2] && box[1] < t[3] && t[1] < box[3];
            });
            if (covers) {
                continue;
            }
            taken.push_back(box);
            cairo_save(m_cr);
            cairo_translate(m_cr, label.x, label.y);
            cairo_rotate(m_cr, label.angle);
            // Starting the layout at minus half its size puts its centre on the label's point
            // after the translate and rotate.
            cairo_move_to(m_cr, -width / 2.0, -height / 2.0);
            pango_cairo_layout_path(m_cr, layout.get());
            // The outline of the glyphs is first stroked 3 px wide in 85% opaque white, a halo
            // that keeps the text readable over streets, then the text is drawn over it.
            cairo_set_source_rgba(m_cr, 1.0, 1.0, 1.0, 0.85);
            cairo_set_line_width(m_cr, 3.0);
            cairo_set_line_join(m_cr, CAIRO_LINE_JOIN_ROUND);
            cairo_stroke(m_cr);
            cairo_move_to(m_cr, -width / 2.0, -height / 2.0);
            SetColour(m_cr, label.colour);
            pango_cairo_show_layout(m_cr, layout.get());
            cairo_restore(m_cr);
        }
    }

private:
    double LabelSize() const { return m_zoom >= 17.0 ? 13.0 : m_zoom >= 15.0 ? 12.0 : 11.0; }

    cairo_t* m_cr;
    const Frame& m_frame;
    double m_zoom;
};

}  // namespace

// Lower zooms show only larger classes; for example zoom 12.3 gives Avenue. Below 5 it returns
// false and leaves minimum untouched, and the map is land only.
bool MapPainter::DetailAt(double zoom, StreetClass& minimum)
{
    if (zoom >= 14.0) {
        minimum = StreetClass::Local;
    } else if (zoom >= 11.0) {
        minimum = StreetClass::Avenue;
    } else if (zoom >= 8.0) {
        minimum = StreetClass::Boulevard;
    } else if (zoom >= 5.0) {
        minimum = StreetClass::Highway;
    } else {
        return false;
    }
    return true;
}

std::string MapPainter::Paint(const MercatorBox& area, int width, int height)
{
    if (width < 1 || height < 1 || width > MAX_SIDE || height > MAX_SIDE) {
        throw std::invalid_argument("map picture size out of range");
    }
    if (!(area.east > area.west) || !(area.north > area.south)) {
        throw std::invalid_argument("empty map area");
    }
    ToolsCairo::Surface surface(
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
        throw std::runtime_error("cannot create a map surface");
    }
    const Frame frame(area, width, height);
    // The zoom follows from the horizontal metres per pixel alone.
    const double zoom = Mercator::ZoomForMetresPerPixel((area.east - area.west) / width);
    {
        ToolsCairo::Context cr(cairo_create(surface.get()));
        Painter painter(cr.get(), frame, zoom);
        painter.Land();
        StreetClass minimum = StreetClass::Local;
        // Tiles come at whole levels; a hair's rounding must not drop a class of streets.
        if (DetailAt(zoom + 1e-6, minimum)) {
            // Room around the picture for the names of streets just outside it.
            const double pad = 200.0 / frame.Pixels(1.0);
            const StreetNetwork network = StreetGenerator::Generate(
                MercatorBox{area.west - pad, area.south - pad, area.east + pad, area.north + pad}, minimum);
            const double groundScale =
                Mercator::GroundScale(MercatorPoint{(area.west + area.east) / 2, (area.south + area.north) / 2});
            painter.Parks(network);
            if (zoom + 1e-6 >= 11.0) {
                painter.Rivers(network);  // farther out the water would be a hair's width
            }
            painter.Streets(network, groundScale, minimum);
            std::vector<Label> labels;
            painter.PlaceLabels(network, labels);
            painter.StreetLabels(network, labels);
            painter.DrawLabels(labels);
        }
        // cairo records a drawing error on the context instead of failing each call, so one check
        // after all drawing covers every step; the block then destroys the context before
        // encoding.
        if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) {
            throw std::runtime_error("drawing the map failed");
        }
    }
    std::string png;
    const cairo_status_t written = cairo_surface_write_to_png_stream(
        surface.get(),
        [](void* closure, const unsigned char* data, unsigned int length) {
            // Each chunk cairo writes is appended to the string passed as the closure, so png ends
            // up holding the whole file.
            static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
            return CAIRO_STATUS_SUCCESS;
        },
        &png);
    if (written != CAIRO_STATUS_SUCCESS) {
        throw std::runtime_error("encoding the map failed");
    }
    return png;
}

}  // namespace adserver
