#pragma once
// The coupon of the current rich ad: its picture and its code. The landing
// page's coupon button shows it; the back softkey returns to the landing
// page. The form keeps no copy of the ad: each refresh reads the service's
// current ad.
//
// Resource "IDF_VOUCHER_FORM": softkey 1 and a scroll panel
// "IDF_SCROLLPANEL" whose child 0 is the picture label and child 1 the code
// label.

#include "UI/LibraryForm.h"

namespace Tavro {

class VoucherForm : public LibraryForm, public virtual Osp::Ui::IOrientationEventListener {
public:
    VoucherForm();
    ~VoucherForm() override;

    // Shows the current ad's coupon picture (when it has one) and code.
    void Refresh() override;
    void RefreshButton() { Refresh(); }

    void OnActionPerformed(const Osp::Ui::Control& source, int actionId) override;
    void OnOrientationChanged(const Osp::Ui::Control& source, Osp::Ui::OrientationStatus orientationStatus) override;

private:
    static const int COUPON_PAGE_BACK_BUTTON = 100;

    // The scroll panel and its two labels; true when all were found.
    bool InitializeControl() override;
    void SetCouponSize();

    // All observed: the controls are the form's.
    Osp::Ui::Controls::ScrollPanel* m_pScrollPanel = nullptr;
    Osp::Ui::Controls::Label* m_pCouponImageLabel = nullptr;
    Osp::Ui::Controls::Label* m_pCouponDetailsLabel = nullptr;
};

}  // namespace Tavro
