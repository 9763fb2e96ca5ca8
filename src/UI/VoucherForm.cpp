#include "UI/VoucherForm.h"

#include "QEXResponse.h"
#include "QEXService.h"
#include "UI/LibraryFormConstruction.h"
#include "UI/ScrollPanelLayout.h"
#include "vuna/base/Log.h"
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
const int COUPON_IMAGE_SIZE_LOW_RES = 120;

}  // namespace

VoucherForm::VoucherForm() = default;

VoucherForm::~VoucherForm() = default;

bool VoucherForm::ConstructForm()
{
    return ConstructLibraryForm(*this, L"IDF_VOUCHER_FORM", "VoucherForm", m_pQEXService);
}

result VoucherForm::OnInitializing()
{
    return InitializeControl() ? E_SUCCESS : E_FAILURE;
}

bool VoucherForm::InitializeControl()
{
    SetSoftkeyActionId(SOFTKEY_1, COUPON_PAGE_BACK_BUTTON);
    AddSoftkeyActionListener(SOFTKEY_1, *this);

    m_pScrollPanel = dynamic_cast<ScrollPanel*>(GetControl(L"IDF_SCROLLPANEL", false));
    if (m_pScrollPanel == nullptr) {
        AppLogException("IDF_VOUCHER_FORM has no scroll panel IDF_SCROLLPANEL.");
        return false;
    }
    m_pCouponImageLabel = dynamic_cast<Label*>(m_pScrollPanel->GetControl(0));
    m_pCouponDetailsLabel = dynamic_cast<Label*>(m_pScrollPanel->GetControl(1));
    if (m_pCouponImageLabel == nullptr || m_pCouponDetailsLabel == nullptr) {
        AppLogException("IDF_SCROLLPANEL of IDF_VOUCHER_FORM needs labels at 0 and 1.");
        return false;
    }
    SetCouponSize();
    FitScrollPanelToClientArea(*this, *m_pScrollPanel);
    AddOrientationEventListener(*this);
    return true;
}

result VoucherForm::OnTerminating()
{
    RemoveSoftkeyActionListener(SOFTKEY_1, *this);
    RemoveOrientationEventListener(*this);
    return E_SUCCESS;
}

void VoucherForm::SetCouponSize()
{
    if (m_pCouponImageLabel == nullptr || m_pQEXService == nullptr) {
        return;
    }
    const int side = m_pQEXService->m_bIsHighResolution ? COUPON_IMAGE_SIZE_HIGH_RES : COUPON_IMAGE_SIZE_LOW_RES;
    m_pCouponImageLabel->SetSize(side, side);
}

void VoucherForm::RefreshButton()
{
    if (m_pCouponDetailsLabel == nullptr) {
        return;  // a form whose controls were not all found
    }
    SetCouponSize();
    m_pCouponImageLabel->RequestRedraw(true);
    const QEXEndUserCheckinResponse* pAd = m_pQEXService->GetEUCheckinResponse();
    if (pAd != nullptr) {
        if (pAd->m_pCouponBmp != nullptr) {
            m_pCouponImageLabel->SetBackgroundBitmap(*pAd->m_pCouponBmp);
        }
        String code;
        Utility::StringUtil::Utf8ToString(pAd->m_couponCode, code);
        m_pCouponDetailsLabel->SetText(code);
    }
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
