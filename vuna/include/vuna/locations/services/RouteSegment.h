#pragma once
// One maneuver of a route: its instruction (by format, "text/plain"), the
// length of the stretch it leads along (in the route's length unit), and,
// when asked for, that stretch's line and bounding box.

#include <map>
#include <memory>

#include "vuna/base/ArrayList.h"
#include "vuna/base/Object.h"
#include "vuna/base/String.h"
#include "vuna/locations/Coordinates.h"
#include "vuna/locations/RectangleGeographicArea.h"

namespace Osp { namespace Locations { namespace Services {

class RouteSegment : public Osp::Base::Object {
public:
    RouteSegment();
    ~RouteSegment() override;
    RouteSegment(const RouteSegment&) = delete;
    RouteSegment& operator=(const RouteSegment&) = delete;

    // The instruction in the given format, or null when there is none; it
    // belongs to the segment.
    const Osp::Base::String* GetInstructionItem(const Osp::Base::String& format) const;
    double GetLength() const { return m_length; }
    // Seconds of travel the host expects.
    long GetDuration() const { return m_duration; }
    // The stretch's line (Coordinates), empty unless asked for; never null.
    const Osp::Base::Collection::IList* GetGeometry() const { return &m_geometry; }
    // Null unless asked for.
    const RectangleGeographicArea* GetBoundingBox() const { return m_pBoundingBox.get(); }

    // Filled by the provider (and by tests that build a route).
    void SetInstructionItem(const Osp::Base::String& format, const Osp::Base::String& text);
    void SetLength(double length) { m_length = length; }
    void SetDuration(long seconds) { m_duration = seconds; }
    result AddGeometryPoint(const Coordinates& point);
    void SetBoundingBox(const RectangleGeographicArea& area);

private:
    std::map<Osp::Base::String, Osp::Base::String> m_instructions;
    double m_length = 0.0;
    long m_duration = 0;
    Osp::Base::Collection::ArrayList m_geometry;  // owns its Coordinates
    std::unique_ptr<RectangleGeographicArea> m_pBoundingBox;
};

}}}  // namespace Osp::Locations::Services
