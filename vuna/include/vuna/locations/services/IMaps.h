#pragma once
// A map view: a window of a given pixel size onto the Web Mercator map of
// the world, 256-pixel tiles, at a fractional zoom level (the world is
// 256 * 2^zoom pixels wide). The world repeats east and west; north and
// south it ends at about 85.05 degrees. Imagery comes from the provider's
// host as the view needs it; until a piece arrives, Draw paints a neutral
// background there. The caller owns the view.
//
// The simulated screen does not animate: every move takes effect at once,
// whatever the animated flags say.

#include "vuna/base/Object.h"
#include "vuna/base/Result.h"
#include "vuna/graphics/Canvas.h"
#include "vuna/graphics/Geometry.h"
#include "vuna/locations/Coordinates.h"
#include "vuna/locations/RectangleGeographicArea.h"
#include "vuna/locations/services/MapServicePreferences.h"

namespace Osp { namespace Locations { namespace Services {

class IMaps : public Osp::Base::Object {
public:
    static constexpr float MIN_ZOOM_LEVEL = 0.0f;
    static constexpr float MAX_ZOOM_LEVEL = 20.0f;
    // Space left on every side when the view is fitted to an area, so that
    // what stands at the area's edge can be seen.
    static const int FIT_MARGIN = 32;

    ~IMaps() override = default;

    // Centres the view on the coordinates; returns how far the map moved on
    // the screen (the new position of a point minus its old one). The last
    // result: E_INVALID_ARG (and no move) for a latitude the projection
    // cannot show.
    virtual Osp::Graphics::Point SetCenter(const Coordinates& center, bool animated = false) = 0;
    virtual Coordinates GetCenter() const = 0;

    // E_OUT_OF_RANGE outside MIN_ZOOM_LEVEL..MAX_ZOOM_LEVEL. The centre stays.
    virtual result SetZoomLevel(float zoomLevel, bool animated = false) = 0;
    virtual float GetZoomLevel() const = 0;

    // Centres the view on the area and takes the highest zoom level (within
    // the bounds) at which the whole area fits inside the view less
    // FIT_MARGIN on each side.
    virtual result ZoomToArea(const RectangleGeographicArea& area, bool animated = false) = 0;

    // Moves the map by offset pixels on the screen, as a finger drags it;
    // returns the move made (less than asked north or south when the edge of
    // the world would come into view).
    virtual Osp::Graphics::Point Pan(const Osp::Graphics::Point& offset, bool animated = false) = 0;

    // The screen point (pixels from the view's top-left corner, possibly
    // outside the view) where the coordinates are shown. False, and the point
    // unchanged, for a latitude the projection cannot show or a point too far
    // away for the screen's number range.
    virtual bool ConvertToScreen(const Coordinates& coordinates, Osp::Graphics::Point& point) const = 0;

    // E_INVALID_ARG for a side below 1 or above Bitmap::MAX_SIDE. keepCenter:
    // the geographic centre stays; otherwise the top-left corner does.
    virtual result SetViewSize(int width, int height, bool keepCenter) = 0;
    virtual Osp::Graphics::Dimension GetViewSize() const = 0;

    // Paints the view into the canvas, the view's top-left corner at the
    // canvas's; isComplete tells whether every piece of imagery was there.
    // Pieces that are missing are asked for from the host.
    virtual result Draw(Osp::Graphics::Canvas& canvas, bool& isComplete) = 0;

    // The view's preferences; the caller deletes them.
    virtual MapServicePreferences* GetPreferencesN() const = 0;
    // Takes a copy; null restores the defaults. Imagery already shown stays.
    virtual result SetPreferences(const MapServicePreferences* pPreferences) = 0;
};

}}}  // namespace Osp::Locations::Services
