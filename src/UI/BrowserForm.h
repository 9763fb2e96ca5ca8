#pragma once
// A form holding a web view with back and forward buttons, laid out for the
// screen profile and the orientation. The service puts it on the frame with
// its other screens and takes it off with them; no view of the service shows
// it (the web site action hands the address to the device's browser), so
// what counts is that it builds and lays its web view out.
//
// Resource "IDF_BROWSER_FORM": softkey 1 and two buttons named
// "IDF_BUTTON_BACK" and "IDF_BUTTON_FORWARD". The forward button's width
// says which layout the resource is drawn for: wider than 299 pixels on a
// high-resolution screen (119 on a low-resolution one) means landscape.

#include "vuna/ui/IActionEventListener.h"
#include "vuna/ui/IOrientationEventListener.h"
#include "vuna/ui/controls/Form.h"

namespace Osp { namespace Ui { namespace Controls {
class Button;
}}}  // namespace Osp::Ui::Controls

namespace Osp { namespace Web { namespace Controls {
class Web;
}}}  // namespace Osp::Web::Controls

namespace Tavro {

class QEXService;

class BrowserForm : public Osp::Ui::Controls::Form,
                    public virtual Osp::Ui::IOrientationEventListener,
                    public virtual Osp::Ui::IActionEventListener {
public:
    BrowserForm();
    ~BrowserForm() override;

    // Builds the form from its resource and takes the service; false (logged)
    // when either is missing.
    bool ConstructForm();
    // Success exactly when both buttons were found and the web view was made
    // and put on the form.
    result OnInitializing() override;
    result OnTerminating() override;

    // Lays the web view out for the new orientation.
    void OnOrientationChanged(const Osp::Ui::Control& source, Osp::Ui::OrientationStatus orientationStatus) override;
    // The form is never shown, so its buttons and softkey do nothing.
    void OnActionPerformed(const Osp::Ui::Control& source, int actionId) override;

private:
    static const int WEB_PAGE_BACK_BUTTON = 100;
    static const int WEB_PAGE_FORWARD_BUTTON = 101;
    static const int WEB_PAGE_SOFTKEY_BACK_BUTTON = 102;

    bool InitializeControl();

    QEXService* m_pQEXService = nullptr;                    // the singleton; observed
    Osp::Web::Controls::Web* m_pWeb = nullptr;              // made here; the form's once added
    Osp::Ui::Controls::Button* m_pButtonBack = nullptr;     // the form's
    Osp::Ui::Controls::Button* m_pButtonForward = nullptr;  // the form's
};

}  // namespace Tavro
