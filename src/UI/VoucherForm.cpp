/*
 * Shows the service's current ad coupon in a scroll panel kept centred in the client area.
 * InitializeControl finds the picture and code labels, sizes the picture for the screen and starts
 * listening for orientation. Refresh fills both labels from the ad; each orientation change
 * resizes and recentres.
 */
#include "UI/VoucherForm.h"

#include "QEXResponse.h"
#include "QEXService.h"
#include "UI/ScrollPanelLayout.h"
#include "vuna/base/StringUtil.h"
#include "vuna/ui/controls/Label.h"
#include "vuna/ui/controls/ScrollPanel.h"

using namespace Osp::Base;
using namespace Osp::Ui;
using namespace Osp::Ui::Controls;

namespace Tavro {

namespace {

// Side of the square coupon picture.
const int COUPON_IMAGE_SIZE_HIGH_RES = 216;
// Picked by the service's resolution flag in SetCouponSize.
const int COUPON_IMAGE_SIZE_LOW_RES = 120;

}  // namespace

VoucherForm::VoucherForm() : LibraryForm("VoucherForm", L"IDF_VOUCHER_FORM", COUPON_PAGE_BACK_BUTTON) {}

VoucherForm::~VoucherForm() = default;

bool VoucherForm::InitializeControl()
{
    m_pScrollPanel = FindScrollPanel(L"IDF_SCROLLPANEL");
    if (m_pScrollPanel == nullptr) {
        return false;
    }
    m_pCouponImageLabel = FindLabel(*m_pScrollPanel, 0);
    // Child 1 is looked up only when child 0 exists, so one null check covers both.
    m_pCouponDetailsLabel = m_pCouponImageLabel != nullptr ? FindLabel(*m_pScrollPanel, 1) : nullptr;
    if (m_pCouponDetailsLabel == nullptr) {
        return false;
    }
    SetCouponSize();
    FitScrollPanelToClientArea(*this, *m_pScrollPanel);
    // Listening starts only once every control was found.
    ListenToOrientation(*this);
    return true;
}

void VoucherForm::SetCouponSize()
{
    // Without a picture label or a service the resource's size stays.
    if (m_pCouponImageLabel == nullptr || m_pQEXService == nullptr) {
        return;
    }
    const int side = m_pQEXService->m_bIsHighResolution ? COUPON_IMAGE_SIZE_HIGH_RES : COUPON_IMAGE_SIZE_LOW_RES;
    m_pCouponImageLabel->SetSize(side, side);
}

void VoucherForm::Refresh()
{
    if (m_pCouponDetailsLabel == nullptr) {
        return;  // a form whose controls were not all found
    }
    // A found code label implies a found picture label, so the picture needs no check of its own.
    SetCouponSize();
    m_pCouponImageLabel->RequestRedraw(true);
    const QEXEndUserCheckinResponse* pAd = m_pQEXService->GetEUCheckinResponse();
    // Without an ad both labels keep what they showed; an ad without a picture keeps the previous
    // background.
    if (pAd != nullptr) {
        if (pAd->m_pCouponBmp != nullptr) {
            m_pCouponImageLabel->SetBackgroundBitmap(*pAd->m_pCouponBmp);
        }
        String code;
        // The code is held as UTF-8 and converted for the label.
        Utility::StringUtil::Utf8ToString(pAd->m_couponCode, code);
        m_pCouponDetailsLabel->SetText(code);
    }
    // The whole form is redrawn after the label changes, then drawn and shown at once.
    RequestRedraw(true);
    Draw();
    Show();
}

void VoucherForm::OnActionPerformed(const Control&, int actionId)
{
    if (actionId == COUPON_PAGE_BACK_BUTTON && m_pQEXService != nullptr) {
        m_pQEXService->SwitchView(QEXService::LANDINGPAGE_MODE);
    }
}

void VoucherForm::OnOrientationChanged(const Control&, OrientationStatus)
{
    if (m_pCouponImageLabel == nullptr) {
        return;
    }
    SetCouponSize();
    FitScrollPanelToClientArea(*this, *m_pScrollPanel);
    m_pCouponImageLabel->RequestRedraw(true);
    Draw();
    Show();
}

}  // namespace Tavro
