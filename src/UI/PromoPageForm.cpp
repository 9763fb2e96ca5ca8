/*
 * Fills and drives the landing page from the service's current ad. InitializeControl finds the
 * scroll panel's children by index and leaves every button disabled. Refresh fills the page once
 * per ad, guarded by the ad's m_bIsLandingPageDrawn flag, and enables each button whose action
 * Offers finds in the ad. A button press reports its action through ReportAction and switches the
 * service's view, testing an AliveCheck after each step that may hand off to another application.
 */
#include "UI/PromoPageForm.h"

#include "QEXRequest.h"
#include "QEXResponse.h"
#include "QEXService.h"
#include "UI/ScrollPanelLayout.h"
#include "vuna/base/StringUtil.h"
#include "vuna/ui/controls/Button.h"
#include "vuna/ui/controls/Label.h"
#include "vuna/ui/controls/ScrollPanel.h"

using namespace Osp::Base;
using namespace Osp::Ui;
using namespace Osp::Ui::Controls;

namespace Tavro {

namespace {

// Side of the square landing picture.
const int IMAGE_SIZE_HIGH_RES = 216;
const int IMAGE_SIZE_LOW_RES = 120;

// Converts the ad's UTF-8 text to the platform string the labels take.
String ToPlatformString(const std::string& utf8)
{
    String text;
    Utility::StringUtil::Utf8ToString(utf8, text);
    return text;
}

}  // namespace

PromoPageForm::PromoPageForm() : LibraryForm("PromoPageForm", L"IDF_PROMO_PAGE_FORM", LANDING_PAGE_BACK_BUTTON) {}

PromoPageForm::~PromoPageForm() = default;

bool PromoPageForm::InitializeControl()
{
    m_pScrollPanel = FindScrollPanel(L"IDF_SCROLLPANEL");
    if (m_pScrollPanel == nullptr) {
        return false;
    }
    Label** const labels[] = {&m_pAdNameLabel, &m_pAdImageLabel, &m_pAdDetailsLabel};
    // Children 0, 1 and 2 are the name, picture and details labels; the first one missing fails
    // initialisation.
    for (int index = 0; index < 3; ++index) {
        *labels[index] = FindLabel(*m_pScrollPanel, index);
        if (*labels[index] == nullptr) {
            return false;
        }
    }
    struct ButtonSlot {
        Button** field;
        int actionId;
    };
    const ButtonSlot buttons[] = {
        {&m_pButtonCall, LANDING_PAGE_CALL_BUTTON},     {&m_pButtonWebSite, LANDING_PAGE_URL_BUTTON},
        {&m_pButtonLocate, LANDING_PAGE_LOCATE_BUTTON}, {&m_pButtonRoute, LANDING_PAGE_ROUTE_BUTTON},
        {&m_pButtonCoupon, LANDING_PAGE_COUPON_BUTTON},
    };
    // The buttons follow the labels at indices 3 to 7, in the order of the table.
    int index = 3;
    for (const ButtonSlot& slot : buttons) {
        *slot.field = FindButton(*m_pScrollPanel, index++);
        if (*slot.field == nullptr) {
            return false;
        }
        (*slot.field)->SetEnabled(false);
        ListenToButton(**slot.field, slot.actionId);
    }

    SetAdSize();
    FitScrollPanelToClientArea(*this, *m_pScrollPanel);
    ListenToOrientation(*this);
    return true;
}

void PromoPageForm::SetAdSize()
{
    if (m_pAdImageLabel == nullptr || m_pQEXService == nullptr) {
        return;
    }
    // The picture label is square: 216 by 216 at high resolution, else 120 by 120.
    const int side = m_pQEXService->m_bIsHighResolution ? IMAGE_SIZE_HIGH_RES : IMAGE_SIZE_LOW_RES;
    m_pAdImageLabel->SetSize(side, side);
}

void PromoPageForm::ResetButtons()
{
    // Every pointer is dereferenced, so this is called only from Refresh, after its check that the
    // controls were found.
    for (Button* pButton : {m_pButtonWebSite, m_pButtonCall, m_pButtonRoute, m_pButtonLocate, m_pButtonCoupon}) {
        pButton->SetEnabled(false);
    }
}

bool PromoPageForm::Offers(EUserActionType action) const
{
    const QEXEndUserCheckinResponse* pAd = m_pQEXService->GetEUCheckinResponse();
    // Takes the entry of enUserActionType at action - 1 and tests whether the ad's string of
    // click-action types contains it anywhere; without an ad nothing is offered. The service is
    // dereferenced unchecked, so each caller checks it first.
    return pAd != nullptr && pAd->m_clickActionResponseTypes.find(enUserActionType[action - 1]) != std::string::npos;
}

void PromoPageForm::Refresh()
{
    QEXEndUserCheckinResponse* pAd = m_pQEXService != nullptr ? m_pQEXService->GetEUCheckinResponse() : nullptr;
    // m_pButtonCoupon is the last control InitializeControl sets, so when it is non-null every
    // other label and button was found too.
    if (pAd == nullptr || m_pButtonCoupon == nullptr) {
        return;  // no ad, or a form whose controls were not all found
    }
    QEXEndUserCheckinResponse& ad = *pAd;
    // The flag lives on the service's ad, not on the form, so it outlasts this call and is cleared
    // by Back.
    if (ad.m_bIsLandingPageDrawn) {
        // Filled for this ad already: buttons and texts stay as they are.
        if (ad.m_pLandingPageBmp != nullptr) {
            SetAdSize();
            m_pAdImageLabel->SetBackgroundBitmap(*ad.m_pLandingPageBmp);
            m_pAdImageLabel->RequestRedraw(true);
        }
        return;
    }

    ResetButtons();
    ad.m_bIsLandingPageDrawn = true;
    SetAdSize();
    if (ad.m_pLandingPageBmp != nullptr) {
        m_pAdImageLabel->SetBackgroundBitmap(*ad.m_pLandingPageBmp);
    }
    m_pAdImageLabel->RequestRedraw(true);

    // A store without a position has no map and no way there.
    const bool storeLocated = m_pQEXService->HasStoreLocation();
    m_pButtonWebSite->SetEnabled(Offers(WEBURL) || Offers(WAPURL));
    m_pButtonCall->SetEnabled(Offers(PHONECALL));
    // Route and map need both the ad's offer and a store position; the web button accepts either
    // kind of address.
    m_pButtonRoute->SetEnabled(Offers(ROUTE) && storeLocated);
    m_pButtonLocate->SetEnabled(Offers(MAP) && storeLocated);
    m_pButtonCoupon->SetEnabled(Offers(COUPONCODE));

    m_pAdNameLabel->SetText(ToPlatformString(ad.m_advertiserName));
    m_pAdDetailsLabel->SetText(ToPlatformString(ad.GetAdDetails()));

    RequestRedraw(true);
    Draw();
    Show();
}

void PromoPageForm::ReportAction(EUserActionType action, const std::string& storeFrontId)
{
    const QEXEndUserCheckinResponse* pAd = m_pQEXService->GetEUCheckinResponse();
    const QEXEndUserCheckinRequest* pRequest = m_pQEXService->GetEUCheckinRequest();
    if (pAd == nullptr || pRequest == nullptr) {
        return;
    }
    // The report carries the ad's coordinates, its campaign, the given store-front id and the
    // check-in request's coordinates.
    m_pQEXService->SendEndUserActionResponse(pAd->m_latitude, pAd->m_longitude, action, pAd->m_campaignId, storeFrontId,
                                             pRequest->m_reqLatitude, pRequest->m_reqLongitude);
}

void PromoPageForm::OnActionPerformed(const Control&, int actionId)
{
    // Only the six ids from 100 to 105 are handled.
    if (actionId < LANDING_PAGE_BACK_BUTTON || actionId > LANDING_PAGE_COUPON_BUTTON || m_pQEXService == nullptr) {
        return;
    }
    QEXEndUserCheckinResponse* pAd = m_pQEXService->GetEUCheckinResponse();
    if (pAd == nullptr) {
        return;
    }
    // Every step below may end in a hand-off to another application, and
    // whoever watches those may release the service. An action is reported
    // only when it happened: the screen shown, the call or the address
    // handed over.
    const QEXService::AliveCheck alive(*m_pQEXService);
    switch (actionId) {
    case LANDING_PAGE_BACK_BUTTON:
        m_pQEXService->SwitchView(QEXService::APPLICATION_MODE);
        if (!alive.IsAlive()) {
            return;
        }
        // Cleared only once the service is known to survive the view switch; the next display of
        // this ad then fills the page anew.
        pAd->m_bIsLandingPageDrawn = false;
        // Takes this form off the frame too; it is deleted once this event is over.
        m_pQEXService->RemoveUIForm();
        break;
    case LANDING_PAGE_CALL_BUTTON: {
        const bool called = m_pQEXService->MakeVoiceCall();
        // alive is tested first because Offers reads the service, which must not be touched once
        // released.
        if (alive.IsAlive() && called && Offers(PHONECALL)) {
            ReportAction(PHONECALL, pAd->m_storeFrontId);
        }
        break;
    }
    case LANDING_PAGE_ROUTE_BUTTON:
        if (!m_pQEXService->CanShowMap(QEXService::ROUTE_MODE)) {
            break;
        }
        // The report is sent before the view switch, and the switch happens only if the service is
        // still alive after it.
        if (Offers(ROUTE)) {
            ReportAction(ROUTE, pAd->m_storeFrontId);
        }
        if (alive.IsAlive()) {
            m_pQEXService->SwitchView(QEXService::ROUTE_MODE);
        }
        break;
    case LANDING_PAGE_LOCATE_BUTTON:
        if (!m_pQEXService->CanShowMap(QEXService::LOCATE_MODE)) {
            break;
        }
        if (Offers(MAP)) {
            ReportAction(MAP, pAd->m_storeFrontId);
        }
        if (alive.IsAlive()) {
            m_pQEXService->SwitchView(QEXService::LOCATE_MODE);
        }
        break;
    case LANDING_PAGE_URL_BUTTON: {
        // Which address the report names follows the choice as it stood when
        // the button was pressed.
        const bool usesWap = pAd->m_bIsUsingWAPUrl;
        const bool opened = m_pQEXService->OpenAdAddressInBrowser();
        if (!alive.IsAlive() || !opened) {
            break;
        }
        // WAP is reported when the ad used it and offers it, else the web address when that is
        // offered. Example: usesWap true with only WEBURL offered reports WEBURL. Actions not tied
        // to a store send the store-front id "0".
        if (usesWap && Offers(WAPURL)) {
            ReportAction(WAPURL, "0");
        } else if (Offers(WEBURL)) {
            ReportAction(WEBURL, "0");
        }
        break;
    }
    case LANDING_PAGE_COUPON_BUTTON:
        // As on the map buttons, the coupon report goes out before the view switch.
        if (Offers(COUPONCODE)) {
            ReportAction(COUPONCODE, "0");
        }
        if (alive.IsAlive()) {
            m_pQEXService->SwitchView(QEXService::COUPON_MODE);
        }
        break;
    default:
        break;
    }
}

void PromoPageForm::OnOrientationChanged(const Control&, OrientationStatus)
{
    if (m_pAdImageLabel == nullptr) {
        return;
    }
    // A turn changes the client area, so the picture is sized again and the panel refitted before
    // redrawing.
    SetAdSize();
    FitScrollPanelToClientArea(*this, *m_pScrollPanel);
    m_pAdImageLabel->RequestRedraw(true);
    Draw();
    Show();
}

}  // namespace Tavro
