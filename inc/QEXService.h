#pragma once
// The one object through which a host app uses the library.
//
// The host calls getInstance once its application frame exists, then
// Constructor with its frame, the form that carries the first banner, the
// user's position and its ad-server account; later AddFormForAdBanner,
// SwitchForm, SendEndUserCheckinRequest and the persistence operations; and
// releaseInstance when it ends. Everything, host calls and platform
// callbacks alike, arrives on the app's one event thread.
//
// Teardown takes back every listener registration the service made on the
// host's forms and their banner controls, so nothing the platform delivers
// afterwards reaches the released object. The banner controls stay on their
// forms (they are the forms'); they just no longer do anything. The
// library's own screens leave the frame with the service: the host's banner
// form comes back in front when one of them was showing.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <boost/scoped_ptr.hpp>

#include "IAdLocationListener.h"
#include "QEXConstants.h"
#include "vuna/base/ArrayList.h"
#include "vuna/base/DateTime.h"
#include "vuna/base/String.h"
#include "vuna/base/Timer.h"
#include "vuna/graphics/Bitmap.h"
#include "vuna/graphics/Geometry.h"
#include "vuna/locations/Coordinates.h"
#include "vuna/locations/RectangleGeographicArea.h"
#include "vuna/locations/services/IGeocodingServiceListener.h"
#include "vuna/locations/services/IMapServiceListener.h"
#include "vuna/locations/services/IRouteServiceListener.h"
#include "vuna/media/IImageDecodeUrlEventListener.h"
#include "vuna/ui/IActionEventListener.h"
#include "vuna/ui/IOrientationEventListener.h"
#include "vuna/ui/ITouchEventListener.h"
#include "vuna/uix/ISensorEventListener.h"

namespace Osp { namespace Graphics {
class Canvas;
}}  // namespace Osp::Graphics

namespace Osp { namespace Media {
class Image;
}}  // namespace Osp::Media

namespace Osp { namespace Ui { namespace Controls {
class Button;
class Form;
class Frame;
class Label;
}}}  // namespace Osp::Ui::Controls

namespace Osp { namespace Locations { namespace Services {
class IMaps;
class IMapServiceProvider;
class IRouteServiceProvider;
class Route;
}}}  // namespace Osp::Locations::Services

