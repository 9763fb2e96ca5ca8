#pragma once
// The service tests of the library's own screens: a device showing a rich ad
// with landing and coupon pictures, a coupon code and every action the
// landing page offers, and ways to find, read and touch the screens the
// service put on the frame.

#include <string>
#include <vector>

#include "ServiceTestFixture.h"
#include "UI/BrowserForm.h"
#include "UI/PromoPageForm.h"
#include "UI/RouteMapForm.h"
#include "UI/StoreMapForm.h"
#include "UI/TurnListForm.h"
#include "UI/VoucherForm.h"
#include "vuna/ui/controls/Button.h"
#include "vuna/ui/controls/Form.h"
#include "vuna/ui/controls/Frame.h"
#include "vuna/ui/controls/Label.h"
#include "vuna/ui/controls/ScrollPanel.h"

namespace TavroTest {

class LibraryScreensTest : public ServiceTest {
protected:
    // The rich ad the tests start from: every action of the landing page,
    // both pictures and a coupon code.
    HalvexAdContent RichAd() const
    {
        HalvexAdContent ad;
        ad.bannerPng = ReadPicture("halvex-banner.png");
        ad.landingPng = ReadPicture("halvex-landing.png");
        ad.couponPng = ReadPicture("halvex-coupon.png");
        ad.couponCode = "LATTE-42";
        ad.actions = {{"LANDINGPAGE", ""},
                      {"PHONECALL", "215-555-0199"},
                      {"WEBURL", "http://web.test/"},
                      {"WAPURL", "http://wap.test/"},
                      {"MAP", ""},
                      {"ROUTE", ""},
                      {"COUPONCODE", ""}};
        return ad;
    }

    // The device of that profile with the rich ad on its banner.
    void ShowRichAd(Osp::Ui::Controls::ScreenProfile profile = Osp::Ui::Controls::SCREEN_PROFILE_HIGH)
    {
        ShowRichAd(RichAd(), profile);
    }
    void ShowRichAd(const HalvexAdContent& ad,
                    Osp::Ui::Controls::ScreenProfile profile = Osp::Ui::Controls::SCREEN_PROFILE_HIGH)
    {
        m_server->QueueCheckinAnswer(ScriptedAnswer::Body(HalvexAd(ad)));
        StartAdCycle(profile);
        Settle();
    }

    // Ends the service and the host app (if running), for tables of cases
    // that each start a fresh device.
    void EndDevice()
    {
        Tavro::QEXService::releaseInstance();
        Osp::App::Application::Finish(m_app);
    }

    // A touch on the banner of the host's main form.
    void TouchBanner() { Frame()->Tap(Centre(*Content(m_app.pMainForm))); }
    // The rich ad's banner touched: the landing page shows.
    void OpenLandingPage()
    {
        TouchBanner();
        ASSERT_EQ("IDF_PROMO_PAGE_FORM", CurrentFormName());
    }

    // A screen the service put on the frame, by its resource name; null when
    // the frame has none of that name.
    template <typename FormType = Osp::Ui::Controls::Form>
    FormType* Screen(const wchar_t* resourceId) const
    {
        return dynamic_cast<FormType*>(Frame()->GetControl(resourceId));
    }
    // The name of a form on the frame: its control name (the library's
    // screens), else its title (the host's).
    static std::string NameOf(const Osp::Ui::Controls::Form& form)
    {
        return form.GetName().IsEmpty() ? Utf8(form.GetTitleText()) : Utf8(form.GetName());
    }
    std::string CurrentFormName() const
    {
        const Osp::Ui::Controls::Form* pForm = Frame()->GetCurrentForm();
        return pForm != nullptr ? NameOf(*pForm) : "none";
    }
    // The forms on the frame in the order they were added.
    std::vector<std::string> FormsOnFrame() const
    {
        std::vector<std::string> names;
        for (int i = 0; i < Frame()->GetControlCount(); ++i) {
            if (const auto* pForm = dynamic_cast<const Osp::Ui::Controls::Form*>(Frame()->GetControl(i))) {
                names.push_back(NameOf(*pForm));
            }
        }
        return names;
    }
    static std::vector<std::string> HostForms() { return {"Main", "Second", "Plain"}; }
    static std::vector<std::string> HostAndLibraryForms()
    {
        std::vector<std::string> names = HostForms();
        names.insert(names.end(), LibraryFormIds().begin(), LibraryFormIds().end());
        return names;
    }

    // A child of a screen's scroll panel "IDF_SCROLLPANEL", by index.
    template <typename ControlType>
    ControlType* PanelChild(const wchar_t* resourceId, int index) const
    {
        const Osp::Ui::Controls::Form* pForm = Screen(resourceId);
        const auto* pPanel =
            pForm != nullptr
                ? dynamic_cast<const Osp::Ui::Controls::ScrollPanel*>(pForm->GetControl(L"IDF_SCROLLPANEL"))
                : nullptr;
        return pPanel != nullptr ? dynamic_cast<ControlType*>(pPanel->GetControl(index)) : nullptr;
    }
    // The landing page's buttons, children 3 to 7 of its panel.
    enum LandingButton { CALL = 3, WEB_SITE = 4, MAP_BUTTON = 5, ROUTE_BUTTON = 6, COUPON = 7 };
    Osp::Ui::Controls::Button* LandingButtonOf(LandingButton which) const
    {
        return PanelChild<Osp::Ui::Controls::Button>(L"IDF_PROMO_PAGE_FORM", which);
    }
    // The landing page's enabled buttons by caption, in panel order.
    std::vector<std::string> EnabledLandingButtons() const
    {
        std::vector<std::string> enabled;
        for (LandingButton which : {CALL, WEB_SITE, MAP_BUTTON, ROUTE_BUTTON, COUPON}) {
            const Osp::Ui::Controls::Button* pButton = LandingButtonOf(which);
            if (pButton != nullptr && pButton->IsEnabled()) {
                enabled.push_back(Utf8(pButton->GetText()));
            }
        }
        return enabled;
    }
    void TapLandingButton(LandingButton which)
    {
        Osp::Ui::Controls::Button* pButton = LandingButtonOf(which);
        ASSERT_NE(nullptr, pButton);
        Frame()->Tap(Centre(*pButton));
    }

    // The action reports sent, each as "TYPE sid" (with "cid" and the
    // positions checked where a test cares).
    std::vector<std::string> Reports() const
    {
        std::vector<std::string> reports;
        for (const std::string& url : Sent("enduseractions")) {
            reports.push_back(Param(url, "typ") + " " + Param(url, "sid"));
        }
        return reports;
    }
    // The reports sent but the rich ad's impression.
    std::vector<std::string> ActionReports() const
    {
        std::vector<std::string> reports;
        for (const std::string& report : Reports()) {
            if (report.compare(0, 10, "IMPRESSION") != 0) {
                reports.push_back(report);
            }
        }
        return reports;
    }

    static Osp::Graphics::Point Centre(const Osp::Ui::Control& control)
    {
        const Osp::Graphics::Rectangle r = control.GetAbsoluteBounds();
        return Osp::Graphics::Point(r.x + r.width / 2, r.y + r.height / 2);
    }
};

}  // namespace TavroTest
