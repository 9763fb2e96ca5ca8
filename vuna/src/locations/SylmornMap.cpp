/*
 * Shows a scrollable, zoomable map built from Web Mercator tiles. The world is a unit square whose
 * x wraps. m_center, m_zoom and the view size are the state, and Shown derives the displayed
 * centre from them by clamping y so nothing beyond the poles is shown. SetCenter, Pan, ZoomToArea
 * and SetViewSize change the state. Draw fills the background, then requests every tile covering
 * the view from the shared MapImagery at the nearest whole zoom and scales it. The map registers
 * with the imagery for its lifetime and forwards the imagery's callbacks to the listener.
 */
#include "locations/SylmornMap.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "vuna/base/String.h"
#include "vuna/base/StringUtil.h"

namespace Osp { namespace Locations { namespace Services {

using Osp::Graphics::Dimension;
using Osp::Graphics::Point;
using Osp::Graphics::Rectangle;

namespace {

// Screen coordinates beyond this are not shown by any canvas and would
// overflow the screen's number range.
const double FARTHEST_PIXEL = 1e9;

result Record(result r)
{
    SetLastResult(r);
    return r;
}

bool IsViewSide(int side)
{
    return side >= 1 && side <= Osp::Graphics::Bitmap::MAX_SIDE;
}

// The way from one world x to another, east positive, the short way round.
double DeltaX(double from, double to)
{
    const double delta = to - from;
    // Maps the difference into [-0.5, 0.5). From 0.9 to 0.1 the delta is -0.8, floor(-0.3) is -1,
    // and the result is 0.2 east.
    return delta - std::floor(delta + 0.5);
}

}  // namespace

const Osp::Graphics::Color SylmornMap::BACKGROUND(0xE5, 0xE3, 0xDF);

SylmornMap::SylmornMap(std::shared_ptr<MapImagery> imagery, const Dimension& viewSize, IMapServiceListener& listener)
    : m_imagery(std::move(imagery)), m_pListener(&listener), m_viewSize(viewSize)
{
    // Paired with Unregister in the destructor. The shared_ptr keeps the imagery alive at least as
    // long as the map. The listener is held by address and is not owned.
    m_imagery->Register(*this);
}

SylmornMap::~SylmornMap()
{
    m_imagery->Unregister(*this);
}

WorldPoint SylmornMap::Shown() const
{
    WorldPoint shown{WebMercator::WrapX(m_center.x), m_center.y};
    // Half the view height in world units. With 1024 world pixels and a 256-pixel view, half is
    // 0.125 and y is clamped to [0.125, 0.875]. A view taller than the world centres at 0.5.
    const double half = m_viewSize.height / 2.0 / WorldPixels();
    shown.y = half >= 0.5 ? 0.5 : std::clamp(shown.y, half, 1.0 - half);
    return shown;
}

Point SylmornMap::SetCenter(const Coordinates& center, bool)
{
    WorldPoint target;
    // A position that cannot be projected gives E_INVALID_ARG and a zero point, and the centre is
    // left unchanged.
    if (!WebMercator::Project(center.GetLatitude(), center.GetLongitude(), target)) {
        Record(E_INVALID_ARG);
        return Point();
    }
    // SetCenter stores the unclamped y and returns how far the shown map moved. From x 0.9 to 0.1
    // at 1024 pixels, DeltaX is 0.2 and the returned x is -205.
    const WorldPoint before = Shown();
    m_center = WorldPoint{WebMercator::WrapX(target.x), target.y};
    const WorldPoint after = Shown();
    const double pixels = WorldPixels();
    Record(E_SUCCESS);
    // The map moves the other way from its centre.
    return Point(static_cast<int>(std::lround(-DeltaX(before.x, after.x) * pixels)),
                 static_cast<int>(std::lround((before.y - after.y) * pixels)));
}

Coordinates SylmornMap::GetCenter() const
{
    double latitude = 0.0;
    double longitude = 0.0;
    WebMercator::Unproject(Shown(), latitude, longitude);
    Coordinates center;
    center.Set(latitude, longitude, 0.0f);
    return center;
}

result SylmornMap::SetZoomLevel(float zoomLevel, bool)
{
    // The negated form also rejects NaN.
    if (!(zoomLevel >= MIN_ZOOM_LEVEL && zoomLevel <= MAX_ZOOM_LEVEL)) {
        return Record(E_OUT_OF_RANGE);
    }
    m_zoom = zoomLevel;
    return Record(E_SUCCESS);
}

result SylmornMap::ZoomToArea(const RectangleGeographicArea& area, bool)
{
    const double limit = WebMercator::MAX_LATITUDE;
    WorldPoint northWest;
    WorldPoint southEast;
    // Latitudes are clamped to the projection's limit so the poles can be projected. Screen y
    // grows southward, so the north-west corner takes the maximum latitude.
    WebMercator::Project(std::clamp(area.GetMaxLatitude(), -limit, limit), area.GetMinLongitude(), northWest);
    WebMercator::Project(std::clamp(area.GetMinLatitude(), -limit, limit), area.GetMaxLongitude(), southEast);
    const double spanX = southEast.x - northWest.x;
    const double spanY = southEast.y - northWest.y;
    // Tiny views keep what room they have.
    const double roomX = std::max(1, m_viewSize.width - 2 * FIT_MARGIN);
    const double roomY = std::max(1, m_viewSize.height - 2 * FIT_MARGIN);
    double zoom = MAX_ZOOM_LEVEL;
    const double tile = WebMercator::TILE_SIZE;
    // A single-point area has no span and keeps MAX_ZOOM_LEVEL.
    if (spanX > 0.0) {
        // Zoom z fits when span * tile * 2^z <= room. With room 256, tile 256 and span 0.25, this
        // gives log2(4) = 2.
        zoom = std::min(zoom, std::log2(roomX / (spanX * tile)));
    }
    if (spanY > 0.0) {
        zoom = std::min(zoom, std::log2(roomY / (spanY * tile)));
    }
    m_zoom =
        static_cast<float>(std::clamp(zoom, static_cast<double>(MIN_ZOOM_LEVEL), static_cast<double>(MAX_ZOOM_LEVEL)));
    // Where the float lands just above the fitting level, the area would not fit.
    if (m_zoom > zoom && std::nextafter(m_zoom, 0.0f) >= MIN_ZOOM_LEVEL) {
        m_zoom = std::nextafter(m_zoom, 0.0f);
    }
    m_center = WorldPoint{(northWest.x + southEast.x) / 2.0, (northWest.y + southEast.y) / 2.0};
    return Record(E_SUCCESS);
}

Point SylmornMap::Pan(const Point& offset, bool)
{
    const double pixels = WorldPixels();
    const WorldPoint before = Shown();
    // A positive x offset moves the centre west, so the content follows the drag.
    m_center = WorldPoint{WebMercator::WrapX(before.x - offset.x / pixels), before.y - offset.y / pixels};
    // Storing the clamped centre means a pan past a pole does not build up hidden overshoot.
    m_center = Shown();
    Record(E_SUCCESS);
    // Returns the movement actually applied: x as requested, y as the clamp allowed. At the north
    // limit, a downward pan returns 0.
    return Point(offset.x, static_cast<int>(std::lround((before.y - m_center.y) * pixels)));
}

const SylmornMap::ScreenProjection& SylmornMap::CurrentProjection() const
{
    // The cache is rebuilt when it has never been filled (pixels zero) or when the centre, zoom or
    // view size has changed.
    ScreenProjection& projection = m_projection;
    if (projection.pixels == 0.0 || projection.center.x != m_center.x || projection.center.y != m_center.y ||
        projection.zoom != m_zoom || projection.viewSize != m_viewSize) {
        projection.center = m_center;
        projection.zoom = m_zoom;
        projection.viewSize = m_viewSize;
        projection.pixels = WorldPixels();
        projection.shown = Shown();
    }
    return projection;
}

bool SylmornMap::ConvertToScreen(const Coordinates& coordinates, Point& point) const
{
    WorldPoint target;
    if (!WebMercator::Project(coordinates.GetLatitude(), coordinates.GetLongitude(), target)) {
        return false;
    }
    const ScreenProjection& projection = CurrentProjection();
    const double pixels = projection.pixels;
    const WorldPoint shown = projection.shown;
    // Measured the short way round from the shown centre, so a point just across the date line
    // appears beside the centre.
    const double x = DeltaX(shown.x, target.x) * pixels + m_viewSize.width / 2.0;
    const double y = (target.y - shown.y) * pixels + m_viewSize.height / 2.0;
    // NaN, or a distance at or beyond FARTHEST_PIXEL, returns false and leaves the point
    // untouched.
    if (!(std::fabs(x) < FARTHEST_PIXEL && std::fabs(y) < FARTHEST_PIXEL)) {
        return false;
    }
    point.SetPosition(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
    return true;
}

result SylmornMap::SetViewSize(int width, int height, bool keepCenter)
{
    if (!IsViewSide(width) || !IsViewSide(height)) {
        return Record(E_INVALID_ARG);
    }
    // When the centre is not kept, it moves by half the size change. Growing the width from 400 to
    // 600 at 1024 world pixels moves x 100/1024 east, and the clamped centre is stored first.
    if (!keepCenter) {
        // The top-left corner stays where it is on the map.
        const double pixels = WorldPixels();
        m_center = Shown();
        m_center.x = WebMercator::WrapX(m_center.x + (width - m_viewSize.width) / 2.0 / pixels);
        m_center.y += (height - m_viewSize.height) / 2.0 / pixels;
    }
    m_viewSize.SetSize(width, height);
    return Record(E_SUCCESS);
}

result SylmornMap::Draw(Osp::Graphics::Canvas& canvas, bool& isComplete)
{
    isComplete = true;
    result r = canvas.FillRectangle(BACKGROUND, Rectangle(0, 0, m_viewSize.width, m_viewSize.height));
    if (IsFailed(r)) {
        return Record(r);
    }
    // Tiles of the nearest whole zoom level, scaled to the view's.
    const int tileZoom = static_cast<int>(
        std::clamp(std::lround(m_zoom), static_cast<long>(MIN_ZOOM_LEVEL), static_cast<long>(MAX_ZOOM_LEVEL)));
    const double scale = std::exp2(m_zoom - tileZoom);
    const double tile = WebMercator::TILE_SIZE;
    const long tiles = 1L << tileZoom;
    // The view's top-left corner in pixels of the tiles' zoom level.
    const WorldPoint shown = Shown();
    // The view size is divided by the scale to turn view pixels into pixels of the tile level.
    const double left = shown.x * tiles * tile - m_viewSize.width / 2.0 / scale;
    const double top = shown.y * tiles * tile - m_viewSize.height / 2.0 / scale;
    // Columns may fall outside [0, tiles) and are wrapped below. Rows are clipped because there
    // are no tiles beyond the poles.
    const long firstColumn = static_cast<long>(std::floor(left / tile));
    const long lastColumn = static_cast<long>(std::floor((left + m_viewSize.width / scale) / tile));
    const long firstRow = std::max(0L, static_cast<long>(std::floor(top / tile)));
    const long lastRow = std::min(tiles - 1, static_cast<long>(std::floor((top + m_viewSize.height / scale) / tile)));

    for (long row = firstRow; row <= lastRow; ++row) {
        const int y0 = static_cast<int>(std::lround((row * tile - top) * scale));
        const int y1 = static_cast<int>(std::lround(((row + 1) * tile - top) * scale));
        for (long column = firstColumn; column <= lastColumn; ++column) {
            const int x0 = static_cast<int>(std::lround((column * tile - left) * scale));
            const int x1 = static_cast<int>(std::lround(((column + 1) * tile - left) * scale));
            // At small scales, rounding can shrink a tile to nothing, so it is skipped.
            if (x1 <= x0 || y1 <= y0) {
                continue;
            }
            TileKey key;
            key.zoom = tileZoom;
            // Wraps column -1 with 8 tiles to ((-1 % 8) + 8) % 8 = 7.
            key.x = static_cast<int>(((column % tiles) + tiles) % tiles);
            key.y = static_cast<int>(row);
            const std::shared_ptr<const Osp::Graphics::Bitmap> picture = m_imagery->GetTile(key, *this, m_properties);
            // A missing tile leaves the background showing and reports the drawing as incomplete.
            if (!picture) {
                isComplete = false;
                continue;
            }
            // Tiles at exactly the native size are drawn unscaled. The first draw failure ends
            // Draw with that result.
            if (x1 - x0 == WebMercator::TILE_SIZE && y1 - y0 == WebMercator::TILE_SIZE) {
                r = canvas.DrawBitmap(Point(x0, y0), *picture);
            } else {
                r = canvas.DrawBitmap(Rectangle(x0, y0, x1 - x0, y1 - y0), *picture);
            }
            if (IsFailed(r)) {
                return Record(r);
            }
        }
    }
    return Record(E_SUCCESS);
}

MapServicePreferences* SylmornMap::GetPreferencesN() const
{
    // The caller receives a copy. A failed allocation gives null and E_OUT_OF_MEMORY.
    MapServicePreferences* pPreferences = new (std::nothrow) MapServicePreferences(m_preferences);
    Record(pPreferences != nullptr ? E_SUCCESS : E_OUT_OF_MEMORY);
    return pPreferences;
}

result SylmornMap::SetPreferences(const MapServicePreferences* pPreferences)
{
    try {
        // Null resets to default preferences. The properties are converted to UTF-8 once here and
        // passed to every GetTile.
        m_preferences = pPreferences != nullptr ? *pPreferences : MapServicePreferences();
        m_properties = OpenLsWriter::PropertiesOf(m_preferences);
    } catch (const std::bad_alloc&) {
        return Record(E_OUT_OF_MEMORY);
    }
    return Record(E_SUCCESS);
}

void SylmornMap::OnImageryArrived()
{
    // The imagery's callbacks are passed on to the listener. Failure codes and messages are
    // converted from UTF-8 to platform strings first.
    m_pListener->OnMapContentUpdated(*this);
}

void SylmornMap::OnImageryFailed(result r, const std::string& errorCode, const std::string& errorMessage)
{
    Osp::Base::String code;
    Osp::Base::String message;
    Osp::Base::Utility::StringUtil::Utf8ToString(errorCode, code);
    Osp::Base::Utility::StringUtil::Utf8ToString(errorMessage, message);
    m_pListener->OnMapRequestErrorOccurred(*this, r, code, message);
}

}}}  // namespace Osp::Locations::Services
