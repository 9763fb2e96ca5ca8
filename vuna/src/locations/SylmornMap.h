#pragma once
// The map view of a "Sylmorn" provider: the Web Mercator window of IMaps,
// painted from the connection's imagery.

#include <memory>

#include "locations/MapImagery.h"
#include "locations/WebMercator.h"
#include "vuna/locations/services/IMapServiceListener.h"
#include "vuna/locations/services/IMaps.h"

namespace Osp { namespace Locations { namespace Services {

class SylmornMap : public IMaps, private IImageryClient {
public:
    // The neutral background painted where imagery has not arrived.
    static const Osp::Graphics::Color BACKGROUND;

    SylmornMap(std::shared_ptr<MapImagery> imagery, const Osp::Graphics::Dimension& viewSize,
               IMapServiceListener& listener);
    ~SylmornMap() override;
    SylmornMap(const SylmornMap&) = delete;
    SylmornMap& operator=(const SylmornMap&) = delete;

    Osp::Graphics::Point SetCenter(const Coordinates& center, bool animated) override;
    Coordinates GetCenter() const override;
    result SetZoomLevel(float zoomLevel, bool animated) override;
    float GetZoomLevel() const override { return m_zoom; }
    result ZoomToArea(const RectangleGeographicArea& area, bool animated) override;
    Osp::Graphics::Point Pan(const Osp::Graphics::Point& offset, bool animated) override;
    bool ConvertToScreen(const Coordinates& coordinates, Osp::Graphics::Point& point) const override;
    result SetViewSize(int width, int height, bool keepCenter) override;
    Osp::Graphics::Dimension GetViewSize() const override { return m_viewSize; }
    result Draw(Osp::Graphics::Canvas& canvas, bool& isComplete) override;
    MapServicePreferences* GetPreferencesN() const override;
    result SetPreferences(const MapServicePreferences* pPreferences) override;

private:
    void OnImageryArrived() override;
    void OnImageryFailed(result r, const std::string& errorCode, const std::string& errorMessage) override;

    // The centre shown: the one asked for, moved where needed to keep the world's northern
    // and southern edges out of the view. Zooming out and in again brings the asked one back.
    WorldPoint Shown() const;
    double WorldPixels() const { return WebMercator::WorldPixels(m_zoom); }

    // What converting a point to the screen needs of the view, worked out
    // once for each view (a route's line converts thousands of points).
    struct ScreenProjection {
        WorldPoint center;  // the view it is for
        float zoom = 0.0f;
        Osp::Graphics::Dimension viewSize;
        double pixels = 0.0;  // WorldPixels()
        WorldPoint shown;     // Shown()
    };
    const ScreenProjection& CurrentProjection() const;

    std::shared_ptr<MapImagery> m_imagery;
    IMapServiceListener* m_pListener;  // not owned
    Osp::Graphics::Dimension m_viewSize;
    WorldPoint m_center{0.5, 0.5};  // as asked for, x folded into 0..1
    float m_zoom = 1.0f;
    MapServicePreferences m_preferences;
    ProviderProperties m_properties;  // m_preferences' properties in UTF-8
    mutable ScreenProjection m_projection;  // for the view it names
};

}}}  // namespace Osp::Locations::Services