namespace Tavro {

class QEXActionHandler;
class QEXRequestHandler;
class QEXEndUserActionRequest;
class QEXEndUserCheckinRequest;
class QEXEndUserCheckinResponse;
class BrowserForm;
class LibraryForm;
class PromoPageForm;
class RouteMapForm;
class StoreMapForm;
class TurnListForm;
class VoucherForm;

class QEXService : public virtual Osp::Base::Runtime::ITimerEventListener,
                   public virtual Osp::Media::IImageDecodeUrlEventListener,
                   public virtual Osp::Ui::IOrientationEventListener,
                   public virtual Osp::Ui::ITouchEventListener,
                   public virtual Osp::Ui::IActionEventListener,
                   public virtual Osp::Locations::Services::IMapServiceListener,
                   public virtual Osp::Locations::Services::IRouteServiceListener,
                   public virtual Osp::Locations::Services::IGeocodingServiceListener,
                   public virtual Osp::Uix::ISensorEventListener {
public:
    enum {
        LANDINGPAGE_MODE = 0,
        WEBVIEWER_MODE = 1,
        COUPON_MODE = 2,
        ROUTE_MODE = 3,
        LOCATE_MODE = 4,
        MANEUVER_MODE = 5,
        APPLICATION_MODE = 6,
    };

    // constexpr, so that a host may bind them to references without a
    // definition elsewhere.
    static constexpr int AD_BANNER_BROWSER_BUTTON = 100;
    static constexpr int MAX_ZOOM_LEVEL = 16;
    static constexpr int MIN_ZOOM_LEVEL = 4;

    // ---- Singleton, setup and teardown: QEXService.cpp ----------------------

    // The singleton, created on the first call. The default constructor reads
    // the running app's frame to choose the screen profile.
    static QEXService* getInstance();
    // Deletes the singleton; false when there is none. The host may call it
    // from inside any call the library makes to it.
    static bool releaseInstance();

    // Taken once per instance: a call that got past the argument checks
    // makes every later call return E_INVALID_STATE and change nothing.
    result Constructor(IAdLocationListener* pAdLocListener, Osp::Ui::Controls::Frame* pFrame,
                       Osp::Ui::Controls::Form* pForm, double latitude, double longitude, Osp::Base::String appID,
                       Osp::Base::String clientName, Osp::Base::String clientPassword, Osp::Base::String url,
                       Osp::Base::String countryCode, Osp::Base::String keyword, Osp::Graphics::Point portraitLoc,
                       Osp::Graphics::Point landscapeLoc);

    Osp::Ui::Controls::Frame* GetAppFrame() const { return m_pAppFrame; }
    Osp::Ui::Controls::Form* GetAppForm() const { return m_pAppForm; }
    QEXEndUserCheckinResponse* GetEUCheckinResponse() const { return m_pEUCheckinRes.get(); }
    QEXEndUserCheckinRequest* GetEUCheckinRequest() const { return m_EUCheckinReq.get(); }
    PromoPageForm* GetPromoPageForm() const { return m_pPromoPageForm; }
    // The map views and the calculated route; the service owns them. Null
    // while the service has no map services (see InitializeMap).
    Osp::Locations::Services::IMaps* GetIMapsLocate() const { return m_pIMapsLocate.get(); }
    Osp::Locations::Services::IMaps* GetIMapsRoute() const { return m_pIMapsRoute.get(); }
    Osp::Locations::Services::Route* GetCalculatedRoute() const { return m_pRoute.get(); }

    // Tells, after a call out (to the host, to another application, into a
    // form's drawing), whether this instance still exists: the host may
    // release the service inside such a call.
    class AliveCheck {
    public:
        explicit AliveCheck(const QEXService& service) : m_serial(service.m_serial) {}
        bool IsAlive() const { return m_pCurrQEXService != nullptr && m_pCurrQEXService->m_serial == m_serial; }

    private:
        std::uint64_t m_serial;
    };

    // ---- Banner on host forms: QEXServiceBanner.cpp -------------------------

    bool AddFormForAdBanner(Osp::Ui::Controls::Form* pForm);
    bool SwitchForm(Osp::Ui::Controls::Form* pForm);

    void OnImageDecodeUrlReceived(Osp::Media::RequestId reqId, Osp::Graphics::Bitmap* pBitmap, result r,
                                  const Osp::Base::String errorCode, const Osp::Base::String errorMessage) override;
    void OnOrientationChanged(const Osp::Ui::Control& source, Osp::Ui::OrientationStatus orientationStatus) override;
    void OnTouchPressed(const Osp::Ui::Control& source, const Osp::Graphics::Point& currentPosition,
                        const Osp::Ui::TouchEventInfo& touchInfo) override;
    void OnTouchLongPressed(const Osp::Ui::Control&, const Osp::Graphics::Point&,
                            const Osp::Ui::TouchEventInfo&) override
    {}
    void OnTouchReleased(const Osp::Ui::Control&, const Osp::Graphics::Point&, const Osp::Ui::TouchEventInfo&) override
    {}
    void OnTouchMoved(const Osp::Ui::Control&, const Osp::Graphics::Point&, const Osp::Ui::TouchEventInfo&) override {}
    void OnTouchDoublePressed(const Osp::Ui::Control&, const Osp::Graphics::Point&,
                              const Osp::Ui::TouchEventInfo&) override
    {}
    void OnTouchFocusIn(const Osp::Ui::Control&, const Osp::Graphics::Point&, const Osp::Ui::TouchEventInfo&) override
    {}
    void OnTouchFocusOut(const Osp::Ui::Control&, const Osp::Graphics::Point&, const Osp::Ui::TouchEventInfo&) override
    {}
    void OnActionPerformed(const Osp::Ui::Control& source, int actionId) override;

    // ---- Ad cycle, check-ins and reports: QEXServiceAdCycle.cpp -------------

    // While the configuration request is out, a check-in (the host's, a
    // timed one) sends nothing: it only sets the position and keyword that
    // the first check-in after the configuration's answer carries.
    void SendEndUserCheckinRequest(double latitude, double longitude, Osp::Base::String keyword);
    bool SetPersistenceMode(double latitude, double longitude, Osp::Base::String keyword);
    void SetPersistenceModeTimer(int valueInMilliSeconds);
    bool StopPersistenceMode();

    // The request handler after each answer it has stored; the answer to the
    // configuration request sends the first check-in.
    void HandleEnduserCheckinResponse();
    // The request handler after each request that failed; a failed
    // configuration request lets check-ins go out again.
    void HandleEnduserCheckinFailure();
    void RestartTimer();
    void SendEndUserActionResponse(const std::string& latitude, const std::string& longitude, EUserActionType action,
                                   const std::string& campaignId, const std::string& storeFrontId, double ReqLatitude,
                                   double ReqLongitude);
    void SendEndUserImpressionResponse(const std::string& latitude, const std::string& longitude,
                                       const std::string& campaignId, double ReqLatitude, double ReqLongitude);

    void OnTimerExpired(Osp::Base::Runtime::Timer& timer) override;

    // ---- The library's screens: QEXServiceForms.cpp --------------------------

    // Takes the library's screens off the frame, in the order they were put
    // there; false at the first the frame refuses (the later ones stay).
    bool RemoveUIForm();

    // ---- Views and device actions: QEXServiceViews.cpp ----------------------

    // Shows the screen of a view mode (the *_MODE values above); a mode whose
    // screen does not exist changes nothing, an unknown one is logged.
    // WEBVIEWER_MODE hands the current ad's address to the device's browser.
    // The map screens show only for an ad whose store has a position (see
    // CanShowMap). A route that cannot be asked for shows the route screen
    // with its failure notice.
    void SwitchView(int mode);
    // What SwitchView(WEBVIEWER_MODE) does; true when the browser took a
    // non-empty address.
    bool OpenAdAddressInBrowser();
    // Hands the store's number to the device's phone: its digits with a
    // leading "+" kept, up to an extension ("x", "ext", ";" or ","). True when
    // the phone took a number; a text without digits places no call.
    bool MakeVoiceCall();

    // ---- Maps, routes and the device's position: QEXServiceMap.cpp ----------

    // Paints the map view of mode (ROUTE_MODE or LOCATE_MODE) into the canvas.
    void DrawMap(int mode, Osp::Graphics::Canvas* pCanvas);
    // Draws the user's pin and the store's pin over the map of mode, each
    // where its position shows and only when some of it is inside the map
    // form's client area. The route map's pins stand at the route's ends and
    // need a calculated route.
    void ShowPinPoint(int mode, Osp::Graphics::Canvas* pCanvas);
    // Fits the store map so that the store and the user both show: from zoom
    // level 16 down, never below 4; returns the level it settled on (16 and
    // no change for another mode or without pin pictures).
    int ShowStoreFrontLocation(int mode, Osp::Graphics::Canvas* pCanvas);
    // Drops the calculated route, and the route request still out, if any:
    // its answer belongs to the ad it was asked for.
    void ClearCurrentRouteData();
    // The current ad's store has a position (an ad without one says 0, 0).
    bool HasStoreLocation() const;
    // SwitchView(mode) would show the map screen of ROUTE_MODE or LOCATE_MODE
    // now: the screen and its map view exist and the store has a position.
    bool CanShowMap(int mode) const;

    void OnMapRequestAborted(const Osp::Locations::Services::IMaps& map) override;
    void OnMapRequestErrorOccurred(const Osp::Locations::Services::IMaps& map, result r,
                                   const Osp::Base::String& errorCode, const Osp::Base::String& errorMsg) override;
    // Redraws the map form showing that view, when it is on screen.
    void OnMapContentUpdated(const Osp::Locations::Services::IMaps& map) override;
    // The answer to the outstanding route request (others are dropped): the
    // route map form hears of it, and a route found becomes the calculated
    // route with the route map fitted to it.
    void OnRouteReceivedN(Osp::Locations::Services::RequestId requestId,
                          const Osp::Locations::Services::IRouteServiceProvider& provider,
                          Osp::Base::Collection::IList* pRoutes, result r, const Osp::Base::String& errorCode,
                          const Osp::Base::String& errorMsg) override;
    void OnGeocodingRequestResultReceivedN(Osp::Locations::Services::RequestId requestId,
                                           const Osp::Locations::Services::IGeocodingServiceProvider& provider,
                                           Osp::Base::Collection::IList* pLandmarks, result r,
                                           const Osp::Base::String& errorCode,
                                           const Osp::Base::String& errorMsg) override;
    void OnReverseGeocodingRequestResultReceivedN(Osp::Locations::Services::RequestId requestId,
                                                  const Osp::Locations::Services::IGeocodingServiceProvider& provider,
                                                  Osp::Base::Collection::IList* pLandmarks, result r,
                                                  const Osp::Base::String& errorCode,
                                                  const Osp::Base::String& errorMsg) override;
    // A GPS reading becomes the device's current position. The service does
    // not subscribe to the GPS itself; a host that does may forward readings.
    void OnDataReceived(Osp::Uix::SensorType sensorType, Osp::Uix::SensorData& sensorData, result r) override;

    // A position text of the ad (whole millionths of a degree, optionally
    // signed) in degrees; 0 for an empty or unreadable text.
    static float StringToFloat(const Osp::Base::String& text);

    // ---- Read and written by the handlers and forms --------------------------

    std::unique_ptr<QEXEndUserCheckinResponse> m_pEUCheckinRes;  // the current ad
    std::unique_ptr<QEXEndUserCheckinRequest> m_EUCheckinReq;    // the current check-in
    int AD_TIMER_VALUE = 60000;                                  // rotation interval, milliseconds
    bool m_bIsHighResolution = true;

protected:
    QEXService();
    ~QEXService() override;

private:
    QEXService(const QEXService&) = delete;
    QEXService& operator=(const QEXService&) = delete;

    // ---- Singleton, setup and teardown: QEXService.cpp ----------------------

    void SetResolutionConfiguration();
    // Releases what the service owns, in the order teardown needs.
    void ClearQEXService();

    // ---- Banner on host forms: QEXServiceBanner.cpp -------------------------

    // What the service registered itself with on one banner form. Observers
    // only: the form belongs to the host, the controls to the form.
    struct BannerRegistration {
        Osp::Ui::Controls::Form* pForm = nullptr;
        Osp::Ui::Controls::Label* pPanel = nullptr;    // touch listener
        Osp::Ui::Controls::Label* pContent = nullptr;  // touch listener
        Osp::Ui::Controls::Button* pButton = nullptr;  // action listener
        bool followsOrientation = false;               // orientation listener of pForm
    };

    // Adds the panel, content label and button to pForm with the banner's
    // top-left corner at corner, and records them in m_bannerRegistrations.
    // The first banner (Constructor's) is kept in the fields and gets its
    // button faces. A control that cannot be built or put on the form fails
    // the banner; the controls added before it stay.
    result BuildBanner(Osp::Ui::Controls::Form* pForm, const Osp::Graphics::Point& corner, bool isFirstBanner);
    // Makes the banner just built on pForm follow the device's turns.
    void FollowOrientation(Osp::Ui::Controls::Form& form);
    // Takes back every registration of m_bannerRegistrations that still exists.
    void UnregisterBanners();
    void OnBannerTouched();

    // ---- Ad cycle, check-ins and reports: QEXServiceAdCycle.cpp -------------

    bool InitTimer();
    bool StartTimer();
    bool StopTimer();
    void SendInternallyEndUserCheckinRequest(double latitude, double longitude, const std::string& keyword);
    // A check-in during the configuration wait: it only sets what the first
    // check-in after the configuration's answer carries.
    void HoldCheckinForConfiguration(const std::string& keyword, double latitude, double longitude);
    // Paints the current ad on the banner of the form on screen.
    void PaintCurrentAd();
    void StartBannerPictureDownload(const std::string& address);
    // Drops a banner picture download still under way, so that an earlier
    // image ad's picture cannot arrive over a newer ad.
    void CancelBannerPictureDownload();

    Osp::Base::DateTime GetDateTime();
    std::string GetTimeStamp();
    std::string GetDeviceSerialNumber();
    std::string GetPartnerName();
    static std::string StringToUTF8(const Osp::Base::String& src);

    // ---- The library's screens: QEXServiceForms.cpp --------------------------

    // Makes, builds and puts on the frame a fresh set of the six screens (a
    // set still there from an earlier call goes first); on a failure every
    // screen made so far is removed and the result is false.
    bool InitializeUIForms();
    // Teardown: brings the host's banner form back in front if one of the
    // library's screens shows, then takes the screens off the frame, as far
    // as the app and its frame still exist.
    void RemoveUIFormsAtRelease();

    // ---- Views and device actions: QEXServiceViews.cpp ----------------------

    bool InitializeBrowserForm();
    result LaunchBrowser(std::string& url);
    // Makes the screen current, refreshes it and redraws; nothing without it.
    void ShowLibraryForm(LibraryForm* pForm);
    // The route map: the route fitted, or asked for (a request that cannot be
    // made shows the failure notice at once).
    void ShowRouteMap();
    // Makes form the frame's current form.
    void MakeFormCurrent(Osp::Ui::Controls::Form& form);
    void RedrawFrame();

    // ---- Maps, routes and the device's position: QEXServiceMap.cpp ----------

    // Connects the map provider and makes both map views; false (logged)
    // leaves the service without map views.
    bool InitializeMap();
    void UpdateMap(int mode, const Osp::Locations::RectangleGeographicArea& boundingBox);
    result CalculateRoute(Osp::Base::Collection::IList* pWaypoints, const Osp::Base::String& countrycode);
    // Cancels the outstanding route request, if any; its answer is not awaited any more.
    void ForgetRouteRequest();
    // m_pWaypoints: the user's position, then the store's.
    void GetWayPointData();
    static bool isWithin(const Osp::Graphics::Point& p, int rectWidth, int rectHeight);
    // "ClientName=...;ClientPassword=...;HostUrl=.../openls" of the account.
    Osp::Base::String GetSylmornExtraInfo() const;
    const Osp::Locations::Coordinates& GetUserLocation() const;
    Osp::Locations::Coordinates GetStoreLocation() const;
    // The ad's icon, else the built-in store pin; null without either.
    const Osp::Graphics::Bitmap* GetStorePin() const;
    // Draws pin at the screen point of position shifted by hotSpot, when the
    // point is known and some of the pin is inside the area.
    static void DrawPin(Osp::Graphics::Canvas& canvas, const Osp::Locations::Services::IMaps& map,
                        const Osp::Locations::Coordinates& position, const Osp::Graphics::Bitmap* pPin,
                        const Osp::Graphics::Point& hotSpot, const Osp::Graphics::Rectangle& area);

    // ---- Fields ----------------------------------------------------------------

    static bool instanceFlag;
    static bool configFlag;
    static QEXService* m_pCurrQEXService;
    static std::uint64_t s_lastSerial;

    const std::uint64_t m_serial = ++s_lastSerial;  // tells instances apart (AliveCheck)
    bool m_bConstructed = false;                    // Constructor got past its argument checks
    std::unique_ptr<QEXEndUserActionRequest> m_EUActionReq;
    Osp::Locations::Coordinates m_appLocation;
    Osp::Locations::Coordinates m_currentLocation;
    boost::scoped_ptr<Osp::Base::Collection::IList> m_pWaypoints;  // the entries are not the list's
    bool m_bUseAppLocation = true;
    boost::scoped_ptr<Osp::Locations::Services::Route> m_pRoute;
    boost::scoped_ptr<Osp::Locations::Services::IMaps> m_pIMapsLocate;
    boost::scoped_ptr<Osp::Locations::Services::IMaps> m_pIMapsRoute;
    boost::scoped_ptr<Osp::Locations::Services::IMapServiceProvider> m_pMapServiceProvider;
    // Deleting it cancels a route request still out.
    boost::scoped_ptr<Osp::Locations::Services::IRouteServiceProvider> m_pRouteServiceProvider;
    Osp::Locations::Services::RequestId m_routeReqId = 0;  // the outstanding route request; 0 none yet
    // The store's entry of m_pWaypoints (the user's entry is m_appLocation
    // or m_currentLocation).
    boost::scoped_ptr<Osp::Locations::Coordinates> m_pStoreWaypoint;
    // The library's screens: the frame's once added, observed here until
    // they are taken off it again (then null).
    PromoPageForm* m_pPromoPageForm = nullptr;
    BrowserForm* m_pBrowserForm = nullptr;
    VoucherForm* m_pVoucherForm = nullptr;
    RouteMapForm* m_pRouteMapForm = nullptr;
    StoreMapForm* m_pStoreMapForm = nullptr;
    TurnListForm* m_pTurnListForm = nullptr;
    Osp::Ui::Controls::Label* m_pBannerAdPanel = nullptr;         // of the form on screen; the form's
    Osp::Ui::Controls::Label* m_pBannerAdImageLabel = nullptr;    // of the form on screen; the form's
    Osp::Ui::Controls::Button* m_pBannerBrowserButton = nullptr;  // of the form on screen; the form's
    std::vector<BannerRegistration> m_bannerRegistrations;
    bool m_bShowBrowserButton = false;
    boost::scoped_ptr<Osp::Graphics::Bitmap> m_pCurrentLocationBmp;
    boost::scoped_ptr<Osp::Graphics::Bitmap> m_pStoreFrontBmp;
    boost::scoped_ptr<Osp::Graphics::Bitmap> m_pBrowerButtonNormalBmp;
    boost::scoped_ptr<Osp::Graphics::Bitmap> m_pBrowerButtonPressedBmp;
    boost::scoped_ptr<Osp::Graphics::Bitmap> m_pLandingPageButtonNormalBmp;
    boost::scoped_ptr<Osp::Graphics::Bitmap> m_pLandingPageButtonPressedBmp;
    boost::scoped_ptr<Osp::Graphics::Bitmap> m_pBannerFailurePortraitBmp;
    boost::scoped_ptr<Osp::Graphics::Bitmap> m_pBannerFailureLandscapeBmp;
    // The transparent pictures the banner's labels are given under a text or
    // rich ad: made at the first such ad and given again to every later one,
    // so that the labels keep what they made of them.
    std::unique_ptr<Osp::Graphics::Bitmap> m_pBlankContentBmp;
    std::unique_ptr<Osp::Graphics::Bitmap> m_pBlankPanelBmp;
    boost::scoped_ptr<Osp::Base::Runtime::Timer> m_pTimer;
    // Deleting it cancels the banner picture download in flight, so no
    // picture reaches a released service.
    boost::scoped_ptr<Osp::Media::Image> m_pImageDecoder;
    std::unique_ptr<QEXActionHandler> m_pActionHandler;
    std::unique_ptr<QEXRequestHandler> m_pRequestHandler;
    std::string m_pDeviceSerialNumber;
    std::string m_partnerName;
    int m_adTimerValueInPersistenceMode = -1;         // -1 never set, 0 stopped, > 0 running
    Osp::Ui::Controls::Frame* m_pAppFrame = nullptr;  // the host's; not owned
    Osp::Ui::Controls::Form* m_pAppForm = nullptr;    // the host's; not owned
    int m_AdBannerX = 0;
    int m_AdBannerY = 0;
    int m_AdBannerLandscapeX = 0;
    int m_AdBannerLandscapeY = 0;
    std::string m_countryCode;
    std::string m_appID;
    IAdLocationListener* m_pAdLocListener = nullptr;  // the host's; not owned
};

}  // namespace Tavro
