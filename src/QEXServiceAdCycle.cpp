// The ad cycle: the rotation timer, check-ins, painting each answer on the
// banner, impression and action reports, and the identity values sent with
// every request.

#include <algorithm>
#include <memory>
#include <new>

#include "QEXActionHandler.h"
#include "QEXAdPref.h"
#include "QEXRequest.h"
#include "QEXRequestHandler.h"
#include "QEXResponse.h"
#include "QEXService.h"
#include "vuna/app/AppInfo.h"
#include "vuna/app/Application.h"
#include "vuna/base/Log.h"
#include "vuna/base/StringUtil.h"
#include "vuna/base/Uri.h"
#include "vuna/media/Image.h"
#include "vuna/system/SystemInfo.h"
#include "vuna/system/SystemTime.h"
#include "vuna/ui/controls/Button.h"
#include "vuna/ui/controls/Form.h"
#include "vuna/ui/controls/Label.h"

using namespace Osp::Base;
using namespace Osp::Graphics;
using namespace Osp::Ui::Controls;

namespace Tavro {

namespace {

// year, month, day, hour, minute, second of an action's time stamp, e.g. 2011.04.03.17.08.52
const wchar_t TIME_STAMP[] = L"%04d.%02d.%02d.%02d.%02d.%02d";
const int TIME_STAMP_MAX_LENGTH = 30;

const Color BANNER_BACKGROUND(70, 95, 119, 255);
// A panel wider than this is laid out in landscape.
const int PORTRAIT_PANEL_MAX_WIDTH = 499;

// The server sets the rotation interval; a zero, negative or garbage value
// must not make the library check in without pause, so no period is shorter
// than persistence mode allows.
const int MIN_TIMER_INTERVAL_MS = 15000;
const int MAX_PERSISTENCE_INTERVAL_MS = 120000;
const int IMAGE_DOWNLOAD_TIMEOUT_MS = 100000;

// A transparent picture of the given size in pBitmap, made when there is
// none yet; null when it cannot be made.
const Bitmap* BlankBitmap(std::unique_ptr<Bitmap>& pBitmap, int width, int height)
{
    if (pBitmap == nullptr) {
        pBitmap.reset(new (std::nothrow) Bitmap());
        if (pBitmap == nullptr ||
            IsFailed(pBitmap->Construct(Dimension(width, height), BITMAP_PIXEL_FORMAT_ARGB8888))) {
            pBitmap.reset();
        }
    }
    return pBitmap.get();
}

}  // namespace

// ---- Timer -------------------------------------------------------------

bool QEXService::InitTimer()
{
    m_pTimer.reset(new (std::nothrow) Runtime::Timer());
    if (!m_pTimer) {
        AppLog("m_pTimer->Construct() is failed by %s\n", GetErrorMessage(E_OUT_OF_MEMORY));
        return false;
    }
    result r = m_pTimer->Construct(*this);
    if (IsFailed(r)) {
        AppLog("m_pTimer->Construct() is failed by %s\n", GetErrorMessage(r));
        return false;
    }
    if (!StartTimer()) {
        AppLog("m_pTimer->Start is failed\n");
        return false;
    }
    return true;
}

bool QEXService::StartTimer()
{
    if (!m_pTimer) {
        return false;
    }
    if (m_adTimerValueInPersistenceMode == -1 || m_adTimerValueInPersistenceMode > 0) {
        return m_pTimer->Start(std::max(AD_TIMER_VALUE, MIN_TIMER_INTERVAL_MS)) == E_SUCCESS;
    }
    if (m_adTimerValueInPersistenceMode == 0) {
        m_pTimer->Cancel();
    }
    return true;
}

bool QEXService::StopTimer()
{
    return m_pTimer && m_pTimer->Cancel() == E_SUCCESS;
}

void QEXService::RestartTimer()
{
    StopTimer();
    StartTimer();
}

void QEXService::OnTimerExpired(Runtime::Timer&)
{
    const bool appFormShown =
        m_pAppForm != nullptr && m_pAppForm->GetShowState() && m_pAppForm->IsEnabled() && m_pAppForm->IsVisible();
    if (appFormShown && m_pEUCheckinRes != nullptr && m_pEUCheckinRes->m_bIsLandingPageDrawn) {
        // The host brought its form back in front of the landing page by its
        // own navigation, not the page's Back: the page is off the screen,
        // and the ads must go on rotating.
        m_pEUCheckinRes->m_bIsLandingPageDrawn = false;
    }
    const bool landingPageShown = m_pEUCheckinRes != nullptr && m_pEUCheckinRes->m_bIsLandingPageDrawn;
    if (!landingPageShown && appFormShown) {
        double latitude = 0;
        double longitude = 0;
        String keyword;
        if (m_pAdLocListener != nullptr) {
            const AliveCheck alive(*this);
            m_pAdLocListener->OnAdLocationRequested(latitude, longitude, keyword);
            if (!alive.IsAlive()) {
                return;  // the host released the service; its timer went with it
            }
        }
        if (latitude == 0 && longitude == 0) {
            SendInternallyEndUserCheckinRequest(m_currentLocation.GetLatitude(), m_currentLocation.GetLongitude(),
                                                m_EUCheckinReq != nullptr ? m_EUCheckinReq->m_keyword : "");
        } else {
            SendInternallyEndUserCheckinRequest(latitude, longitude, StringToUTF8(keyword));
        }
    }
    if (!StartTimer()) {
        AppLog("m_pTimer->Start is failed\n");
    }
}

// ---- Check-ins ---------------------------------------------------------

void QEXService::SendEndUserCheckinRequest(double latitude, double longitude, String keyword)
{
    if (m_pRequestHandler == nullptr || m_EUCheckinReq == nullptr) {
        AppLogException("The service is not set up; call Constructor first.");
        return;
    }
    const std::string keywordUtf8 = StringToUTF8(keyword);
    m_appLocation.Set(latitude, longitude, 0);
    m_bUseAppLocation = true;
    if (configFlag) {
        HoldCheckinForConfiguration(keywordUtf8, latitude, longitude);
        return;
    }
    if (m_adTimerValueInPersistenceMode != 0) {
        // The next timed check-in comes a full interval after this one.
        StopTimer();
        StartTimer();
    }
    m_EUCheckinReq->SetEndUserCheckinRequest(keywordUtf8, latitude, longitude);
    m_pRequestHandler->SendRequest(keywordUtf8, m_EUCheckinReq->m_reqLatitude, m_EUCheckinReq->m_reqLongitude,
                                   m_partnerName, m_pDeviceSerialNumber, enRequestType[0]);
}

bool QEXService::SetPersistenceMode(double latitude, double longitude, String keyword)
{
    if (m_EUCheckinReq == nullptr) {
        AppLogException("The service is not set up; call Constructor first.");
        return false;
    }
    m_currentLocation.Set(latitude, longitude, 0);
    m_bUseAppLocation = false;
    m_EUCheckinReq->SetEndUserCheckinRequest(StringToUTF8(keyword), latitude, longitude);
    StopTimer();
    return StartTimer();
}

void QEXService::SetPersistenceModeTimer(int valueInMilliSeconds)
{
    if (valueInMilliSeconds == 0) {
        StopTimer();
        return;
    }
    if (valueInMilliSeconds < 0) {
        return;
    }
    const int bounded = std::min(std::max(valueInMilliSeconds, MIN_TIMER_INTERVAL_MS), MAX_PERSISTENCE_INTERVAL_MS);
    StopTimer();
    m_adTimerValueInPersistenceMode = bounded;
    if (m_pTimer) {
        m_pTimer->Start(bounded);
    }
}

bool QEXService::StopPersistenceMode()
{
    SetPersistenceModeTimer(0);
    return true;
}

void QEXService::SendInternallyEndUserCheckinRequest(double latitude, double longitude, const std::string& keyword)
{
    if (m_pRequestHandler == nullptr || m_EUCheckinReq == nullptr) {
        return;
    }
    m_currentLocation.Set(latitude, longitude, 0);
    m_bUseAppLocation = false;
    if (configFlag) {
        HoldCheckinForConfiguration(keyword, latitude, longitude);
        return;
    }
    m_EUCheckinReq->SetEndUserCheckinRequest(keyword, latitude, longitude);
    m_pRequestHandler->SendRequest(keyword, latitude, longitude, m_partnerName, m_pDeviceSerialNumber,
                                   enRequestType[0]);
}

void QEXService::HoldCheckinForConfiguration(const std::string& keyword, double latitude, double longitude)
{
    // The request handler runs one request at a time: a check-in now would
    // cancel the configuration request, and the server's interval would
    // never arrive. The first check-in after its answer carries this instead.
    AppLog("The configuration request is still out; its answer brings the check-in.");
    m_EUCheckinReq->SetEndUserCheckinRequest(keyword, latitude, longitude);
}

// ---- Showing an answer ---------------------------------------------------

void QEXService::HandleEnduserCheckinResponse()
{
    if (m_pEUCheckinRes == nullptr) {
        return;
    }
    if (configFlag) {
        // Check-ins wait while the configuration request is out, so this is
        // its answer, and from now on check-ins go out.
        configFlag = false;
        const EAdType answer = m_pEUCheckinRes->m_responseType;
        if (answer == config || answer == error) {
            // The first check-in, with the latest position and keyword. A
            // later configuration answer only resets the interval (the timer
            // brings the next check-in), so a server that keeps answering
            // with its configuration cannot make the library ask without pause.
            m_bShowBrowserButton = false;
            if (m_EUCheckinReq != nullptr) {
                SendInternallyEndUserCheckinRequest(m_EUCheckinReq->m_reqLatitude, m_EUCheckinReq->m_reqLongitude,
                                                    m_EUCheckinReq->m_keyword);
            }
            return;
        }
    }
    PaintCurrentAd();
}

void QEXService::HandleEnduserCheckinFailure()
{
    if (configFlag) {
        // No configuration comes; the timer brings the first check-in.
        configFlag = false;
    }
}

void QEXService::PaintCurrentAd()
{
    if (m_pEUCheckinRes == nullptr) {
        return;
    }
    QEXEndUserCheckinResponse& ad = *m_pEUCheckinRes;
    const Bitmap* pBlankContent = BlankBitmap(m_pBlankContentBmp, MaxBannerImageWidth, MaxBannerImageHeight);
    const Bitmap* pBlankPanel = BlankBitmap(m_pBlankPanelBmp, MaxBannerWidthLandscape, MaxBannerHeightLandscape);

    if (ad.m_responseType == halvex && ad.m_pBannerBmp != nullptr) {
        CancelBannerPictureDownload();
        m_bShowBrowserButton = true;
        if (m_pBannerAdPanel != nullptr && m_pBannerAdImageLabel != nullptr) {
            if (pBlankPanel != nullptr) {
                m_pBannerAdPanel->SetBackgroundBitmap(*pBlankPanel);
            }
            m_pBannerAdPanel->SetBackgroundColor(BANNER_BACKGROUND);
            m_pBannerAdPanel->RequestRedraw(true);
            m_pBannerAdImageLabel->RequestRedraw(true);
            m_pBannerAdImageLabel->SetText(L"");
            m_pBannerAdImageLabel->SetBackgroundBitmap(*ad.m_pBannerBmp);
            m_pBannerAdImageLabel->RequestRedraw(true);
        }
        SendEndUserActionResponse(ad.m_latitude, ad.m_longitude, IMPRESSION, ad.m_campaignId, "0",
                                  m_EUCheckinReq != nullptr ? m_EUCheckinReq->m_reqLatitude : 0,
                                  m_EUCheckinReq != nullptr ? m_EUCheckinReq->m_reqLongitude : 0);
    } else if (ad.m_responseType == text) {
        CancelBannerPictureDownload();
        m_bShowBrowserButton = true;
        if (m_pBannerAdPanel != nullptr && m_pBannerAdImageLabel != nullptr) {
            if (pBlankPanel != nullptr) {
                m_pBannerAdPanel->SetBackgroundBitmap(*pBlankPanel);
            }
            m_pBannerAdPanel->SetBackgroundColor(BANNER_BACKGROUND);
            m_pBannerAdPanel->RequestRedraw(true);
            if (pBlankContent != nullptr) {
                m_pBannerAdImageLabel->SetBackgroundBitmap(*pBlankContent);
            }
            m_pBannerAdImageLabel->SetTextConfig(m_bIsHighResolution ? 20 : 15, LABEL_TEXT_STYLE_BOLD);
            m_pBannerAdImageLabel->SetTextColor(Color::COLOR_WHITE);
            m_pBannerAdImageLabel->SetBackgroundColor(Color::COLOR_BLACK);
            String adText;
            Utility::StringUtil::Utf8ToString(ad.m_advertiserName, adText);
            m_pBannerAdImageLabel->SetText(adText);
            m_pBannerAdImageLabel->RequestRedraw(true);
        }
    } else if (ad.m_responseType == image && !ad.m_imageAdImageURL.empty() && ad.m_bNewAd) {
        m_bShowBrowserButton = true;
        ad.m_bNewAd = false;
        StartBannerPictureDownload(ad.m_imageAdImageURL);
    }
    // Anything else (an error or configuration answer, a Halvex ad without
    // banner picture, an image ad already taken up) keeps the previous ad.

    if (m_bShowBrowserButton && m_pBannerBrowserButton != nullptr && m_pBannerAdPanel != nullptr) {
        if (m_pBannerAdPanel->GetSize().width <= PORTRAIT_PANEL_MAX_WIDTH) {
            m_pBannerBrowserButton->SetBounds(m_AdBannerX + BannerButtonLocationPortraitX,
                                              m_AdBannerY + BannerButtonLocationPortraitY, MaxBannerButtonWidthPortrait,
                                              MaxBannerButtonHeightPortrait);
        } else {
            m_pBannerBrowserButton->SetBounds(m_AdBannerLandscapeX + BannerButtonLocationLandscapeX,
                                              m_AdBannerLandscapeY + BannerButtonLocationLandscapeY,
                                              MaxBannerButtonWidthLandscape, MaxBannerButtonHeightLandscape);
        }
        Bitmap* pNormal = nullptr;
        Bitmap* pPressed = nullptr;
        if (ad.m_responseType == halvex) {
            pNormal = m_pLandingPageButtonNormalBmp.get();
            pPressed = m_pLandingPageButtonPressedBmp.get();
        } else if (ad.m_responseType == text || ad.m_responseType == image) {
            pNormal = m_pBrowerButtonNormalBmp.get();
            pPressed = m_pBrowerButtonPressedBmp.get();
        }
        if (pNormal != nullptr) {
            m_pBannerBrowserButton->SetNormalBackgroundBitmap(*pNormal);
        }
        if (pPressed != nullptr) {
            m_pBannerBrowserButton->SetPressedBackgroundBitmap(*pPressed);
        }
        m_pBannerBrowserButton->RequestRedraw(true);
    }
}

void QEXService::StartBannerPictureDownload(const std::string& address)
{
    String addressText;
    Utility::Uri uri;
    if (IsFailed(Utility::StringUtil::Utf8ToString(address, addressText)) || IsFailed(uri.SetUri(addressText))) {
        AppLog("The image ad's address is not a valid URI.");
        return;
    }
    // A new decoder per picture: deleting the previous one cancels a download
    // that is still running, so an older picture cannot arrive after a newer.
    CancelBannerPictureDownload();
    m_pImageDecoder.reset(new (std::nothrow) Osp::Media::Image());
    if (!m_pImageDecoder || IsFailed(m_pImageDecoder->Construct())) {
        AppLogException("Image decoder construction failed.");
        return;
    }
    Osp::Media::RequestId requestId = 0;
    result r = m_pImageDecoder->DecodeUrl(uri, BITMAP_PIXEL_FORMAT_ARGB8888, MaxBannerImageWidth, MaxBannerImageHeight,
                                          requestId, *this, IMAGE_DOWNLOAD_TIMEOUT_MS);
    if (IsFailed(r)) {
        AppLog("Image download could not start: %s", GetErrorMessage(r));
    }
}

void QEXService::CancelBannerPictureDownload()
{
    m_pImageDecoder.reset();
}

// ---- Reports -------------------------------------------------------------

void QEXService::SendEndUserActionResponse(const std::string& latitude, const std::string& longitude,
                                           EUserActionType action, const std::string& campaignId,
                                           const std::string& storeFrontId, double ReqLatitude, double ReqLongitude)
{
    if (m_pActionHandler == nullptr || action < IMPRESSION || action > UNKNOWN) {
        return;
    }
    const std::string timeStamp = GetTimeStamp();
    m_pActionHandler->SendRequest(enRequestType[2], latitude, longitude, 1, campaignId, storeFrontId, timeStamp,
                                  enUserActionType[action - 1], m_pDeviceSerialNumber, m_partnerName, ReqLatitude,
                                  ReqLongitude);
}

void QEXService::SendEndUserImpressionResponse(const std::string& latitude, const std::string& longitude,
                                               const std::string& campaignId, double ReqLatitude, double ReqLongitude)
{
    if (m_pActionHandler == nullptr) {
        return;
    }
    const std::string timeStamp = GetTimeStamp();
    m_pActionHandler->SendImpressionResponse(latitude, longitude, 1, campaignId, timeStamp, m_pDeviceSerialNumber,
                                             m_partnerName, ReqLatitude, ReqLongitude);
}

// ---- Identity values -----------------------------------------------------

DateTime QEXService::GetDateTime()
{
    DateTime now;
    Osp::System::SystemTime::GetCurrentTime(Osp::System::WALL_TIME, now);
    return now;
}

std::string QEXService::GetTimeStamp()
{
    const DateTime now = GetDateTime();
    String stamp;
    stamp.Format(TIME_STAMP_MAX_LENGTH, TIME_STAMP, now.GetYear(), now.GetMonth(), now.GetDay(), now.GetHour(),
                 now.GetMinute(), now.GetSecond());
    return StringToUTF8(stamp);
}

std::string QEXService::GetDeviceSerialNumber()
{
    String imei;
    if (Osp::System::SystemInfo::GetValue(L"IMEI", imei) == E_SUCCESS) {
        m_pDeviceSerialNumber = StringToUTF8(imei);
    } else {
        m_pDeviceSerialNumber = "";
    }
    return m_pDeviceSerialNumber;
}

std::string QEXService::GetPartnerName()
{
    Osp::App::Application* pApp = Osp::App::Application::GetInstance();
    String appId;
    Utility::StringUtil::Utf8ToString(m_appID, appId);
    String partner(appId);
    partner.Append(L"-");
    partner.Append(pApp != nullptr ? pApp->GetAppName() : Osp::App::AppInfo::GetName());
    partner.Append(L"-");
    partner.Append(pApp != nullptr ? pApp->GetAppVersion() : Osp::App::AppInfo::GetVersion());
    return StringToUTF8(partner);
}

std::string QEXService::StringToUTF8(const String& src)
{
    if (src.IsEmpty()) {
        return "";
    }
    std::unique_ptr<ByteBuffer> pBuffer(Utility::StringUtil::StringToUtf8N(src));
    if (pBuffer == nullptr) {
        return "";
    }
    // Up to the terminating zero byte.
    return std::string(reinterpret_cast<const char*>(pBuffer->GetPointer()));
}

}  // namespace Tavro
