// The ad banner on host forms: building it, following the host's form and
// the device's orientation, touches, and the downloaded banner picture.

#include <new>

#include "QEXAdPref.h"
#include "QEXRequest.h"
#include "QEXResponse.h"
#include "QEXService.h"
#include "vuna/base/Log.h"
#include "vuna/ui/controls/Button.h"
#include "vuna/ui/controls/Form.h"
#include "vuna/ui/controls/Label.h"

using namespace Osp::Base;
using namespace Osp::Graphics;
using namespace Osp::Ui;
using namespace Osp::Ui::Controls;

namespace Tavro {

namespace {

const Color BANNER_BACKGROUND(70, 95, 119, 255);
// The button waits off screen until an ad needs it.
const int HIDDEN_BUTTON_POSITION = 810;

bool IsLandscapeCornerSet(int x, int y)
{
    return x >= 0 || y >= 0;
}

}  // namespace

bool QEXService::BuildBanner(Form* pForm, const Point& corner, bool isFirstBanner, result& lastResult)
{
    Label* pPanel = new (std::nothrow) Label();
    lastResult =
        pPanel != nullptr
            ? pPanel->Construct(Rectangle(corner.x, corner.y, MaxBannerWidthPortrait, MaxBannerHeightPortrait), L"")
            : E_FAILURE;
    if (IsFailed(lastResult)) {
        delete pPanel;
        AppLogException("Ad Banner construction failed\n ");
        return false;
    }
    if (!isFirstBanner) {
        pPanel->SetTextConfig(0, LABEL_TEXT_STYLE_NORMAL);
    }
    pPanel->SetBackgroundColor(BANNER_BACKGROUND);
    pPanel->SetName(L"MainBannerControl");
    pPanel->AddTouchEventListener(*this);
    pForm->AddControl(*pPanel);

    Label* pContent = new (std::nothrow) Label();
    lastResult = pContent != nullptr ? pContent->Construct(Rectangle(corner.x + BannerImageStartLocationPortraitX,
                                                                     corner.y + BannerImageStartLocationPortraitY,
                                                                     MaxBannerImageWidth, MaxBannerImageHeight),
                                                           L"")
                                     : E_FAILURE;
    if (IsFailed(lastResult)) {
        delete pContent;
        AppLogException("Ad Banner construction failed\n ");
        return false;
    }
    pContent->SetBackgroundColor(BANNER_BACKGROUND);
    pContent->SetName(L"BannerImageControl");
    pContent->AddTouchEventListener(*this);
    pForm->AddControl(*pContent);

    Button* pButton = new (std::nothrow) Button();
    if (pButton == nullptr) {
        lastResult = E_FAILURE;
        AppLogException("Ad Banner Browser Button construction failed\n ");
        return false;
    }
    lastResult = pButton->Construct(Rectangle(HIDDEN_BUTTON_POSITION, HIDDEN_BUTTON_POSITION,
                                              MaxBannerButtonWidthPortrait, MaxBannerButtonHeightPortrait),
                                    L"");
    if (IsFailed(lastResult)) {
        delete pButton;
        AppLogException("Ad Banner Browser Button construction failed\n ");
        return false;
    }
    pButton->SetName(L"BannerButtonControl");
    pButton->SetActionId(AD_BANNER_BROWSER_BUTTON);
    pButton->SetEnabled(true);
    pButton->AddActionEventListener(*this);
    if (isFirstBanner) {
        if (m_pBrowerButtonNormalBmp != nullptr) {
            pButton->SetNormalBackgroundBitmap(*m_pBrowerButtonNormalBmp);
        }
        if (m_pBrowerButtonPressedBmp != nullptr) {
            pButton->SetPressedBackgroundBitmap(*m_pBrowerButtonPressedBmp);
        }
    }
    lastResult = pForm->AddControl(*pButton);

    if (isFirstBanner) {
        m_pBannerAdPanel = pPanel;
        m_pBannerAdImageLabel = pContent;
        m_pBannerBrowserButton = pButton;
    }
    return true;
}

bool QEXService::AddFormForAdBanner(Form* pForm)
{
    if (pForm == nullptr) {
        return false;
    }
    result r = E_SUCCESS;
    if (!BuildBanner(pForm, Point(m_AdBannerX, m_AdBannerY), false, r)) {
        return false;
    }
    m_bShowBrowserButton = false;
    if (IsLandscapeCornerSet(m_AdBannerLandscapeX, m_AdBannerLandscapeY)) {
        pForm->AddOrientationEventListener(*this);
    }
    return true;
}

bool QEXService::SwitchForm(Form* pForm)
{
    if (pForm == nullptr) {
        return false;
    }
    m_pAppForm = pForm;
    m_pBannerAdPanel = dynamic_cast<Label*>(pForm->GetControl(L"MainBannerControl", false));
    m_pBannerAdImageLabel = dynamic_cast<Label*>(pForm->GetControl(L"BannerImageControl", false));
    m_pBannerBrowserButton = dynamic_cast<Button*>(pForm->GetControl(L"BannerButtonControl", false));
    if (m_pEUCheckinRes != nullptr) {
        m_pEUCheckinRes->m_bNewAd = true;
    }
    PaintCurrentAd(PaintCause::FormSwitch);
    return true;
}

void QEXService::OnTouchPressed(const Control&, const Point&, const TouchEventInfo&)
{
    OnBannerTouched();
}

void QEXService::OnActionPerformed(const Control&, int actionId)
{
    if (actionId == AD_BANNER_BROWSER_BUTTON) {
        OnBannerTouched();
    }
}

void QEXService::OnBannerTouched()
{
    if (m_pEUCheckinRes == nullptr) {
        return;
    }
    QEXEndUserCheckinResponse& ad = *m_pEUCheckinRes;
    switch (ad.m_responseType) {
    case halvex:
        if (InitializeUIForms()) {
            SwitchView(LANDINGPAGE_MODE);
            if (ad.m_clickActionResponseTypes.find(enUserActionType[LANDINGPAGE - 1]) != std::string::npos) {
                SendEndUserActionResponse(ad.m_latitude, ad.m_longitude, LANDINGPAGE, ad.m_campaignId,
                                          ad.m_storeFrontId, m_EUCheckinReq->m_reqLatitude,
                                          m_EUCheckinReq->m_reqLongitude);
            }
        }
        break;
    case text:
    case image:
        InitializeBrowserForm();
        break;
    default:
        break;  // no ad yet, or an error or configuration answer
    }
}

void QEXService::OnOrientationChanged(const Control&, OrientationStatus orientationStatus)
{
    if (m_pBannerAdPanel == nullptr || m_pBannerAdImageLabel == nullptr) {
        return;  // a form without banner controls
    }
    const bool showsFailure = m_pEUCheckinRes != nullptr &&
                              (m_pEUCheckinRes->m_responseType == config || m_pEUCheckinRes->m_responseType == error);
    if (orientationStatus == ORIENTATION_STATUS_PORTRAIT || orientationStatus == ORIENTATION_STATUS_PORTRAIT_REVERSE) {
        m_pBannerAdImageLabel->SetPosition(m_AdBannerX + BannerImageStartLocationPortraitX,
                                           m_AdBannerY + BannerImageStartLocationPortraitY);
        m_pBannerAdImageLabel->SetSize(MaxBannerImageWidth, MaxBannerImageHeight);
        m_pBannerAdPanel->SetPosition(m_AdBannerX, m_AdBannerY);
        m_pBannerAdPanel->SetSize(MaxBannerWidthPortrait, MaxBannerHeightPortrait);
        if (showsFailure && m_pBannerFailurePortraitBmp != nullptr) {
            m_pBannerAdPanel->SetBackgroundBitmap(*m_pBannerFailurePortraitBmp);
        }
        if (m_bShowBrowserButton && m_pBannerBrowserButton != nullptr) {
            m_pBannerBrowserButton->SetBounds(m_AdBannerX + BannerButtonLocationPortraitX,
                                              m_AdBannerY + BannerButtonLocationPortraitY, MaxBannerButtonWidthPortrait,
                                              MaxBannerButtonHeightPortrait);
        }
    } else if (orientationStatus == ORIENTATION_STATUS_LANDSCAPE ||
               orientationStatus == ORIENTATION_STATUS_LANDSCAPE_REVERSE) {
        if (!IsLandscapeCornerSet(m_AdBannerLandscapeX, m_AdBannerLandscapeY)) {
            return;
        }
        m_pBannerAdImageLabel->SetPosition(m_AdBannerLandscapeX + BannerImageStartLocationLandscapeX,
                                           m_AdBannerLandscapeY + BannerImageStartLocationLandscapeY);
        m_pBannerAdImageLabel->SetSize(MaxBannerImageWidth, MaxBannerImageHeight);
        m_pBannerAdPanel->SetPosition(m_AdBannerLandscapeX, m_AdBannerLandscapeY);
        m_pBannerAdPanel->SetSize(MaxBannerWidthLandscape, MaxBannerHeightLandscape);
        if (showsFailure && m_pBannerFailureLandscapeBmp != nullptr) {
            m_pBannerAdPanel->SetBackgroundBitmap(*m_pBannerFailureLandscapeBmp);
        }
        if (m_bShowBrowserButton && m_pBannerBrowserButton != nullptr) {
            m_pBannerBrowserButton->SetBounds(m_AdBannerLandscapeX + BannerButtonLocationLandscapeX,
                                              m_AdBannerLandscapeY + BannerButtonLocationLandscapeY,
                                              MaxBannerButtonWidthLandscape, MaxBannerButtonHeightLandscape);
        }
    }
}

void QEXService::OnImageDecodeUrlReceived(Osp::Media::RequestId, Bitmap* pBitmap, result r, const String, const String)
{
    if (IsFailed(r) || pBitmap == nullptr) {
        AppLog("Banner picture download failed: %s", GetErrorMessage(r));
        return;  // the banner keeps what it shows
    }
    if (m_pBannerAdImageLabel == nullptr) {
        return;
    }
    m_pBannerAdImageLabel->SetText(L"");
    m_pBannerAdImageLabel->SetBackgroundBitmap(*pBitmap);  // the label keeps a copy
    m_pBannerAdImageLabel->RequestRedraw(true);
    if (m_pAppForm != nullptr) {
        m_pAppForm->Draw();
        m_pAppForm->Show();
    }
}

}  // namespace Tavro
