// Maps, routes and the device's position: the "Sylmorn" map and route
// providers, the store map and route map views, the pins over them, the
// route to the store and its answer.

#include <cstddef>
#include <memory>
#include <new>
#include <string>

#include <boost/format.hpp>

#include "QEXRequest.h"
#include "QEXResponse.h"
#include "QEXService.h"
#include "UI/RouteMapForm.h"
#include "UI/StoreMapForm.h"
#include "vuna/base/Integer.h"
#include "vuna/base/Log.h"
#include "vuna/base/StringUtil.h"
#include "vuna/graphics/Canvas.h"
#include "vuna/locations/services/IMapServiceProvider.h"
#include "vuna/locations/services/IMaps.h"
#include "vuna/locations/services/IRouteServiceProvider.h"
#include "vuna/locations/services/ProviderManager.h"
#include "vuna/locations/services/Route.h"
#include "vuna/ui/controls/Form.h"
#include "vuna/ui/controls/Frame.h"

using namespace Osp::Base;
using Osp::Base::Collection::IList;
using namespace Osp::Graphics;
using namespace Osp::Locations;
using namespace Osp::Locations::Services;

namespace Tavro {

namespace {

// The boost::format template that GetSylmornExtraInfo fills, in order, with the check-in request's
// client name, client password and URL; its three %s match the three arguments given there.
const char* const SYLMORN_EXTRA_INFO = "ClientName=%s;ClientPassword=%s;HostUrl=%s/openls";
// Both the map provider in InitializeMap and the route provider in CalculateRoute are connected
// under this one id, with the same extra info text.
const wchar_t* const PROVIDER_ID = L"Sylmorn";
// This key and its value are set on both the map preferences and the route preferences, so both
// providers get the same map configuration.
const wchar_t* const MAP_CONFIGURATION_KEY = L"configuration";
const wchar_t* const MAP_CONFIGURATION = L"global-mobile";
// The route map's zoom before any route arrives; once a route is received, UpdateMap zooms to the
// route's area instead.
const float ROUTE_MAP_START_ZOOM = 12.0f;
// Subtracted from a position's screen point: the pin's tip inside its picture.
const Point hotSpot(24, 24);
// The store pin's offset: its tip sits 2, 2 into its picture, against 24, 24 for the position pin.
const Point iconHotSpot(2, 2);
// Digits after the decimal point in the ad's position texts.
const std::size_t POSITION_DECIMALS = 6;

// A received list and what it still holds.
void DeleteListAndEntries(IList* pRoutes)
{
    // RemoveAll(true) has the list delete its entries as well, so deleting the list afterwards
    // frees everything the callback handed over.
    if (pRoutes != nullptr) {
        pRoutes->RemoveAll(true);
        delete pRoutes;
    }
}

}  // namespace

// Without a check-in request the text is empty, and the providers are connected with empty extra
// info.
String QEXService::GetSylmornExtraInfo() const
{
    const QEXEndUserCheckinRequest* pReq = m_EUCheckinReq.get();
    const std::string text =
        pReq != nullptr
            ? (boost::format(SYLMORN_EXTRA_INFO) % pReq->m_clientName % pReq->m_clientPassword % pReq->m_url).str()
            : std::string();
    String extraInfo;
    Utility::StringUtil::Utf8ToString(text, extraInfo);
    return extraInfo;
}

// A reference to a member, so its address stays valid while the service lives. GetWayPointData
// stores that address, and the entry shows later changes to the chosen member. The member is
// chosen at call time: if m_bUseAppLocation changes later, a stored address still points to the
// old member.
const Coordinates& QEXService::GetUserLocation() const
{
    return m_bUseAppLocation ? m_appLocation : m_currentLocation;
}

// The response's texts are whole millionths of a degree, and StringToFloat places the point.
// Altitude is always 0.
Coordinates QEXService::GetStoreLocation() const
{
    Coordinates store;
    if (m_pEUCheckinRes != nullptr) {
        String latitude;
        String longitude;
        Utility::StringUtil::Utf8ToString(m_pEUCheckinRes->m_latitude, latitude);
        Utility::StringUtil::Utf8ToString(m_pEUCheckinRes->m_longitude, longitude);
        // A position outside the earth's ranges leaves the store at 0, 0.
        store.Set(StringToFloat(latitude), StringToFloat(longitude), 0);
    }
    return store;
}

// Both map modes depend on this check through CanShowMap, so an answer with no position never
// opens a map.
bool QEXService::HasStoreLocation() const
{
    if (m_pEUCheckinRes == nullptr) {
        return false;
    }
    // An answer without the store's position gives 0, 0: the sea off Africa,
    // never a store.
    const Coordinates store = GetStoreLocation();
    return store.GetLatitude() != 0 || store.GetLongitude() != 0;
}

// Showing a map needs three things: the form, the map view built by InitializeMap, and a store
// position. SwitchView checks this before it shows either map.
bool QEXService::CanShowMap(int mode) const
{
    switch (mode) {
    case ROUTE_MODE:
        return m_pRouteMapForm != nullptr && m_pIMapsRoute && HasStoreLocation();
    case LOCATE_MODE:
        return m_pStoreMapForm != nullptr && m_pIMapsLocate && HasStoreLocation();
    default:
        return false;
    }
}

// The ad's own icon is preferred, then the built-in storefront picture. If neither exists the
// result is null, and DrawPin then draws no store pin.
const Bitmap* QEXService::GetStorePin() const
{
    if (m_pEUCheckinRes != nullptr && m_pEUCheckinRes->m_pIconBmp != nullptr) {
        return m_pEUCheckinRes->m_pIconBmp;
    }
    return m_pStoreFrontBmp.get();
}

// Turns a position text in millionths of a degree into degrees. An empty text or a failed parse
// gives 0.
float QEXService::StringToFloat(const String& text)
{
    if (text.IsEmpty()) {
        return 0.0f;
    }
    const std::u16string& chars = text.ToU16String();
    // A leading sign is not a digit, so it is left out of the count and stays in front of the
    // point.
    const bool isSigned = chars[0] == u'-' || chars[0] == u'+';
    std::u16string degrees = chars;
    const std::size_t digits = chars.size() - (isSigned ? 1 : 0);
    // Example: "-12345678" has 8 digits, which is more than 6. The point goes in at 9 - 6 = 3,
    // giving "-12.345678". A text that already holds a point counts the point as a digit, gets a
    // second point and parses to 0.
    if (digits > POSITION_DECIMALS) {
        degrees.insert(chars.size() - POSITION_DECIMALS, u".");
    } else {
        // Too short to hold a whole degree, yet still millionths ("50000" is
        // 0.05 degrees): the point goes before the missing leading zeros.
        const std::size_t signEnd = isSigned ? 1 : 0;
        degrees.insert(signEnd, u"." + std::u16string(POSITION_DECIMALS - digits, u'0'));
    }
    float value = 0.0f;
    if (IsFailed(Float::Parse(String(degrees), value))) {
        return 0.0f;
    }
    return value;
}

// Half-open ranges: x from 0 to rectWidth - 1 and y from 0 to rectHeight - 1. A point exactly on
// the right or bottom edge counts as outside.
bool QEXService::isWithin(const Point& p, int rectWidth, int rectHeight)
{
    return p.x >= 0 && p.x < rectWidth && p.y >= 0 && p.y < rectHeight;
}

// Needs the app form, because both map views take the size of its client area. The provider is
// connected only once and then kept. Both views report to this service. The members change only
// when every step succeeds; on any failure the local unique_ptrs free the new views, and the
// earlier members stay as they were.
bool QEXService::InitializeMap()
{
    if (m_pAppForm == nullptr) {
        return false;
    }
    const String extraInfo = GetSylmornExtraInfo();
    if (!m_pMapServiceProvider) {
        m_pMapServiceProvider.reset(dynamic_cast<IMapServiceProvider*>(
            ProviderManager::ConnectToServiceProviderN(PROVIDER_ID, LOC_SVC_PROVIDER_TYPE_MAP, extraInfo)));
    }
    std::unique_ptr<IMaps> pRouteMap;
    std::unique_ptr<IMaps> pLocateMap;
    std::unique_ptr<MapServicePreferences> pPreferences;
    const char* failure = nullptr;
    if (!m_pMapServiceProvider) {
        failure = "No map service provider.";
    } else {
        const Rectangle area = m_pAppForm->GetClientAreaBounds();
        const Dimension size(area.width, area.height);
        pRouteMap.reset(m_pMapServiceProvider->CreateMapN(size, *this));
        pLocateMap.reset(m_pMapServiceProvider->CreateMapN(size, *this));
        // Preferences are read from the route view only, and the same object is then applied to
        // both views.
        pPreferences.reset(pRouteMap ? pRouteMap->GetPreferencesN() : nullptr);
        if (!pRouteMap || !pLocateMap) {
            failure = "Creating the map views failed.";
        } else if (!pPreferences) {
            failure = "Getting MapServicePreferences failed.";
        } else if (IsFailed(pPreferences->SetPropertyValue(MAP_CONFIGURATION_KEY, MAP_CONFIGURATION))) {
            failure = "Setting map configuration failed.";
        } else if (IsFailed(pRouteMap->SetPreferences(pPreferences.get()))) {
            failure = "Setting MapServicePreferences for QEXService failed.";
        } else if (IsFailed(pRouteMap->SetZoomLevel(ROUTE_MAP_START_ZOOM))) {
            failure = "Setting zoom level for QEXService failed.";
        } else {
            // Only the route view gets a zoom and a centre here. ShowStoreFrontLocation sets both
            // for the locate view each time it runs.
            pRouteMap->SetCenter(GetUserLocation());
            if (IsFailed(pLocateMap->SetPreferences(pPreferences.get()))) {
                failure = "Setting MapServicePreferences for QEXService failed.";
            }
        }
    }
    if (failure != nullptr) {
        AppLogException("%s", failure);
        AppLog("Initializing Map failed.");
        return false;
    }
    // The views are released into the members only now. Any failure above leaves the members
    // untouched.
    m_pIMapsRoute.reset(pRouteMap.release());
    m_pIMapsLocate.reset(pLocateMap.release());
    return true;
}

// In route mode, the zoom chosen for the area is truncated to an int and capped. Example:
// ZoomToArea leaves 13.7, which becomes 13; if that is above MAX_ZOOM_LEVEL, the cap is set on the
// map. The form's m_ZoomValue is kept equal to the map's zoom.
void QEXService::UpdateMap(int mode, const RectangleGeographicArea& boundingBox)
{
    switch (mode) {
    case ROUTE_MODE: {
        if (!m_pIMapsRoute) {
            return;
        }
        m_pIMapsRoute->ZoomToArea(boundingBox);
        int zoom = static_cast<int>(m_pIMapsRoute->GetZoomLevel());
        if (zoom > MAX_ZOOM_LEVEL) {
            m_pIMapsRoute->SetZoomLevel(static_cast<float>(MAX_ZOOM_LEVEL));
            zoom = MAX_ZOOM_LEVEL;
        }
        if (m_pRouteMapForm != nullptr) {
            m_pRouteMapForm->m_ZoomValue = zoom;
        }
        break;
    }
    case LOCATE_MODE:
        if (m_pIMapsLocate) {
            m_pIMapsLocate->ZoomToArea(boundingBox);
        }
        break;
    default:
        AppLog("Undefined mode");
        break;
    }
}

void QEXService::DrawMap(int mode, Canvas* pCanvas)
{
    // Any mode other than route or locate gives no map; it is logged and nothing is drawn.
    IMaps* pMap = mode == ROUTE_MODE ? m_pIMapsRoute.get() : mode == LOCATE_MODE ? m_pIMapsLocate.get() : nullptr;
    if (mode != ROUTE_MODE && mode != LOCATE_MODE) {
        AppLog("Undefined mode");
        return;
    }
    if (pMap == nullptr || pCanvas == nullptr) {
        return;
    }
    bool isComplete = false;  // what is missing arrives later (OnMapContentUpdated)
    pMap->Draw(*pCanvas, isComplete);
}

// Places a pin so that its hot spot lies on the position. A position the map cannot convert is
// skipped. A pin is drawn when any part of it overlaps the area. Example: with a 48-pixel-wide
// pin, x = -40 passes because -40 > -48, and the right 8 pixels show.
void QEXService::DrawPin(Canvas& canvas, const IMaps& map, const Coordinates& position, const Bitmap* pPin,
                         const Point& hotSpotOfPin, const Rectangle& area)
{
    if (pPin == nullptr) {
        return;
    }
    Point point;
    if (!map.ConvertToScreen(position, point)) {
        return;
    }
    point -= hotSpotOfPin;
    const bool partlyInside =
        point.x > -pPin->GetWidth() && point.x < area.width && point.y > -pPin->GetHeight() && point.y < area.height;
    if (partlyInside) {
        canvas.DrawBitmap(point, *pPin);
    }
}

// The route map pins the route's own start and destination points, which do not follow later
// position updates. The store map pins the live user position and the store.
void QEXService::ShowPinPoint(int mode, Canvas* pCanvas)
{
    switch (mode) {
    case ROUTE_MODE:
        if (pCanvas != nullptr && m_pRoute && m_pIMapsRoute && m_pRouteMapForm != nullptr) {
            const Rectangle& area = m_pRouteMapForm->m_clientArea;
            DrawPin(*pCanvas, *m_pIMapsRoute, m_pRoute->GetStartingPoint(), m_pCurrentLocationBmp.get(), hotSpot, area);
            DrawPin(*pCanvas, *m_pIMapsRoute, m_pRoute->GetDestinationPoint(), GetStorePin(), iconHotSpot, area);
        }
        break;
    case LOCATE_MODE:
        if (pCanvas != nullptr && m_pIMapsLocate && m_pStoreMapForm != nullptr) {
            const Rectangle& area = m_pStoreMapForm->m_clientArea;
            DrawPin(*pCanvas, *m_pIMapsLocate, GetUserLocation(), m_pCurrentLocationBmp.get(), hotSpot, area);
            DrawPin(*pCanvas, *m_pIMapsLocate, GetStoreLocation(), GetStorePin(), iconHotSpot, area);
        }
        break;
    default:
        AppLog("Undefined mode");
        break;
    }
}

// Returns the zoom it ends at. When a precondition fails it returns MAX_ZOOM_LEVEL and changes
// nothing. The canvas is not used.
int QEXService::ShowStoreFrontLocation(int mode, Canvas*)
{
    int zoom = MAX_ZOOM_LEVEL;
    if (mode != LOCATE_MODE || (!m_pCurrentLocationBmp && !m_pStoreFrontBmp) || !m_pIMapsLocate ||
        m_pStoreMapForm == nullptr) {
        return zoom;
    }
    IMaps& map = *m_pIMapsLocate;
    const Rectangle& area = m_pStoreMapForm->m_clientArea;
    map.SetZoomLevel(static_cast<float>(zoom));
    const Coordinates store = GetStoreLocation();
    map.SetCenter(store);
    // Zooms out step by step until the position shows; a position that
    // cannot be placed on the screen counts as not showing.
    const auto zoomOutUntilShown = [&](const Coordinates& position) {
        Point point(-1, -1);
        bool shown = map.ConvertToScreen(position, point) && isWithin(point, area.width, area.height);
        while (!shown && zoom > MIN_ZOOM_LEVEL) {
            --zoom;
            map.SetZoomLevel(static_cast<float>(zoom));
            shown = map.ConvertToScreen(position, point) && isWithin(point, area.width, area.height);
        }
    };
    // The user's turn starts from the zoom the store reached and only zooms out further. So when
    // it ends above MIN_ZOOM_LEVEL, both pins lie inside the area.
    zoomOutUntilShown(store);
    zoomOutUntilShown(GetUserLocation());
    return zoom;
}

// The list's order, user then store, becomes the route's start and destination. The store entry is
// a copy owned by m_pStoreWaypoint. The old copy is dropped from the list before reset frees it,
// so the list never holds a freed pointer. If allocation fails, only the user entry remains, and
// ShowRouteMap then asks for no route.
void QEXService::GetWayPointData()
{
    if (!m_pWaypoints) {
        return;
    }
    // The entries are the service's own: the list never deletes them.
    m_pWaypoints->RemoveAll(false);
    m_pWaypoints->Add(const_cast<Coordinates*>(&GetUserLocation()));
    m_pStoreWaypoint.reset(new (std::nothrow) Coordinates(GetStoreLocation()));
    if (m_pStoreWaypoint) {
        m_pWaypoints->Add(m_pStoreWaypoint.get());
    }
}

// Cancels any pending request, then connects the route provider if it is not yet connected. The id
// written to m_routeReqId is the one OnRouteReceivedN accepts. A null waypoint list gives
// E_INVALID_ARG only after the preferences are built; the unique_ptr frees them on every return.
result QEXService::CalculateRoute(IList* pWaypoints, const String& countrycode)
{
    // Only the newest request's answer is awaited.
    ForgetRouteRequest();
    const String extraInfo = GetSylmornExtraInfo();
    if (!m_pRouteServiceProvider) {
        m_pRouteServiceProvider.reset(dynamic_cast<IRouteServiceProvider*>(
            ProviderManager::ConnectToServiceProviderN(PROVIDER_ID, LOC_SVC_PROVIDER_TYPE_ROUTE, extraInfo)));
        // The connection's result is read at once, before another call can replace the last
        // result.
        const result r = GetLastResult();
        if (IsFailed(r) || !m_pRouteServiceProvider) {
            const result failure = IsFailed(r) ? r : E_FAILURE;
            AppLogException("[%s] Getting RouteServiceProvider for %s failed. Propagated.", GetErrorMessage(failure),
                            "Sylmorn");
            return failure;
        }
    }
    std::unique_ptr<RouteServicePreferences> pPreferences(m_pRouteServiceProvider->GetServicePreferencesN(true));
    if (!pPreferences) {
        const result r = IsFailed(GetLastResult()) ? GetLastResult() : E_FAILURE;
        AppLogException("[%s] Getting RouteServicePreference failed. Propagated.", GetErrorMessage(r));
        return r;
    }
    pPreferences->SetRouteType(ROUTE_TYPE_NONE);
    pPreferences->SetTransportMode(TRANSPORT_MODE_NONE);
    pPreferences->SetInstructionsUsed(true);
    pPreferences->SetGeometryUsed(true);
    pPreferences->SetInstructionGeometryUsed(true);
    pPreferences->SetInstructionBoundingBoxUsed(false);
    pPreferences->SetPropertyValue(L"sylmorn_route_query_type", L"RMAN");
    pPreferences->SetPropertyValue(L"sylmorn_route_instruction_maneuver_point", L"TRUE");
    pPreferences->SetPropertyValue(L"sylmorn_route_num_alternate_routes", L"0");
    // Route geometry uses the same zoom cap that UpdateMap applies to the route view.
    pPreferences->SetPropertyValue(L"sylmorn_route_geometry_zoom_level", Integer::ToString(MAX_ZOOM_LEVEL));
    pPreferences->SetPropertyValue(L"sylmorn_route_waypoint_country_code", countrycode);
    pPreferences->SetPropertyValue(MAP_CONFIGURATION_KEY, MAP_CONFIGURATION);

    const result r = pWaypoints != nullptr
                         ? m_pRouteServiceProvider->GetRoute(*pWaypoints, pPreferences.get(), *this, m_routeReqId)
                         : E_INVALID_ARG;
    if (IsFailed(r)) {
        AppLogException("[%s] Getting Route failed. Propagated.", GetErrorMessage(r));
        return r;
    }
    return E_SUCCESS;
}

// Answers to cancelled or older requests, or arriving after the route form is gone, are freed
// unread and leave the current route as it was.
void QEXService::OnRouteReceivedN(RequestId requestId, const IRouteServiceProvider&, IList* pRoutes, result r,
                                  const String&, const String&)
{
    if (m_routeReqId == 0 || requestId != m_routeReqId || m_pRouteMapForm == nullptr) {
        DeleteListAndEntries(pRoutes);  // ours to delete, even unread
        return;
    }
    m_routeReqId = 0;  // answered

    // The route, when the answer holds one that can be shown.
    Route* pRoute = nullptr;
    if (!IsFailed(r) && pRoutes != nullptr && pRoutes->GetCount() > 0) {
        // Only the first route is used; the request asked for no alternates.
        pRoute = dynamic_cast<Route*>(pRoutes->GetAt(0));
        if (pRoute == nullptr) {
            AppLogException("Retrieved route at index(0) is null.");
        } else if (pRoute->GetGeographicArea() == nullptr) {
            AppLogException("Route bounding box is null.");
            pRoute = nullptr;
        } else {
            // Taken out without being deleted, so the DeleteListAndEntries call below frees only
            // the rest.
            pRoutes->RemoveAt(0, false);  // the route is the service's now
        }
    }
    DeleteListAndEntries(pRoutes);

    // Every answer ends the form's wait: with the route, or with the failure
    // notice when there is nothing to show (a success without a usable
    // route included).
    m_pRouteMapForm->HandleCalculatedRoute(pRoute != nullptr);
    if (pRoute == nullptr) {
        AppLog("Route Calculation Failed.");
        return;
    }
    AppLog("Route Calculation Succeeded.");
    // ClearCurrentRouteData cancels nothing here, because m_routeReqId was already set to 0 above.
    ClearCurrentRouteData();
    m_pRoute.reset(pRoute);
    // The area is known to be non-null, because routes without one were dropped above.
    UpdateMap(ROUTE_MODE, *m_pRoute->GetGeographicArea());
    RedrawFrame();
}

void QEXService::ClearCurrentRouteData()
{
    m_pRoute.reset();
    ForgetRouteRequest();
}

// An id of 0 means no request is pending; the provider is asked to cancel only a real id.
void QEXService::ForgetRouteRequest()
{
    if (m_routeReqId != 0 && m_pRouteServiceProvider) {
        m_pRouteServiceProvider->CancelRequest(m_routeReqId);
    }
    m_routeReqId = 0;
}

// Only the form that shows this map redraws. Updates for a map whose form is not current are
// ignored, and that map is drawn afresh when its form is shown.
void QEXService::OnMapContentUpdated(const IMaps& map)
{
    const Osp::Ui::Controls::Form* pCurrent = m_pAppFrame != nullptr ? m_pAppFrame->GetCurrentForm() : nullptr;
    if (&map == m_pIMapsRoute.get() && m_pRouteMapForm != nullptr && pCurrent == m_pRouteMapForm) {
        m_pRouteMapForm->RequestRedraw(true);
    } else if (&map == m_pIMapsLocate.get() && m_pStoreMapForm != nullptr && pCurrent == m_pStoreMapForm) {
        m_pStoreMapForm->RequestRedraw(true);
    }
}

void QEXService::OnMapRequestAborted(const IMaps&) {}

void QEXService::OnMapRequestErrorOccurred(const IMaps&, result, const String&, const String&) {}

void QEXService::OnGeocodingRequestResultReceivedN(RequestId, const IGeocodingServiceProvider&, IList* pLandmarks,
                                                   result, const String&, const String&)
{
    DeleteListAndEntries(pLandmarks);  // the landmarks are ours to delete
}

// Reverse geocoding answers are not used, but their landmarks are still freed.
void QEXService::OnReverseGeocodingRequestResultReceivedN(RequestId, const IGeocodingServiceProvider&,
                                                          IList* pLandmarks, result, const String&, const String&)
{
    DeleteListAndEntries(pLandmarks);
}

// Only successful GPS readings count. The position becomes what GetUserLocation returns unless
// m_bUseAppLocation is set. A value that fails to read stays 0, and nothing is redrawn here.
void QEXService::OnDataReceived(Osp::Uix::SensorType sensorType, Osp::Uix::SensorData& sensorData, result r)
{
    AppLog("OnDataReceived: Get GPS Sensor Data");
    if (sensorType != Osp::Uix::SENSOR_TYPE_GPS || IsFailed(r)) {
        return;
    }
    float latitude = 0.0f;
    float longitude = 0.0f;
    float altitude = 0.0f;
    sensorData.GetValue(Osp::Uix::GPS_DATA_KEY_LATITUDE, latitude);
    sensorData.GetValue(Osp::Uix::GPS_DATA_KEY_LONGITUDE, longitude);
    sensorData.GetValue(Osp::Uix::GPS_DATA_KEY_ALTITUDE, altitude);
    m_currentLocation.Set(latitude, longitude, altitude);
}

}  // namespace Tavro
