// The service singleton: creation, setup and teardown.

#include "QEXService.h"

#include <memory>
#include <new>

#include "QEXActionHandler.h"
#include "QEXAdPref.h"
#include "QEXRequest.h"
#include "QEXRequestHandler.h"
#include "QEXResponse.h"
#include "QEXUtil.h"
#include "vuna/app/Application.h"
#include "vuna/base/Log.h"
#include "vuna/locations/services/IMapServiceProvider.h"
#include "vuna/locations/services/IMaps.h"
#include "vuna/locations/services/IRouteServiceProvider.h"
#include "vuna/locations/services/Route.h"
#include "vuna/media/Image.h"
#include "vuna/ui/controls/Form.h"
#include "vuna/ui/controls/Frame.h"

using namespace Osp::Base;
using namespace Osp::Graphics;
using namespace Osp::Ui::Controls;

namespace Tavro {

bool QEXService::instanceFlag = false;
bool QEXService::configFlag = false;
QEXService* QEXService::m_pCurrQEXService = nullptr;
std::uint64_t QEXService::s_lastSerial = 0;

namespace {

// Frames taller than this get the high-resolution profile.
const int LOW_RESOLUTION_MAX_HEIGHT = 450;

struct BuiltInBitmap {
    boost::scoped_ptr<Bitmap> QEXService::*field;
    const wchar_t* highResolution;
    const wchar_t* lowResolution;
};

// Gives owner a new default-made object; false when memory ran out.
template <typename T>
bool MakeOwned(std::unique_ptr<T>& owner)
{
    owner.reset(new (std::nothrow) T());
    return owner != nullptr;
}

}  // namespace

QEXService* QEXService::getInstance()
{
    if (!instanceFlag) {
        m_pCurrQEXService = new (std::nothrow) QEXService();
        if (m_pCurrQEXService == nullptr) {
            AppLogException("Getting instance of QEXService failed.");
            return nullptr;
        }
        instanceFlag = true;
    }
    return m_pCurrQEXService;
}

bool QEXService::releaseInstance()
{
    if (!instanceFlag || m_pCurrQEXService == nullptr) {
        return false;
    }
    delete m_pCurrQEXService;
    m_pCurrQEXService = nullptr;
    instanceFlag = false;
    return true;
}

QEXService::QEXService()
{
    m_appLocation.Set(0, 0, 0);
    m_currentLocation.Set(0, 0, 0);
    SetResolutionConfiguration();
    AD_TIMER_VALUE = 60000;
}

QEXService::~QEXService()
{
    // First, so that nothing the platform delivers from now on reaches this
    // object, whatever the steps below set off.
    UnregisterBanners();
    RemoveUIFormsAtRelease();
    ClearQEXService();
    // A configuration request still outstanding belongs to this instance only.
    configFlag = false;
}

void QEXService::SetResolutionConfiguration()
{
    int height = 0;
    Osp::App::Application* pApp = Osp::App::Application::GetInstance();
    Frame* pFrame = pApp != nullptr ? pApp->GetAppFrame() : nullptr;
    if (pFrame != nullptr) {
        height = pFrame->GetCanvasBounds().height;
    } else {
        // Without a frame nothing is shown; the high-resolution profile stays.
        AppLog("No application frame yet; keeping the high-resolution banner profile.");
        height = LOW_RESOLUTION_MAX_HEIGHT + 1;
    }
    m_bIsHighResolution = height > LOW_RESOLUTION_MAX_HEIGHT;
    ApplyBannerGeometry(m_bIsHighResolution ? BANNER_GEOMETRY_HIGH_RES : BANNER_GEOMETRY_LOW_RES);
}

result QEXService::Constructor(IAdLocationListener* pAdLocListener, Frame* pFrame, Form* pForm, double latitude,
                               double longitude, String appID, String clientName, String clientPassword, String url,
                               String countryCode, String keyword, Point portraitLoc, Point landscapeLoc)
{
    if (m_bConstructed) {
        // A second setup would leave the first one's requests, banner and
        // timer running with nobody to release them.
        AppLogException("The service is set up already; release it and get a new instance to start over.");
        return E_INVALID_STATE;
    }
    if (pAdLocListener == nullptr && pFrame == nullptr && pForm == nullptr && clientName.IsEmpty() &&
        clientPassword.IsEmpty() && url.IsEmpty() && appID.IsEmpty() && countryCode.IsEmpty()) {
        return E_INVALID_ARG;
    }
    // The banner and the library's screens need both; the listener may be
    // missing (the timed check-ins then repeat the last position).
    if (pFrame == nullptr || pForm == nullptr) {
        AppLogException("Constructor needs the application frame and a form for the banner.");
        return E_INVALID_ARG;
    }
    m_bConstructed = true;

    const std::string clientNameUtf8 = StringToUTF8(clientName);
    const std::string clientPasswordUtf8 = StringToUTF8(clientPassword);
    const std::string urlUtf8 = StringToUTF8(url);
    const std::string keywordUtf8 = StringToUTF8(keyword);
    m_countryCode = StringToUTF8(countryCode);
    m_appID = StringToUTF8(appID);
    m_pAdLocListener = pAdLocListener;
    const std::string requestType = enRequestType[0];
    // The password travels to the server only; keep it out of every log line.
    Log::AddSecret(clientPasswordUtf8);

    Collection::ArrayList* pWaypoints = new (std::nothrow) Collection::ArrayList();
    if (pWaypoints != nullptr) {
        pWaypoints->Construct(10);
    }
    m_pWaypoints.reset(pWaypoints);

    GetDeviceSerialNumber();
    m_partnerName = GetPartnerName();

    static const BuiltInBitmap builtIn[] = {
        {&QEXService::m_pCurrentLocationBmp, L"ItsMe.png", L"ItsMe.png"},
        {&QEXService::m_pStoreFrontBmp, L"redpin_on.png", L"redpin_on.png"},
        {&QEXService::m_pBrowerButtonNormalBmp, L"BrowserButton-Normal-131x59.png", L"BrowserButton-Normal-64x29.png"},
        {&QEXService::m_pBrowerButtonPressedBmp, L"BrowserButton-Pressed-131x59.png",
         L"BrowserButton-Pressed-64x29.png"},
        {&QEXService::m_pLandingPageButtonNormalBmp, L"LandingPageButton-Normal-131x59.png",
         L"LandingPageButton-Normal-64x29.png"},
        {&QEXService::m_pLandingPageButtonPressedBmp, L"LandingPageButton-Pressed-131x59.png",
         L"LandingPageButton-Pressed-64x29.png"},
        {&QEXService::m_pBannerFailurePortraitBmp, L"Loading-failure-480x80.png", L"Loading-failure-280x80.png"},
        {&QEXService::m_pBannerFailureLandscapeBmp, L"Loading-failure-800x80.png", L"Loading-failure-400x80.png"},
    };
    for (const BuiltInBitmap& entry : builtIn) {
        (this->*entry.field)
            .reset(QEXUtil::GetBitmapN(m_bIsHighResolution ? entry.highResolution : entry.lowResolution));
    }

    // Each only if the one before it could be made.
    const char* const failure = !MakeOwned(m_pActionHandler)    ? "Creating new QEXActionHandler failed."
                                : !MakeOwned(m_pRequestHandler) ? "Creating new QEXRequestHandler failed."
                                : !MakeOwned(m_pEUCheckinRes)   ? "Creating new QEXEndUserCheckinResponse failed."
                                : !MakeOwned(m_EUCheckinReq)    ? "Creating new QEXEndUserCheckinRequest failed."
                                : !MakeOwned(m_EUActionReq)     ? "Creating new QEXEndUserActionRequest failed."
                                                                : nullptr;
    if (failure != nullptr) {
        AppLogException("%s", failure);
        ClearQEXService();
        return E_OUT_OF_MEMORY;
    }

    // Set before the send: a request that fails at once says so before the
    // send returns, and that ends the wait.
    configFlag = true;
    m_pRequestHandler->SendConfigurationRequest(clientNameUtf8, clientPasswordUtf8, urlUtf8, m_partnerName);
    if (!m_pRequestHandler->GetCurrentTransaction()) {
        configFlag = false;  // nothing is on its way, so no answer to wait for
    }

    const result bannerResult = BuildBanner(pForm, portraitLoc, true);
    if (IsFailed(bannerResult)) {
        ClearQEXService();
        return bannerResult;
    }

    m_bShowBrowserButton = false;
    if (landscapeLoc.x >= 0 || landscapeLoc.y >= 0) {
        FollowOrientation(*pForm);
    }

    m_pAppFrame = pFrame;
    m_pAppForm = pForm;
    m_AdBannerX = portraitLoc.x;
    m_AdBannerY = portraitLoc.y;
    m_AdBannerLandscapeX = landscapeLoc.x;
    m_AdBannerLandscapeY = landscapeLoc.y;
    m_appLocation.Set(latitude, longitude, 0);
    m_currentLocation.Set(latitude, longitude, 0);

    m_EUCheckinReq->SetCredentialData(clientNameUtf8, clientPasswordUtf8, urlUtf8, m_partnerName, m_pDeviceSerialNumber,
                                      requestType);
    m_EUCheckinReq->SetEndUserCheckinRequest(keywordUtf8, latitude, longitude);

    InitializeMap();

    if (!InitTimer()) {
        AppLog("Timer Initialization Failed");
        return E_FAILURE;
    }
    return bannerResult;
}

void QEXService::ClearQEXService()
{
    m_pTimer.reset();
    CancelBannerPictureDownload();
    m_pActionHandler.reset();
    m_pRequestHandler.reset();
    m_pEUCheckinRes.reset();
    m_EUCheckinReq.reset();
    m_EUActionReq.reset();
    // The route provider first: deleting it cancels a route request still out.
    m_pRouteServiceProvider.reset();
    m_pRoute.reset();
    m_pIMapsLocate.reset();
    m_pIMapsRoute.reset();
    m_pMapServiceProvider.reset();
    if (m_pWaypoints) {
        // The entries are the service's own positions, not the list's.
        m_pWaypoints->RemoveAll(false);
        m_pWaypoints.reset();
    }
    m_pStoreWaypoint.reset();
    boost::scoped_ptr<Bitmap>* bitmaps[] = {&m_pCurrentLocationBmp,         &m_pStoreFrontBmp,
                                            &m_pBrowerButtonNormalBmp,      &m_pBrowerButtonPressedBmp,
                                            &m_pLandingPageButtonNormalBmp, &m_pLandingPageButtonPressedBmp,
                                            &m_pBannerFailurePortraitBmp,   &m_pBannerFailureLandscapeBmp};
    for (boost::scoped_ptr<Bitmap>* pBitmap : bitmaps) {
        pBitmap->reset();
    }
    m_pBlankContentBmp.reset();
    m_pBlankPanelBmp.reset();
}

}  // namespace Tavro
