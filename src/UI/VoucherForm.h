#pragma once
// The coupon of the current rich ad: its picture and its code. The landing
// page's coupon button shows it; the back softkey returns to the landing
// page. The form keeps no copy of the ad: each refresh reads the service's
// current ad.
//
// Resource "IDF_VOUCHER_FORM": softkey 1 and a scroll panel
// "IDF_SCROLLPANEL" whose child 0 is the picture label and child 1 the code
// label.

#include "vuna/ui/IActionEventListener.h"
#include "vuna/ui/IOrientationEventListener.h"
#include "vuna/ui/controls/Form.h"

namespace Osp { namespace Ui { namespace Controls {
class Label;
class ScrollPanel;
}}}  // namespace Osp::Ui::Controls

namespace Tavro {

class QEXService;

class VoucherForm : public Osp::Ui::Controls::Form,
                    public virtual Osp::Ui::IActionEventListener,
                    public virtual Osp::Ui::IOrientationEventListener {
public:
    VoucherForm();
    ~VoucherForm() override;

    // Builds the form from its resource and takes the service; false (logged)
    // when either is missing.
    bool ConstructForm();
    // Success exactly when the scroll panel and its two labels were found.
    result OnInitializing() override;
    result OnTerminating() override;

    // Shows the current ad's coupon picture (when it has one) and code.
    void RefreshButton();

    void OnActionPerformed(const Osp::Ui::Control& source, int actionId) override;
    void OnOrientationChanged(const Osp::Ui::Control& source, Osp::Ui::OrientationStatus orientationStatus) override;

private:
    static const int COUPON_PAGE_BACK_BUTTON = 100;

    bool InitializeControl();
    void SetCouponSize();

    // All observed: the controls are the form's, the service is the singleton.
    QEXService* m_pQEXService = nullptr;
    Osp::Ui::Controls::ScrollPanel* m_pScrollPanel = nullptr;
    Osp::Ui::Controls::Label* m_pCouponImageLabel = nullptr;
    Osp::Ui::Controls::Label* m_pCouponDetailsLabel = nullptr;
};

}  // namespace Tavro
