#pragma once
// The one object through which a host app uses the library.
//
// The host calls getInstance once its application frame exists, then
// Constructor with its frame, the form that carries the first banner, the
// user's position and its ad-server account; later AddFormForAdBanner,
// SwitchForm, SendEndUserCheckinRequest and the persistence operations; and
// releaseInstance when it ends. Everything, host calls and platform
// callbacks alike, arrives on the app's one event thread.

#include <string>

#include "IAdLocationListener.h"
#include "QEXConstants.h"
#include "vuna/base/ArrayList.h"
#include "vuna/base/DateTime.h"
#include "vuna/base/String.h"
#include "vuna/base/Timer.h"
#include "vuna/graphics/Bitmap.h"
#include "vuna/graphics/Geometry.h"
#include "vuna/locations/Coordinates.h"
#include "vuna/media/IImageDecodeUrlEventListener.h"
#include "vuna/ui/IActionEventListener.h"
#include "vuna/ui/IOrientationEventListener.h"
#include "vuna/ui/ITouchEventListener.h"

namespace Osp { namespace Media {
class Image;
}}  // namespace Osp::Media

namespace Osp { namespace Ui { namespace Controls {
class Button;
class Form;
class Frame;
class Label;
}}}  // namespace Osp::Ui::Controls

namespace Tavro {

class QEXActionHandler;
class QEXRequestHandler;
class QEXEndUserActionRequest;
class QEXEndUserCheckinRequest;
class QEXEndUserCheckinResponse;

class QEXService : public virtual Osp::Base::Runtime::ITimerEventListener,
                   public virtual Osp::Media::IImageDecodeUrlEventListener,
                   public virtual Osp::Ui::IOrientationEventListener,
                   public virtual Osp::Ui::ITouchEventListener,
                   public virtual Osp::Ui::IActionEventListener {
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

    // The singleton, created on the first call. The default constructor reads
    // the running app's frame to choose the screen profile.
    static QEXService* getInstance();
    // Deletes the singleton; false when there is none.
    static bool releaseInstance();

    result Constructor(IAdLocationListener* pAdLocListener, Osp::Ui::Controls::Frame* pFrame,
                       Osp::Ui::Controls::Form* pForm, double latitude, double longitude, Osp::Base::String appID,
                       Osp::Base::String clientName, Osp::Base::String clientPassword, Osp::Base::String url,
                       Osp::Base::String countryCode, Osp::Base::String keyword, Osp::Graphics::Point portraitLoc,
                       Osp::Graphics::Point landscapeLoc);

    // Banner on host forms.
    bool AddFormForAdBanner(Osp::Ui::Controls::Form* pForm);
    bool SwitchForm(Osp::Ui::Controls::Form* pForm);

    // Check-ins and persistence mode.
    void SendEndUserCheckinRequest(double latitude, double longitude, Osp::Base::String keyword);
    bool SetPersistenceMode(double latitude, double longitude, Osp::Base::String keyword);
    void SetPersistenceModeTimer(int valueInMilliSeconds);
    bool StopPersistenceMode();

    // Called by the library's own modules.
    void HandleEnduserCheckinResponse();
    void RestartTimer();
    void SendEndUserActionResponse(const std::string& latitude, const std::string& longitude, EUserActionType action,
                                   const std::string& campaignId, const std::string& storeFrontId, double ReqLatitude,
                                   double ReqLongitude);
    void SendEndUserImpressionResponse(const std::string& latitude, const std::string& longitude,
                                       const std::string& campaignId, double ReqLatitude, double ReqLongitude);
    void SwitchView(int mode);
    bool RemoveUIForm();
    void MakeVoiceCall();
    void ClearCurrentRouteData();

    Osp::Ui::Controls::Frame* GetAppFrame() const { return m_pAppFrame; }
    Osp::Ui::Controls::Form* GetAppForm() const { return m_pAppForm; }
    QEXEndUserCheckinResponse* GetEUCheckinResponse() const { return m_pEUCheckinRes; }
    QEXEndUserCheckinRequest* GetEUCheckinRequest() const { return m_EUCheckinReq; }

    // Platform callbacks.
    void OnTimerExpired(Osp::Base::Runtime::Timer& timer) override;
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

    // Read and written by the handlers and forms.
    QEXEndUserCheckinResponse* m_pEUCheckinRes = nullptr;  // owned
    QEXEndUserCheckinRequest* m_EUCheckinReq = nullptr;    // owned
    int AD_TIMER_VALUE = 60000;                            // rotation interval, milliseconds
    bool m_bIsHighResolution = true;

protected:
    QEXService();
    ~QEXService() override;

private:
    QEXService(const QEXService&) = delete;
    QEXService& operator=(const QEXService&) = delete;

    void SetResolutionConfiguration();
    void ClearQEXService();

    // Banner.
    // Adds the panel, content label and button to pForm with the banner's
    // top-left corner at corner. The first banner (Constructor's) is kept in
    // the fields and gets its button faces. result receives the failing
    // construction's result, or that of the last AddControl.
    bool BuildBanner(Osp::Ui::Controls::Form* pForm, const Osp::Graphics::Point& corner, bool isFirstBanner,
                     result& lastResult);
    void OnBannerTouched();
    bool InitializeUIForms();
    bool InitializeBrowserForm();
    result LaunchBrowser(std::string& url);
    bool InitializeMap();

    // What makes the current ad be painted: an answer the request handler has
    // just stored, or the banner moving to another form.
    enum class PaintCause { Answer, FormSwitch };
    void PaintCurrentAd(PaintCause cause);

    // Timer and check-ins.
    bool InitTimer();
    bool StartTimer();
    bool StopTimer();
    void SendInternallyEndUserCheckinRequest(double latitude, double longitude, const std::string& keyword);
    void StartBannerPictureDownload(const std::string& address);
    // Drops a banner picture download still under way, so that an earlier
    // image ad's picture cannot arrive over a newer ad.
    void CancelBannerPictureDownload();

    // Identity values.
    Osp::Base::DateTime GetDateTime();
    std::string GetTimeStamp();
    std::string GetDeviceSerialNumber();
    std::string GetPartnerName();
    static std::string StringToUTF8(const Osp::Base::String& src);

    static bool instanceFlag;
    static bool configFlag;
    static QEXService* m_pCurrQEXService;

    QEXEndUserActionRequest* m_EUActionReq = nullptr;  // owned
    Osp::Locations::Coordinates m_appLocation;
    Osp::Locations::Coordinates m_currentLocation;
    Osp::Base::Collection::IList* m_pWaypoints = nullptr;  // owned; entries not owned
    bool m_bUseAppLocation = true;
    Osp::Ui::Controls::Label* m_pBannerAdPanel = nullptr;         // belongs to the host form
    Osp::Ui::Controls::Label* m_pBannerAdImageLabel = nullptr;    // belongs to the host form
    Osp::Ui::Controls::Button* m_pBannerBrowserButton = nullptr;  // belongs to the host form
    bool m_bShowBrowserButton = false;
    Osp::Graphics::Bitmap* m_pCurrentLocationBmp = nullptr;  // owned, as are the bitmaps below
    Osp::Graphics::Bitmap* m_pStoreFrontBmp = nullptr;
    Osp::Graphics::Bitmap* m_pBrowerButtonNormalBmp = nullptr;
    Osp::Graphics::Bitmap* m_pBrowerButtonPressedBmp = nullptr;
    Osp::Graphics::Bitmap* m_pLandingPageButtonNormalBmp = nullptr;
    Osp::Graphics::Bitmap* m_pLandingPageButtonPressedBmp = nullptr;
    Osp::Graphics::Bitmap* m_pBannerFailurePortraitBmp = nullptr;
    Osp::Graphics::Bitmap* m_pBannerFailureLandscapeBmp = nullptr;
    Osp::Base::Runtime::Timer* m_pTimer = nullptr;  // owned
    // Owned; deleting it cancels the banner picture download in flight, so
    // no picture reaches a released service.
    Osp::Media::Image* m_pImageDecoder = nullptr;
    QEXActionHandler* m_pActionHandler = nullptr;    // owned
    QEXRequestHandler* m_pRequestHandler = nullptr;  // owned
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
