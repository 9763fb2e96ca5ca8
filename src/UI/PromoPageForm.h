#pragma once
// The landing page of the current rich ad: the advertiser's name, the
// landing picture, the store's details and five buttons (call, web site,
// map, route, coupon), each enabled only when the ad offers its action. A
// button reports its action to the ad server and then opens its view; the
// back softkey returns to the host's form and takes the library's screens
// off the frame.
//
// The service makes the form, puts it on the frame and refreshes it each
// time it shows it (see LibraryForm). The form keeps no copy of the ad: it
// reads the service's current ad each time.
//
// Resource "IDF_PROMO_PAGE_FORM": softkey 1 and a scroll panel
// "IDF_SCROLLPANEL" whose children are, by index, 0 the name label, 1 the
// picture label, 2 the details label, then the call, web site, map, route
// and coupon buttons (3 to 7).

#include <string>

#include "QEXConstants.h"
#include "UI/LibraryForm.h"

namespace Tavro {

class PromoPageForm : public LibraryForm, public virtual Osp::Ui::IOrientationEventListener {
public:
    PromoPageForm();
    ~PromoPageForm() override;

    // Fills the page on the first display of an ad; a later display of the
    // same ad only puts the picture back.
    void Refresh() override;
    void RefreshButtons() { Refresh(); }

    void OnActionPerformed(const Osp::Ui::Control& source, int actionId) override;
    void OnOrientationChanged(const Osp::Ui::Control& source, Osp::Ui::OrientationStatus orientationStatus) override;

private:
    static const int LANDING_PAGE_BACK_BUTTON = 100;
    static const int LANDING_PAGE_CALL_BUTTON = 101;
    static const int LANDING_PAGE_ROUTE_BUTTON = 102;
    static const int LANDING_PAGE_LOCATE_BUTTON = 103;
    static const int LANDING_PAGE_URL_BUTTON = 104;
    static const int LANDING_PAGE_COUPON_BUTTON = 105;

    // The scroll panel, its three labels and five buttons; true when all were found.
    bool InitializeControl() override;
    void ResetButtons();
    void SetAdSize();
    // Reports an action of the current ad with the given store-front id text.
    void ReportAction(EUserActionType action, const std::string& storeFrontId);
    // Whether the current ad offers the action.
    bool Offers(EUserActionType action) const;

    // All observed: the controls are the form's.
    Osp::Ui::Controls::ScrollPanel* m_pScrollPanel = nullptr;
    Osp::Ui::Controls::Label* m_pAdNameLabel = nullptr;
    Osp::Ui::Controls::Label* m_pAdImageLabel = nullptr;
    Osp::Ui::Controls::Label* m_pAdDetailsLabel = nullptr;
    Osp::Ui::Controls::Button* m_pButtonCall = nullptr;
    Osp::Ui::Controls::Button* m_pButtonWebSite = nullptr;
    Osp::Ui::Controls::Button* m_pButtonLocate = nullptr;
    Osp::Ui::Controls::Button* m_pButtonRoute = nullptr;
    Osp::Ui::Controls::Button* m_pButtonCoupon = nullptr;
};

}  // namespace Tavro
