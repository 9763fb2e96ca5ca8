// The ad banner on host forms: building it, following the host's form and
// the device's orientation, touches, and the downloaded banner picture.

#include <memory>
#include <new>

#include "QEXAdPref.h"
#include "QEXRequest.h"
#include "QEXResponse.h"
#include "QEXService.h"
#include "vuna/app/Application.h"
#include "vuna/base/Log.h"
#include "vuna/ui/controls/Button.h"
#include "vuna/ui/controls/Form.h"
#include "vuna/ui/controls/Frame.h"
#include "vuna/ui/controls/Label.h"

using namespace Osp::Base;
using namespace Osp::Graphics;
using namespace Osp::Ui;
using namespace Osp::Ui::Controls;

namespace Tavro {

namespace {

// The same blue-grey that PaintCurrentAd paints on the banner. It fills the panel and the content
// label until an ad's picture or text covers them.
const Color BANNER_BACKGROUND(70, 95, 119, 255);
// The button waits off screen until an ad needs it.
const int HIDDEN_BUTTON_POSITION = 810;

// A landscape corner counts as set when either coordinate is non-negative. For example, (-1, -1)
// is unset, while (-1, 0) or (20, -5) is set. AddFormForAdBanner uses this to decide whether to
// follow the device's turns, and OnOrientationChanged uses it to decide whether to lay out for
// landscape.
bool IsLandscapeCornerSet(int x, int y)
{
    return x >= 0 || y >= 0;
}

// A banner label with empty text, or the construction's failure.
result MakeLabel(const Rectangle& bounds, std::unique_ptr<Label>& pLabel)
{
    // If the allocation fails, pLabel stays empty and the result is E_FAILURE. If Construct fails,
    // pLabel still holds the label, and the caller's unique_ptr deletes it on return.
    pLabel.reset(new (std::nothrow) Label());
    return pLabel ? pLabel->Construct(bounds, L"") : E_FAILURE;
}

// Puts the control on the form, which owns it from then on (added observes
// it). A control the form refuses is deleted.
template <typename ControlType>
result AddToForm(Form& form, std::unique_ptr<ControlType>& pControl, ControlType*& added, const char* what)
{
    // If the form refuses the control, added is left untouched.
    const result r = form.AddControl(*pControl);
    if (IsFailed(r)) {
        AppLogException("The form refused the banner's %s: %s", what, GetErrorMessage(r));
        pControl.reset();
        return r;
    }
    // Once the form owns the control, the unique_ptr must give it up, or it would delete a control
    // the form still holds.
    added = pControl.release();
    return r;
}

// Whether pControl is (still) one of container's children.
bool HasChild(const Container& container, const Control* pControl)
{
    // Only addresses are compared and pControl is never dereferenced. This is why
    // UnregisterBanners can ask about controls that may already be gone with their form.
    for (int i = 0; i < container.GetControlCount(); ++i) {
        if (container.GetControl(i) == pControl) {
            return true;
        }
    }
    return false;
}

}  // namespace

result QEXService::BuildBanner(Form* pForm, const Point& corner, bool isFirstBanner)
{
    try {
        // The registration is recorded before any control is made. A banner that fails halfway
        // still leaves its form and the controls that reached it, for UnregisterBanners to detach.
        m_bannerRegistrations.push_back(BannerRegistration());
    } catch (const std::bad_alloc&) {
        AppLogException("Ad Banner construction failed\n ");
        return E_OUT_OF_MEMORY;
    }
    // This reference stays valid only because nothing is appended to m_bannerRegistrations before
    // this method returns.
    BannerRegistration& banner = m_bannerRegistrations.back();
    banner.pForm = pForm;

    std::unique_ptr<Label> pPanel;
    result r = MakeLabel(Rectangle(corner.x, corner.y, MaxBannerWidthPortrait, MaxBannerHeightPortrait), pPanel);
    if (IsFailed(r)) {
        AppLogException("Ad Banner construction failed\n ");
        return r;
    }
    // Banners on later forms get a text size of 0. The first banner keeps the label's default text
    // setting.
    if (!isFirstBanner) {
        pPanel->SetTextConfig(0, LABEL_TEXT_STYLE_NORMAL);
    }
    pPanel->SetBackgroundColor(BANNER_BACKGROUND);
    pPanel->SetName(L"MainBannerControl");
    pPanel->AddTouchEventListener(*this);
    r = AddToForm(*pForm, pPanel, banner.pPanel, "panel");
    if (IsFailed(r)) {
        return r;
    }

    std::unique_ptr<Label> pContent;
    r = MakeLabel(Rectangle(corner.x + BannerImageStartLocationPortraitX, corner.y + BannerImageStartLocationPortraitY,
                            MaxBannerImageWidth, MaxBannerImageHeight),
                  pContent);
    if (IsFailed(r)) {
        AppLogException("Ad Banner construction failed\n ");
        return r;
    }
    pContent->SetBackgroundColor(BANNER_BACKGROUND);
    pContent->SetName(L"BannerImageControl");
    pContent->AddTouchEventListener(*this);
    r = AddToForm(*pForm, pContent, banner.pContent, "content label");
    if (IsFailed(r)) {
        return r;
    }

    std::unique_ptr<Button> pButton(new (std::nothrow) Button());
    if (!pButton) {
        AppLogException("Ad Banner Browser Button construction failed\n ");
        return E_FAILURE;
    }
    // The button starts at (810, 810), off screen, at the portrait size. PaintCurrentAd and
    // OnOrientationChanged move it into place only while m_bShowBrowserButton is set.
    r = pButton->Construct(Rectangle(HIDDEN_BUTTON_POSITION, HIDDEN_BUTTON_POSITION, MaxBannerButtonWidthPortrait,
                                     MaxBannerButtonHeightPortrait),
                           L"");
    if (IsFailed(r)) {
        AppLogException("Ad Banner Browser Button construction failed\n ");
        return r;
    }
    pButton->SetName(L"BannerButtonControl");
    pButton->SetActionId(AD_BANNER_BROWSER_BUTTON);
    pButton->SetEnabled(true);
    pButton->AddActionEventListener(*this);
    // Only the first banner gets the browser bitmaps here. Buttons on other forms get theirs when
    // PaintCurrentAd paints an ad on them.
    if (isFirstBanner) {
        if (m_pBrowerButtonNormalBmp) {
            pButton->SetNormalBackgroundBitmap(*m_pBrowerButtonNormalBmp);
        }
        if (m_pBrowerButtonPressedBmp) {
            pButton->SetPressedBackgroundBitmap(*m_pBrowerButtonPressedBmp);
        }
    }
    r = AddToForm(*pForm, pButton, banner.pButton, "button");
    if (IsFailed(r)) {
        return r;
    }

    // Only the first banner becomes the one the ad cycle paints. Banners on other forms become
    // current through SwitchForm, which finds them by the names set above.
    if (isFirstBanner) {
        m_pBannerAdPanel = banner.pPanel;
        m_pBannerAdImageLabel = banner.pContent;
        m_pBannerBrowserButton = banner.pButton;
    }
    return r;
}

// If the listener cannot be added, no registration is marked. UnregisterBanners then removes the
// listener only from forms where adding it succeeded.
void QEXService::FollowOrientation(Form& form)
{
    if (IsFailed(form.AddOrientationEventListener(*this))) {
        AppLogException("The banner will not follow the device's turns on this form.");
        return;
    }
    // The banner just built on this form is the last one recorded.
    for (auto it = m_bannerRegistrations.rbegin(); it != m_bannerRegistrations.rend(); ++it) {
        if (it->pForm == &form) {
            it->followsOrientation = true;
            return;
        }
    }
}

void QEXService::UnregisterBanners()
{
    // Forms leave the app's frame only by being deleted, with their
    // controls; when the app has ended, its frame and forms are gone. A
    // control leaves its form the same way.
    Osp::App::Application* pApp = Osp::App::Application::GetInstance();
    // With no application or frame, every registration is skipped and only the list is cleared.
    const Frame* pFrame = pApp != nullptr ? pApp->GetAppFrame() : nullptr;
    for (const BannerRegistration& banner : m_bannerRegistrations) {
        if (pFrame == nullptr || !HasChild(*pFrame, banner.pForm)) {
            continue;
        }
        // Each listener is removed only where it was added: orientation where it was marked, and
        // touch or action only on controls that are still children of the form.
        if (banner.followsOrientation) {
            banner.pForm->RemoveOrientationEventListener(*this);
        }
        if (HasChild(*banner.pForm, banner.pPanel)) {
            banner.pPanel->RemoveTouchEventListener(*this);
        }
        if (HasChild(*banner.pForm, banner.pContent)) {
            banner.pContent->RemoveTouchEventListener(*this);
        }
        if (HasChild(*banner.pForm, banner.pButton)) {
            banner.pButton->RemoveActionEventListener(*this);
        }
    }
    m_bannerRegistrations.clear();
}

bool QEXService::AddFormForAdBanner(Form* pForm)
{
    if (pForm == nullptr) {
        return false;
    }
    // Banners added here sit at the portrait corner and are not made current. Painting on them
    // waits for SwitchForm.
    if (IsFailed(BuildBanner(pForm, Point(m_AdBannerX, m_AdBannerY), false))) {
        return false;
    }
    // The flag stays off until the next painted ad sets it. Until then, PaintCurrentAd's button
    // placement and orientation changes leave the button off screen.
    m_bShowBrowserButton = false;
    if (IsLandscapeCornerSet(m_AdBannerLandscapeX, m_AdBannerLandscapeY)) {
        FollowOrientation(*pForm);
    }
    return true;
}

bool QEXService::SwitchForm(Form* pForm)
{
    if (pForm == nullptr) {
        return false;
    }
    m_pAppForm = pForm;
    // Each dynamic_cast gives null when the form has no control of that name or type. The
    // current-banner pointers are then null, so PaintCurrentAd's banner updates and
    // OnOrientationChanged skip this form.
    m_pBannerAdPanel = dynamic_cast<Label*>(pForm->GetControl(L"MainBannerControl", false));
    m_pBannerAdImageLabel = dynamic_cast<Label*>(pForm->GetControl(L"BannerImageControl", false));
    m_pBannerBrowserButton = dynamic_cast<Button*>(pForm->GetControl(L"BannerButtonControl", false));
    // Marking the ad new lets PaintCurrentAd start the image ad's download again, so the picture
    // appears on this form's label too.
    if (m_pEUCheckinRes != nullptr) {
        m_pEUCheckinRes->m_bNewAd = true;
    }
    // Only the current ad is painted: a form switch is no answer, so during
    // the configuration wait it starts nothing.
    PaintCurrentAd();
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

// Both the panel and content label touches and the button's action end here. The action taken
// depends on the kind of the last answer, not on which control was touched.
void QEXService::OnBannerTouched()
{
    if (m_pEUCheckinRes == nullptr) {
        return;
    }
    QEXEndUserCheckinResponse& ad = *m_pEUCheckinRes;
    switch (ad.m_responseType) {
    case halvex:
        // The landing page opens only if its six screens were all built and put on the frame.
        if (InitializeUIForms()) {
            SwitchView(LANDINGPAGE_MODE);
            // The landing-page action is reported only when its name appears within the answer's
            // click-action text. The lookup uses the same action - 1 index as
            // SendEndUserActionResponse.
            if (ad.m_clickActionResponseTypes.find(enUserActionType[LANDINGPAGE - 1]) != std::string::npos) {
                SendEndUserActionResponse(ad.m_latitude, ad.m_longitude, LANDINGPAGE, ad.m_campaignId,
                                          ad.m_storeFrontId, m_EUCheckinReq->m_reqLatitude,
                                          m_EUCheckinReq->m_reqLongitude);
            }
        }
        break;
    case text:
    case image:
        // Text and image ads open the browser screen. No report is sent from here.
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
    // Configuration and error answers show the failure picture for the new orientation. Other
    // answers keep their background.
    const bool showsFailure = m_pEUCheckinRes != nullptr &&
                              (m_pEUCheckinRes->m_responseType == config || m_pEUCheckinRes->m_responseType == error);
    // Both portrait directions get the same layout, which is positioned relative to the portrait
    // corner (m_AdBannerX, m_AdBannerY).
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
        // Without a landscape corner, a turn to landscape changes nothing and the banner keeps its
        // portrait layout.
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
    // On a failed or empty download the label is left as it was. The image ad's m_bNewAd was
    // already cleared, so only a new ad or a form switch tries again.
    if (IsFailed(r) || pBitmap == nullptr) {
        AppLog("Banner picture download failed: %s", GetErrorMessage(r));
        return;  // the banner keeps what it shows
    }
    // The picture arrives asynchronously and may outlive the current banner, for example after
    // SwitchForm found no content label.
    if (m_pBannerAdImageLabel == nullptr) {
        return;
    }
    m_pBannerAdImageLabel->SetText(L"");
    m_pBannerAdImageLabel->SetBackgroundBitmap(*pBitmap);  // the label keeps a copy
    m_pBannerAdImageLabel->RequestRedraw(true);
    if (m_pAppForm != nullptr) {
        // Drawing runs the host form's own drawing, which may release the service.
        const AliveCheck alive(*this);
        m_pAppForm->Draw();
        if (!alive.IsAlive()) {
            return;
        }
        // Show is reached only after Draw has returned with the service still alive.
        m_pAppForm->Show();
    }
}

}  // namespace Tavro
