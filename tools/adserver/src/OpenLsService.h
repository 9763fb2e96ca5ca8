#pragma once

#include "AdStore.h"
#include "HttpAnswer.h"

#include <functional>
#include <optional>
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
// no route connects the waypoints, 503 when too many routes wait already. Positions are
// "latitude longitude" in degrees. A route has at most 16 waypoints and legs of at most
// 3,000 km together; the echoed requestID must be printable UTF-8 of at most 256 bytes.
class OpenLsService {
public:
    explicit OpenLsService(AdStore& store) : m_store(store) {}

    // A request read and checked (credentials included) on the caller's thread: either its
    // answer, or the slow part (planning a route) that touches nothing of the service and
    // may run on another thread.
    struct Prepared {
        std::optional<HttpAnswer> answer;
        std::function<HttpAnswer()> slow;
    };
    Prepared Prepare(const std::string& body);
    // Prepare and the slow part at once.
    HttpAnswer Handle(const std::string& body);
    // The answer for a route request turned away because too many are waiting.
    static HttpAnswer Busy();

private:
    AdStore& m_store;
};

}  // namespace adserver
