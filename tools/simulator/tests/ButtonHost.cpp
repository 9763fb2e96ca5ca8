/*
 * Hosts a small test application on the simulated device: the nested App builds one frame holding
 * a form with a single button and an Exit softkey, and it listens to both. Button presses raise a
 * counter and Exit sets a flag. ButtonHost creates the App in Start, passes it to
 * VunaDevice::Apps, and releases it in Finish, which the destructor also calls. The getters read
 * the App's state and return null, false or 0 when no App is held.
 */
#include "ButtonHost.h"

#include "vuna/app/Application.h"
#include "vuna/device/Apps.h"
#include "vuna/ui/IActionEventListener.h"
#include "vuna/ui/controls/Button.h"
#include "vuna/ui/controls/Form.h"
#include "vuna/ui/controls/Frame.h"

namespace VunaSim {

using Osp::Graphics::Rectangle;
using Osp::Ui::Controls::Button;
using Osp::Ui::Controls::Form;
using Osp::Ui::Controls::Frame;

class ButtonHost::App : public Osp::App::Application, public Osp::Ui::IActionEventListener {
public:
    bool OnAppInitializing() override
    {
        std::unique_ptr<Frame> frame(new Frame);
        // On failure the unique_ptr still owns the frame and deletes it, and false reports that
        // initialization failed.
        if (IsFailed(frame->Construct()) || IsFailed(AddFrame(*frame))) {
            return false;
        }
        Frame& appFrame = *frame.release();
        std::unique_ptr<Form> form(new Form);
        form->Construct("Buttons", true, false);
        form->SetName("ButtonForm");
        form->SetSoftkeyText(Osp::Ui::Controls::SOFTKEY_0, "Exit");
        form->SetSoftkeyActionId(Osp::Ui::Controls::SOFTKEY_0, EXIT_ACTION);
        form->AddSoftkeyActionListener(Osp::Ui::Controls::SOFTKEY_0, *this);
        Button* pButton = new Button;
        pButton->Construct(Rectangle(20, 40, 200, 60), "Press me");
        pButton->SetName("pressButton");
        pButton->SetActionId(PRESS_ACTION);
        pButton->AddActionEventListener(*this);
        form->AddControl(*pButton);
        Form& appForm = *form.release();
        appFrame.AddControl(appForm);
        appFrame.SetCurrentForm(appForm);
        return true;
    }

    // The button and softkey 0 both call this listener, so only actionId tells them apart; any
    // other id is ignored.
    void OnActionPerformed(const Osp::Ui::Control&, int actionId) override
    {
        if (actionId == PRESS_ACTION) {
            ++presses;
        } else if (actionId == EXIT_ACTION) {
            ended = true;
        }
    }

    int presses = 0;
    bool ended = false;
};

ButtonHost::ButtonHost(const std::string& resourceDir) : m_resourceDir(resourceDir) {}

ButtonHost::~ButtonHost()
{
    // Finish does nothing when no App is held, so running it here after an explicit Finish has no
    // further effect.
    Finish();
}

void ButtonHost::Install()
{
    VunaDevice::Apps::Install(L"ButtonApp", L"1.0", m_resourceDir);
}

bool ButtonHost::Start(DeviceObserver&, std::string& error)
{
    // Each start builds a new App, so presses begins at 0 and ended at false.
    m_app.reset(new App);
    const result r = VunaDevice::Apps::Start(*m_app);
    if (IsFailed(r)) {
        error = std::string("the button app did not start: ") + GetErrorMessage(r);
        return false;
    }
    return true;
}

void ButtonHost::Finish()
{
    if (m_app) {
        VunaDevice::Apps::Finish(*m_app);
        m_app.reset();
    }
}

Frame* ButtonHost::GetFrame() const
{
    return m_app ? m_app->GetAppFrame() : nullptr;
}

bool ButtonHost::IsEnded() const
{
    return m_app && m_app->ended;
}

int ButtonHost::GetPresses() const
{
    return m_app ? m_app->presses : 0;
}

}  // namespace VunaSim
