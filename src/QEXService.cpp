// The service singleton: creation, setup and teardown.

#include "QEXService.h"

#include <new>

#include "QEXActionHandler.h"
#include "QEXAdPref.h"
#include "QEXRequest.h"
#include "QEXRequestHandler.h"
#include "QEXResponse.h"
#include "QEXUtil.h"
#include "vuna/app/Application.h"
#include "vuna/base/Log.h"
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

namespace {

// Frames taller than this get the high-resolution profile.
const int LOW_RESOLUTION_MAX_HEIGHT = 450;

struct BuiltInBitmap {
    Bitmap* QEXService::*field;
    const wchar_t* highResolution;
    const wchar_t* lowResolution;
};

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
    m_pWaypoints = pWaypoints;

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
        this->*entry.field = QEXUtil::GetBitmapN(m_bIsHighResolution ? entry.highResolution : entry.lowResolution);
    }

    m_pActionHandler = new (std::nothrow) QEXActionHandler();
    if (m_pActionHandler == nullptr) {
        AppLogException("Creating new QEXActionHandler failed.");
        ClearQEXService();
        return E_OUT_OF_MEMORY;
    }
    m_pRequestHandler = new (std::nothrow) QEXRequestHandler();
    if (m_pRequestHandler == nullptr) {
        AppLogException("Creating new QEXRequestHandler failed.");
        ClearQEXService();
        return E_OUT_OF_MEMORY;
    }
    m_pEUCheckinRes = new (std::nothrow) QEXEndUserCheckinResponse();
    if (m_pEUCheckinRes == nullptr) {
        AppLogException("Creating new QEXEndUserCheckinResponse failed.");
        ClearQEXService();
        return E_OUT_OF_MEMORY;
    }
    m_EUCheckinReq = new (std::nothrow) QEXEndUserCheckinRequest();
    if (m_EUCheckinReq == nullptr) {
        AppLogException("Creating new QEXEndUserCheckinRequest failed.");
        ClearQEXService();
        return E_OUT_OF_MEMORY;
    }
    m_EUActionReq = new (std::nothrow) QEXEndUserActionRequest();
    if (m_EUActionReq == nullptr) {
        AppLogException("Creating new QEXEndUserActionRequest failed.");
        ClearQEXService();
        return E_OUT_OF_MEMORY;
    }

    m_pRequestHandler->SendConfigurationRequest(clientNameUtf8, clientPasswordUtf8, urlUtf8, m_partnerName);
    configFlag = true;

    result bannerResult = E_SUCCESS;
    if (!BuildBanner(pForm, portraitLoc, true, bannerResult)) {
        ClearQEXService();
        return bannerResult;
    }

    m_bShowBrowserButton = false;
    if (landscapeLoc.x >= 0 || landscapeLoc.y >= 0) {
        pForm->AddOrientationEventListener(*this);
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

bool QEXService::InitializeMap()
{
    if (m_pAppForm == nullptr) {
        return false;
    }
    // This platform build has no map and route provider yet, so the map
    // screens stay unavailable and the rest of the service works without them.
    AppLog("Initializing Map failed.");
    return false;
}

void QEXService::ClearQEXService()
{
    delete m_pTimer;
    m_pTimer = nullptr;
    delete m_pImageDecoder;
    m_pImageDecoder = nullptr;
    delete m_pActionHandler;
    m_pActionHandler = nullptr;
    delete m_pRequestHandler;
    m_pRequestHandler = nullptr;
    delete m_pEUCheckinRes;
    m_pEUCheckinRes = nullptr;
    delete m_EUCheckinReq;
    m_EUCheckinReq = nullptr;
    delete m_EUActionReq;
    m_EUActionReq = nullptr;
    if (m_pWaypoints != nullptr) {
        // The entries are the service's own positions, not the list's.
        m_pWaypoints->RemoveAll(false);
        delete m_pWaypoints;
        m_pWaypoints = nullptr;
    }
    Bitmap** bitmaps[] = {&m_pCurrentLocationBmp,         &m_pStoreFrontBmp,
                          &m_pBrowerButtonNormalBmp,      &m_pBrowerButtonPressedBmp,
                          &m_pLandingPageButtonNormalBmp, &m_pLandingPageButtonPressedBmp,
                          &m_pBannerFailurePortraitBmp,   &m_pBannerFailureLandscapeBmp};
    for (Bitmap** ppBitmap : bitmaps) {
        delete *ppBitmap;
        *ppBitmap = nullptr;
    }
}

}  // namespace Tavro
