#pragma once
// A route a route provider answered with: the area it covers, where it
// starts and ends (on the street network, which may be a little off the
// waypoints asked for), its line, its maneuvers and the unit of its lengths.

#include <memory>

#include "vuna/base/ArrayList.h"
#include "vuna/base/Object.h"
#include "vuna/base/String.h"
#include "vuna/locations/Coordinates.h"
#include "vuna/locations/RectangleGeographicArea.h"
#include "vuna/locations/services/RouteSegment.h"

namespace Osp { namespace Locations { namespace Services {

class Route : public Osp::Base::Object {
public:
    Route();
    ~Route() override;
    Route(const Route&) = delete;
    Route& operator=(const Route&) = delete;

    // Null when the answer gave no area.
    const RectangleGeographicArea* GetGeographicArea() const { return m_pArea.get(); }
    const Coordinates& GetStartingPoint() const { return m_start; }
    const Coordinates& GetDestinationPoint() const { return m_destination; }
    // The route's line (Coordinates, in route order), empty unless asked
    // for; never null.
    const Osp::Base::Collection::IList* GetGeometry() const { return &m_geometry; }
    // The maneuvers (RouteSegment, in route order); null unless asked for.
    const Osp::Base::Collection::IList* GetSegments() const { return m_pSegments.get(); }
    // The unit of every length of the route: "m", "km", "mi", "yd" or "ft".
    Osp::Base::String GetLengthUnit() const { return m_lengthUnit; }
    double GetLength() const { return m_length; }
    long GetDuration() const { return m_duration; }  // seconds

    // Filled by the provider (and by tests that build a route).
    void SetGeographicArea(const RectangleGeographicArea& area);
    void SetStartingPoint(const Coordinates& start) { m_start = start; }
    void SetDestinationPoint(const Coordinates& destination) { m_destination = destination; }
    result AddGeometryPoint(const Coordinates& point);
    // Takes the segment (also on failure).
    result AddSegment(RouteSegment* pSegment);
    void SetLengthUnit(const Osp::Base::String& unit) { m_lengthUnit = unit; }
    void SetLength(double length) { m_length = length; }
    void SetDuration(long seconds) { m_duration = seconds; }

private:
    std::unique_ptr<RectangleGeographicArea> m_pArea;
    Coordinates m_start;
    Coordinates m_destination;
    Osp::Base::Collection::ArrayList m_geometry;                    // owns its Coordinates
    std::unique_ptr<Osp::Base::Collection::ArrayList> m_pSegments;  // owns its RouteSegments
    Osp::Base::String m_lengthUnit;
    double m_length = 0.0;
    long m_duration = 0;
};

}}}  // namespace Osp::Locations::Services
