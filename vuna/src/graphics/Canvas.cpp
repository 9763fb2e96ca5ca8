/*
 * Draws shapes, lines, bitmaps and text with cairo onto one rectangle of a CanvasSurface, the
 * canvas's area; the surface is either created here or shared through a shared_ptr. Each drawing
 * call checks that a surface is attached and gets a cairo context for the area from BeginPaint. It
 * then sets the source, line width and path, paints or strokes, and turns the context's recorded
 * status into a result through Finished. Line width, font and the foreground and background
 * colours are plain fields that later calls read. Text goes to TextPainter with a style built from
 * these fields, and GetPixel and GetBitmapN read back through the surface.
 */
#include "vuna/graphics/Canvas.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <typeinfo>
#include <utility>

#include "base/LastResult.h"
#include "graphics/CanvasSurface.h"
#include "graphics/TextPainter.h"
#include "vuna/base/Log.h"

namespace Osp { namespace Graphics {

namespace {

void SetSource(cairo_t* cr, const Color& color)
{
    // Colour components run from 0 to 255 here and from 0 to 1 in cairo, so 128 becomes about
    // 0.502.
    cairo_set_source_rgba(cr, color.GetRed() / 255.0, color.GetGreen() / 255.0, color.GetBlue() / 255.0,
                          color.GetAlpha() / 255.0);
}

// Cairo records failures in the context instead of reporting them per call.
result Finished(cairo_t* cr)
{
    const cairo_status_t status = cairo_status(cr);
    if (status == CAIRO_STATUS_SUCCESS) {
        return Recorded(E_SUCCESS);
    }
    AppLogException("Painting failed: %s", cairo_status_to_string(status));
    return Recorded(status == CAIRO_STATUS_NO_MEMORY ? E_OUT_OF_MEMORY : E_FAILURE);
}

// Odd line widths are centred on pixel centres so that a one-pixel line
// covers exactly one row or column instead of smearing over two.
double PixelOffset(int lineWidth)
{
    // Example: a one-pixel line along y = 5 is placed at 5.5 and spans 5.0 to 6.0, one full row. A
    // two-pixel line at y = 5 already spans 4.0 to 6.0.
    return lineWidth % 2 == 1 ? 0.5 : 0.0;
}

// The point an entry of a point list is, or null. Points are told apart
// by their exact type first, which costs less than a dynamic_cast over a
// route's thousands of them.
const Point* AsPoint(const Osp::Base::Object* pObject)
{
    if (pObject != nullptr && typeid(*pObject) == typeid(Point)) {
        return static_cast<const Point*>(pObject);
    }
    // Subclasses of Point fail the exact type test and are found here; any other object, or null,
    // gives null.
    return dynamic_cast<const Point*>(pObject);
}

void RoundRectanglePath(cairo_t* cr, double x, double y, double width, double height, const Dimension& arcSize)
{
    // arcSize is the full width and height of the corner ellipse. Halving it and clamping to half
    // the rectangle keeps opposite corners from overlapping, and a negative size counts as 0,
    // giving square corners. For a 100x20 rectangle with arcSize 40x40, rx is 20 and ry is 10.
    const double rx = std::min(std::max(arcSize.width, 0) / 2.0, width / 2.0);
    const double ry = std::min(std::max(arcSize.height, 0) / 2.0, height / 2.0);
    if (rx <= 0.0 || ry <= 0.0) {
        cairo_rectangle(cr, x, y, width, height);
        return;
    }
    // Elliptical corners: draw unit circles in a scaled space.
    const auto corner = [cr, rx, ry](double cx, double cy, double from, double to) {
        // cairo keeps path points in device space, and cairo_save does not save the path, so the
        // arc keeps its scaled elliptical shape after the matrix is restored.
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_scale(cr, rx, ry);
        cairo_arc(cr, 0, 0, 1, from, to);
        cairo_restore(cr);
    };
    // A new sub-path stops the first arc from joining a current point left by earlier path calls;
    // cairo_arc itself adds the straight edges between consecutive corners.
    cairo_new_sub_path(cr);
    // Corners run clockwise on screen, starting top right, each a quarter turn on from the last.
    corner(x + width - rx, y + ry, -M_PI / 2, 0);
    corner(x + width - rx, y + height - ry, 0, M_PI / 2);
    corner(x + rx, y + height - ry, M_PI / 2, M_PI);
    corner(x + rx, y + ry, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

}  // namespace

Canvas::Canvas() = default;

Canvas::~Canvas() = default;

result Canvas::Construct(const Rectangle& bounds)
{
    if (m_surface) {
        return Recorded(E_INVALID_STATE);
    }
    // Sides above Bitmap::MAX_SIDE are refused, which keeps the area within the size GetBitmapN
    // can build a Bitmap of.
    if (bounds.IsEmpty() || bounds.width > Bitmap::MAX_SIDE || bounds.height > Bitmap::MAX_SIDE) {
        return Recorded(E_INVALID_ARG);
    }
    std::shared_ptr<CanvasSurface> surface = CanvasSurface::Create(Dimension(bounds.width, bounds.height));
    if (!surface) {
        return Recorded(GetLastResult());
    }
    m_surface = std::move(surface);
    // The canvas owns the whole new surface, so its area starts at (0, 0), while m_bounds keeps
    // the caller's position.
    m_area = Rectangle(0, 0, bounds.width, bounds.height);
    m_bounds = bounds;
    // A new canvas starts filled with the background colour, and Construct returns Clear's result.
    return Clear();
}

result Canvas::Construct(std::shared_ptr<CanvasSurface> surface, const Rectangle& area)
{
    if (m_surface) {
        return Recorded(E_INVALID_STATE);
    }
    if (!surface) {
        return Recorded(E_INVALID_ARG);
    }
    // The area is clipped to the surface, so an area partly outside it shrinks to the overlap.
    // Nothing is cleared here, so the surface keeps its content.
    const Rectangle inside = Intersect(area, surface->GetExtent());
    if (inside.IsEmpty()) {
        return Recorded(E_INVALID_ARG);
    }
    m_surface = std::move(surface);
    m_area = inside;
    m_bounds = inside;
    return Recorded(E_SUCCESS);
}

Rectangle Canvas::GetBounds() const
{
    return m_bounds;
}

result Canvas::SetLineWidth(int width)
{
    if (width < 1) {
        return Recorded(E_INVALID_ARG);
    }
    m_lineWidth = width;
    return Recorded(E_SUCCESS);
}

result Canvas::SetFont(int size, bool bold)
{
    if (size < 1) {
        return Recorded(E_INVALID_ARG);
    }
    m_fontSize = size;
    m_fontBold = bold;
    return Recorded(E_SUCCESS);
}

result Canvas::Clear()
{
    if (!m_surface) {
        return Recorded(E_INVALID_STATE);
    }
    const CairoPtr cr = m_surface->BeginPaint(m_area);
    // The SOURCE operator replaces pixels instead of blending, so a translucent background is
    // written as is rather than mixed with what was there.
    cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
    SetSource(cr.get(), m_background);
    cairo_paint(cr.get());
    return Finished(cr.get());
}

result Canvas::FillRectangle(const Color& color, const Rectangle& rect)
{
    if (!m_surface) {
        return Recorded(E_INVALID_STATE);
    }
    // A zero width or height is accepted and paints nothing; only negative sizes are refused.
    if (rect.width < 0 || rect.height < 0) {
        return Recorded(E_INVALID_ARG);
    }
    const CairoPtr cr = m_surface->BeginPaint(m_area);
    SetSource(cr.get(), color);
    cairo_rectangle(cr.get(), rect.x, rect.y, rect.width, rect.height);
    cairo_fill(cr.get());
    return Finished(cr.get());
}

result Canvas::DrawRectangle(const Rectangle& rect)
{
    if (!m_surface) {
        return Recorded(E_INVALID_STATE);
    }
    if (rect.width < 0 || rect.height < 0) {
        return Recorded(E_INVALID_ARG);
    }
    const CairoPtr cr = m_surface->BeginPaint(m_area);
    SetSource(cr.get(), m_foreground);
    cairo_set_line_width(cr.get(), m_lineWidth);
    // The outline stays inside the rectangle.
    const double inset = m_lineWidth / 2.0;
    // Example: width 3 on a 10x10 rectangle at the origin strokes the path (1.5, 1.5, 7, 7), and
    // the stroke's 1.5 on each side covers 0 to 10 exactly.
    cairo_rectangle(cr.get(), rect.x + inset, rect.y + inset, std::max(0.0, rect.width - 2 * inset),
                    std::max(0.0, rect.height - 2 * inset));
    cairo_stroke(cr.get());
    return Finished(cr.get());
}

result Canvas::FillRoundRectangle(const Color& color, const Rectangle& rect, const Dimension& arcSize)
{
    if (!m_surface) {
        return Recorded(E_INVALID_STATE);
    }
    if (rect.width < 0 || rect.height < 0) {
        return Recorded(E_INVALID_ARG);
    }
    const CairoPtr cr = m_surface->BeginPaint(m_area);
    SetSource(cr.get(), color);
    RoundRectanglePath(cr.get(), rect.x, rect.y, rect.width, rect.height, arcSize);
    cairo_fill(cr.get());
    return Finished(cr.get());
}

result Canvas::DrawRoundRectangle(const Rectangle& rect, const Dimension& arcSize)
{
    if (!m_surface) {
        return Recorded(E_INVALID_STATE);
    }
    if (rect.width < 0 || rect.height < 0) {
        return Recorded(E_INVALID_ARG);
    }
    const CairoPtr cr = m_surface->BeginPaint(m_area);
    SetSource(cr.get(), m_foreground);
    cairo_set_line_width(cr.get(), m_lineWidth);
    // Same inset as DrawRectangle; RoundRectanglePath then clamps the corner radii to the smaller
    // rectangle.
    const double inset = m_lineWidth / 2.0;
    RoundRectanglePath(cr.get(), rect.x + inset, rect.y + inset, std::max(0.0, rect.width - 2 * inset),
                       std::max(0.0, rect.height - 2 * inset), arcSize);
    cairo_stroke(cr.get());
    return Finished(cr.get());
}

result Canvas::DrawLine(const Point& from, const Point& to)
{
    if (!m_surface) {
        return Recorded(E_INVALID_STATE);
    }
    const CairoPtr cr = m_surface->BeginPaint(m_area);
    const double offset = PixelOffset(m_lineWidth);
    SetSource(cr.get(), m_foreground);
    cairo_set_line_width(cr.get(), m_lineWidth);
    // Square caps extend the line by half its width past each end, so both end pixels are covered.
    cairo_set_line_cap(cr.get(), CAIRO_LINE_CAP_SQUARE);
    cairo_move_to(cr.get(), from.x + offset, from.y + offset);
    cairo_line_to(cr.get(), to.x + offset, to.y + offset);
    cairo_stroke(cr.get());
    return Finished(cr.get());
}

result Canvas::DrawPolyline(const Osp::Base::Collection::IList& points)
{
    if (!m_surface) {
        return Recorded(E_INVALID_STATE);
    }
    const int count = points.GetCount();
    if (count < 2) {
        return Recorded(E_INVALID_ARG);
    }
    const CairoPtr cr = m_surface->BeginPaint(m_area);
    const double offset = PixelOffset(m_lineWidth);
    for (int i = 0; i < count; ++i) {
        const Point* pPoint = AsPoint(points.GetAt(i));
        // One entry that is not a Point refuses the whole call. The path built so far is never
        // stroked, so nothing is drawn.
        if (pPoint == nullptr) {
            return Recorded(E_INVALID_ARG);
        }
        if (i == 0) {
            cairo_move_to(cr.get(), pPoint->x + offset, pPoint->y + offset);
        } else {
            cairo_line_to(cr.get(), pPoint->x + offset, pPoint->y + offset);
        }
    }
    SetSource(cr.get(), m_foreground);
    cairo_set_line_width(cr.get(), m_lineWidth);
    // A route drawn as a polyline should not show notches at its turns.
    cairo_set_line_join(cr.get(), CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr.get(), CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr.get());
    return Finished(cr.get());
}

result Canvas::DrawBitmap(const Point& topLeft, const Bitmap& bitmap)
{
    if (!m_surface) {
        return Recorded(E_INVALID_STATE);
    }
    const CairoSurfacePtr image = CanvasSurface::FromBitmap(bitmap);
    if (!image) {
        // FromBitmap gives nothing for an unconstructed bitmap, reported as a bad argument; for a
        // constructed one, the failure is reported as out of memory.
        return Recorded(bitmap.IsConstructed() ? E_OUT_OF_MEMORY : E_INVALID_ARG);
    }
    const CairoPtr cr = m_surface->BeginPaint(m_area);
    cairo_set_source_surface(cr.get(), image.get(), topLeft.x, topLeft.y);
    cairo_paint(cr.get());
    return Finished(cr.get());
}

result Canvas::DrawBitmap(const Rectangle& destination, const Bitmap& bitmap)
{
    if (!m_surface) {
        return Recorded(E_INVALID_STATE);
    }
    if (destination.IsEmpty()) {
        return Recorded(E_INVALID_ARG);
    }
    const CairoSurfacePtr image = CanvasSurface::FromBitmap(bitmap);
    if (!image) {
        return Recorded(bitmap.IsConstructed() ? E_OUT_OF_MEMORY : E_INVALID_ARG);
    }
    const CairoPtr cr = m_surface->BeginPaint(m_area);
    // The bitmap is drawn in its own pixel space, which translate and scale map onto destination;
    // a 50x20 bitmap into a 100x10 rectangle scales by 2 and 0.5. The division by GetWidth and
    // GetHeight comes only after FromBitmap has succeeded for this bitmap.
    cairo_translate(cr.get(), destination.x, destination.y);
    cairo_scale(cr.get(), static_cast<double>(destination.width) / bitmap.GetWidth(),
                static_cast<double>(destination.height) / bitmap.GetHeight());
    cairo_set_source_surface(cr.get(), image.get(), 0, 0);
    // Padding keeps the edges solid; without it they fade into transparency.
    cairo_pattern_set_extend(cairo_get_source(cr.get()), CAIRO_EXTEND_PAD);
    // CAIRO_FILTER_GOOD smooths the resampling when the bitmap is scaled.
    cairo_pattern_set_filter(cairo_get_source(cr.get()), CAIRO_FILTER_GOOD);
    // The fill rectangle is given in bitmap units, so after the transform it covers exactly
    // destination.
    cairo_rectangle(cr.get(), 0, 0, bitmap.GetWidth(), bitmap.GetHeight());
    cairo_fill(cr.get());
    return Finished(cr.get());
}

result Canvas::DrawText(const Point& topLeft, const Osp::Base::String& text)
{
    if (!m_surface) {
        return Recorded(E_INVALID_STATE);
    }
    TextStyle style;
    style.sizePx = m_fontSize;
    style.bold = m_fontBold;
    style.color = m_foreground;
    style.wrap = false;
    // A single unwrapped line whose box runs from topLeft to the canvas's right and bottom edges.
    // The box shrinks to zero width or height when topLeft lies beyond them, and no used height is
    // asked for.
    const Rectangle area(topLeft.x, topLeft.y, std::max(0, m_area.width - topLeft.x),
                         std::max(0, m_area.height - topLeft.y));
    return Recorded(TextPainter::Paint(*this, area, text, style, nullptr));
}

result Canvas::DrawText(const Rectangle& area, const Osp::Base::String& text, int& usedHeight)
{
    if (!m_surface) {
        return Recorded(E_INVALID_STATE);
    }
    if (area.width < 0 || area.height < 0) {
        return Recorded(E_INVALID_ARG);
    }
    TextStyle style;
    style.sizePx = m_fontSize;
    style.bold = m_fontBold;
    style.color = m_foreground;
    // wrap keeps TextStyle's default here, and TextPainter reports the height it used through
    // usedHeight.
    return Recorded(TextPainter::Paint(*this, area, text, style, &usedHeight));
}

result Canvas::DrawSurface(const Point& topLeft, const CanvasSurface& source)
{
    if (!m_surface) {
        return Recorded(E_INVALID_STATE);
    }
    const CairoPtr cr = m_surface->BeginPaint(m_area);
    // The source surface is placed with its origin at topLeft in this canvas's drawing space.
    cairo_set_source_surface(cr.get(), source.GetCairoSurface(), topLeft.x, topLeft.y);
    cairo_paint(cr.get());
    return Finished(cr.get());
}

result Canvas::Show()
{
    if (!m_surface) {
        return Recorded(E_INVALID_STATE);
    }
    m_surface->NotifyShown();
    return Recorded(E_SUCCESS);
}

result Canvas::GetPixel(const Point& point, Color& color) const
{
    if (!m_surface) {
        return Recorded(E_INVALID_STATE);
    }
    if (!Rectangle(0, 0, m_area.width, m_area.height).Contains(point)) {
        return Recorded(E_OUT_OF_RANGE);
    }
    // point is relative to the canvas's area and is moved into surface coordinates by the area's
    // origin; for an area at (20, 30), point (5, 5) reads surface pixel (25, 35).
    return Recorded(m_surface->GetPixel(Point(m_area.x + point.x, m_area.y + point.y), color));
}

Bitmap* Canvas::GetBitmapN() const
{
    // Returns a new bitmap of the area, owned by the caller, or null; every path sets the last
    // result.
    if (!m_surface) {
        SetLastResult(E_INVALID_STATE);
        return nullptr;
    }
    try {
        // Reads the canvas's area from the surface as ARGB values, which the vector-taking
        // Bitmap::Construct then takes over without copying.
        std::vector<std::uint32_t> pixels = m_surface->ReadArgb(m_area);
        std::unique_ptr<Bitmap> bitmap(new Bitmap());
        const result r =
            bitmap->Construct(std::move(pixels), Dimension(m_area.width, m_area.height), BITMAP_PIXEL_FORMAT_ARGB8888);
        if (IsFailed(r)) {
            SetLastResult(r);
            return nullptr;
        }
        SetLastResult(E_SUCCESS);
        return bitmap.release();
    } catch (const std::bad_alloc&) {
        SetLastResult(E_OUT_OF_MEMORY);
        return nullptr;
    }
}

}}  // namespace Osp::Graphics
