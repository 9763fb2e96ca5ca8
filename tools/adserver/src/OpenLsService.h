#pragma once

#include "AdStore.h"
#include "HttpAnswer.h"

#include <string>

namespace adserver {

// The location service at "/openls": OpenLS 1.1 XML posted by the platform's "Sylmorn"
// provider, for any place on Earth, from the generated street network.
//
//   DetermineRouteRequest  the route through the waypoints (StartPoint, ViaPoint..., EndPoint),
//                          shortest unless RoutePreference says Fastest or Pedestrian; lengths
//                          in the request's distanceUnit (M, KM, MI, YD, FT); the route's line
//                          with RouteGeometryRequest, the maneuvers with RouteInstructionsRequest
//                          (their lines with provideGeometry, boxes with provideBoundingBox)
//   PortrayMapRequest      a PNG street map of the BBoxContext area (latitude longitude pairs),
//                          Output width x height, returned inline as Base64 Data
//
// The header's clientName and clientPassword must be an account's. Refusals come as an
// OpenLS error list: 400 for a request it cannot read, 403 for unknown credentials, 200 when
// no route connects the waypoints. Positions are "latitude longitude" in degrees.
class OpenLsService {
public:
    explicit OpenLsService(AdStore& store) : m_store(store) {}

    HttpAnswer Handle(const std::string& body);

private:
    AdStore& m_store;
};

}  // namespace adserver
