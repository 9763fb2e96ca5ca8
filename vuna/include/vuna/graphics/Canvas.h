#pragma once
// A surface to paint on (cairo underneath; text laid out with pango).
// Coordinates are the canvas's own: (0, 0) is its top-left corner. A canvas
// made by Construct is off-screen; one handed out by a control's GetCanvasN
// paints into that control's pixels and Show puts them on screen.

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
    // E_INVALID_ARG for an empty or outsized (> Bitmap::MAX_SIDE) rectangle.
    result Construct(const Rectangle& bounds);
    // Platform-internal: a view onto part of an existing surface.
    result Construct(std::shared_ptr<CanvasSurface> surface, const Rectangle& area);

    Rectangle GetBounds() const;  // x, y as given; width, height of the canvas

    void SetForegroundColor(const Color& color) { m_foreground = color; }
    Color GetForegroundColor() const { return m_foreground; }
    void SetBackgroundColor(const Color& color) { m_background = color; }
    Color GetBackgroundColor() const { return m_background; }
    result SetLineWidth(int width);  // 1 or more
    int GetLineWidth() const { return m_lineWidth; }
    // Text size in pixels and weight for DrawText.
    result SetFont(int size, bool bold);

    result Clear();  // the whole canvas in the background colour
    result FillRectangle(const Color& color, const Rectangle& rect);
    result DrawRectangle(const Rectangle& rect);  // outline, foreground colour, line width
    result DrawLine(const Point& from, const Point& to);
    // The points (Osp::Graphics::Point objects) joined in order; fewer than
    // two points gives E_INVALID_ARG.
    result DrawPolyline(const Osp::Base::Collection::IList& points);
    result DrawBitmap(const Point& topLeft, const Bitmap& bitmap);
    result DrawBitmap(const Rectangle& destination, const Bitmap& bitmap);  // scaled to fit
    result DrawText(const Point& topLeft, const Osp::Base::String& text);
    // Text wrapped at width; returns the height used through usedHeight.
    result DrawText(const Rectangle& area, const Osp::Base::String& text, int& usedHeight);

    // Puts the canvas's pixels on screen (for control canvases: the frame repaints).
    result Show();

    result GetPixel(const Point& point, Color& color) const;
    // A copy of the pixels, ARGB8888; the caller deletes it.
    Bitmap* GetBitmapN() const;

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
