#pragma once
// A surface to paint on (cairo underneath; text laid out with pango, font
// "DejaVu Sans", sizes in pixels). Coordinates are the canvas's own: (0, 0)
// is its top-left corner, and nothing is painted outside the canvas. A canvas
// made by Construct is off-screen; one handed out by a control's GetCanvasN
// paints into that control's pixels and Show puts them on screen.
//
// Colours are straight ARGB and blend over what is there (FillRectangle with
// a half-transparent colour tints); Clear replaces. Bitmaps keep their alpha.
// Every operation returns a result (also recorded as the last result) and
// nothing throws.

#include <memory>

#include "vuna/base/ArrayList.h"
#include "vuna/base/String.h"
#include "vuna/graphics/Bitmap.h"
#include "vuna/graphics/Color.h"
#include "vuna/graphics/Geometry.h"

namespace Osp { namespace Graphics {

class CanvasSurface;  // the pixels, private to the platform

class Canvas : public Osp::Base::Object {
public:
    Canvas();
    ~Canvas() override;
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // An off-screen canvas of bounds' size, filled with the background colour.
    // E_INVALID_ARG for an empty or outsized (> Bitmap::MAX_SIDE) rectangle;
    // E_INVALID_STATE when constructed already.
    result Construct(const Rectangle& bounds);
    // Platform-internal: a view onto part of an existing surface (cut to the
    // surface; E_INVALID_ARG when nothing of area is on it).
    result Construct(std::shared_ptr<CanvasSurface> surface, const Rectangle& area);

    Rectangle GetBounds() const;  // x, y as given; width, height of the canvas

    void SetForegroundColor(const Color& color) { m_foreground = color; }
    Color GetForegroundColor() const { return m_foreground; }
    void SetBackgroundColor(const Color& color) { m_background = color; }
    Color GetBackgroundColor() const { return m_background; }
    result SetLineWidth(int width);  // 1 or more
    int GetLineWidth() const { return m_lineWidth; }
    // Text size in pixels (1 or more) and weight for DrawText.
    result SetFont(int size, bool bold);

    result Clear();  // the whole canvas in the background colour
    result FillRectangle(const Color& color, const Rectangle& rect);
    result DrawRectangle(const Rectangle& rect);  // outline, foreground colour, line width
    // Corners rounded with arcs of arcSize (width, height of the corner).
    result FillRoundRectangle(const Color& color, const Rectangle& rect, const Dimension& arcSize);
    result DrawRoundRectangle(const Rectangle& rect, const Dimension& arcSize);
    result DrawLine(const Point& from, const Point& to);
    // The points (Osp::Graphics::Point objects) joined in order, in the
    // foreground colour and line width; fewer than two points, or an element
    // that is not a Point, gives E_INVALID_ARG.
    result DrawPolyline(const Osp::Base::Collection::IList& points);
    result DrawBitmap(const Point& topLeft, const Bitmap& bitmap);
    result DrawBitmap(const Rectangle& destination, const Bitmap& bitmap);  // scaled to fit
    // One line of text, its top-left corner at topLeft, foreground colour.
    result DrawText(const Point& topLeft, const Osp::Base::String& text);
    // Text wrapped at width; returns the height of the whole text through
    // usedHeight (what does not fit in area is cut off).
    result DrawText(const Rectangle& area, const Osp::Base::String& text, int& usedHeight);

    // Puts the canvas's pixels on screen (for control canvases: the frame repaints).
    result Show();

    // E_OUT_OF_RANGE outside the canvas.
    result GetPixel(const Point& point, Color& color) const;
    // A copy of the pixels, ARGB8888; the caller deletes it.
    Bitmap* GetBitmapN() const;

    // Platform-internal: the pixels this canvas paints and the part of them it covers.
    const std::shared_ptr<CanvasSurface>& GetSurface() const { return m_surface; }
    Rectangle GetSurfaceArea() const { return m_area; }
    // Paints another surface's pixels with their top-left corner at topLeft.
    result DrawSurface(const Point& topLeft, const CanvasSurface& source);

private:
    std::shared_ptr<CanvasSurface> m_surface;  // shared with the owner of the pixels
    Rectangle m_area;                          // the part of the surface this canvas paints
    Rectangle m_bounds;
    Color m_foreground = Color(0, 0, 0);
    Color m_background = Color(255, 255, 255);
    int m_lineWidth = 1;
    int m_fontSize = 16;
    bool m_fontBold = false;
};

}}  // namespace Osp::Graphics
