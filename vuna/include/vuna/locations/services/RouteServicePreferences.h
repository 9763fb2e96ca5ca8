#pragma once
// Options of a route request: what to optimise, how to travel, what the
// answer is to hold, and the unit of its lengths.

#include "vuna/locations/services/ServicePreferences.h"

namespace Osp { namespace Locations { namespace Services {

enum RouteType {
    ROUTE_TYPE_NONE = 0,  // the host's choice: the shortest way
    ROUTE_TYPE_FASTEST,
    ROUTE_TYPE_SHORTEST,
};

enum TransportMode {
    TRANSPORT_MODE_NONE = 0,  // the host's choice
    TRANSPORT_MODE_CAR,
    TRANSPORT_MODE_PEDESTRIAN,
};

enum DistanceUnit {
    DISTANCE_UNIT_METER = 0,
    DISTANCE_UNIT_KILOMETER,
    DISTANCE_UNIT_MILE,
    DISTANCE_UNIT_YARD,
    DISTANCE_UNIT_FOOT,
};

class RouteServicePreferences : public ServicePreferences {
public:
    RouteServicePreferences() = default;
    ~RouteServicePreferences() override = default;
    RouteServicePreferences(const RouteServicePreferences&) = default;
    RouteServicePreferences& operator=(const RouteServicePreferences&) = default;

    // Each setter gives E_INVALID_ARG for a value outside its enumeration.
    result SetRouteType(RouteType routeType);
    RouteType GetRouteType() const { return m_routeType; }
    result SetTransportMode(TransportMode transportMode);
    TransportMode GetTransportMode() const { return m_transportMode; }
    result SetDistanceUnit(DistanceUnit unit);
    DistanceUnit GetDistanceUnit() const { return m_distanceUnit; }

    // What the answer holds: the maneuvers (segments with their instruction
    // and length), the route's line, each maneuver's own line, each
    // maneuver's bounding box.
    void SetInstructionsUsed(bool used) { m_instructionsUsed = used; }
    bool IsInstructionsUsed() const { return m_instructionsUsed; }
    void SetGeometryUsed(bool used) { m_geometryUsed = used; }
    bool IsGeometryUsed() const { return m_geometryUsed; }
    void SetInstructionGeometryUsed(bool used) { m_instructionGeometryUsed = used; }
    bool IsInstructionGeometryUsed() const { return m_instructionGeometryUsed; }
    void SetInstructionBoundingBoxUsed(bool used) { m_instructionBoundingBoxUsed = used; }
    bool IsInstructionBoundingBoxUsed() const { return m_instructionBoundingBoxUsed; }

private:
    RouteType m_routeType = ROUTE_TYPE_NONE;
    TransportMode m_transportMode = TRANSPORT_MODE_NONE;
    DistanceUnit m_distanceUnit = DISTANCE_UNIT_METER;
    bool m_instructionsUsed = true;
    bool m_geometryUsed = true;
    bool m_instructionGeometryUsed = false;
    bool m_instructionBoundingBoxUsed = false;
};

}}}  // namespace Osp::Locations::Services
