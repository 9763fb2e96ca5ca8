// An app whose one form is built in code, carrying the ad banner at the
// bottom of its client area; softkey 0 ends it.
#include <memory>

#include "IAdLocationListener.h"
#include "QEXService.h"
#include "vuna-sim/RunApp.h"
#include "vuna/app/Application.h"
#include "vuna/ui/IActionEventListener.h"
#include "vuna/ui/controls/Form.h"
#include "vuna/ui/controls/Frame.h"
#include "vuna/ui/controls/Label.h"

using Osp::Graphics::Point;
using Osp::Graphics::Rectangle;
using Osp::Ui::Controls::Form;
using Osp::Ui::Controls::Frame;
using Osp::Ui::Controls::Label;
using Tavro::QEXService;

namespace {

// Action id given to softkey 0; OnActionPerformed ends the app only on this value.
const int ACTION_EXIT = 7;
// South of Cape Town: far from any campaign but the test ads.
const double LATITUDE = -34.3568;
const double LONGITUDE = 18.4740;

// Handles its own softkey's actions and answers the ad library's location requests with the
// coordinates it passes to the constructor.
class CodeFormsApp : public Osp::App::Application,
                     public Osp::Ui::IActionEventListener,
                     public Tavro::IAdLocationListener {
public:
    bool OnAppInitializing() override
    {
        // Each control stays in a unique_ptr until its container accepts it, so a failed Construct
        // or Add deletes it; after success, release() leaves ownership with the container.
        std::unique_ptr<Frame> frame(new Frame);
        if (IsFailed(frame->Construct()) || IsFailed(AddFrame(*frame))) {
            return false;
        }
        Frame& appFrame = *frame.release();
        std::unique_ptr<Form> form(new Form);
        if (IsFailed(form->Construct(L"Code forms", true, false)) || IsFailed(appFrame.AddControl(*form))) {
            return false;
        }
        Form& mainForm = *form.release();
        mainForm.SetSoftkeyText(Osp::Ui::Controls::SOFTKEY_0, L"Exit");
        mainForm.SetSoftkeyActionId(Osp::Ui::Controls::SOFTKEY_0, ACTION_EXIT);
        mainForm.AddSoftkeyActionListener(Osp::Ui::Controls::SOFTKEY_0, *this);
        const Rectangle client = mainForm.GetClientAreaBounds();
        std::unique_ptr<Label> label(new Label);
        // The label is inset 8 px on each side and is an eighth of the client width tall; a 480 px
        // wide client gives a 464 x 60 label.
        if (IsFailed(label->Construct(Rectangle(8, 8, client.width - 16, client.width / 8), L"Forms built in code")) ||
            IsFailed(mainForm.AddControl(*label))) {
            return false;
        }
        label.release();
        appFrame.SetCurrentForm(mainForm);

        QEXService* pAds = QEXService::getInstance();
        if (pAds == nullptr) {
            // Without a service instance the app still starts, only without a banner.
            return true;
        }
        const int bannerHeight = appFrame.GetScreenProfile() == Osp::Ui::Controls::SCREEN_PROFILE_LOW ? 40 : 80;
        const Rectangle screen = appFrame.GetCanvasBounds();
        // bars is the height the form's bars take from the screen. The first point puts the banner
        // at the client area's bottom; the second uses the screen width as the height, so once the
        // screen is turned, a 480x800 screen with a 700 px client and an 80 px banner gives y 620
        // and then 300.
        const int bars = screen.height - client.height;
        if (IsFailed(pAds->Constructor(this, &appFrame, &mainForm, LATITUDE, LONGITUDE, L"code-forms", L"test",
                                       L"test-secret", L"http://ads.tavro.test", L"ZA", L"",
                                       Point(0, client.height - bannerHeight),
                                       Point(0, screen.width - bars - bannerHeight)))) {
            // A failed constructor drops the service and the app runs on without ads.
            QEXService::releaseInstance();
        }
        return true;
    }

    bool OnAppTerminating() override
    {
        // Called even when the service was never made or was already released.
        QEXService::releaseInstance();
        return true;
    }

    void OnActionPerformed(const Osp::Ui::Control&, int actionId) override
    {
        if (actionId == ACTION_EXIT) {
            Terminate();
        }
    }

    void OnAdLocationRequested(double& latitude, double& longitude, Osp::Base::String& keyword) override
    {
        latitude = LATITUDE;
        longitude = LONGITUDE;
        // No keyword is sent with these location answers.
        keyword = L"";
    }
};

}  // namespace

int main(int argc, char** argv)
{
    return VunaSim::RunApp<CodeFormsApp>(argc, argv);
}
