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

#include "UI/LibraryForm.h"

namespace Osp { namespace Web { namespace Controls {
class Web;
}}}  // namespace Osp::Web::Controls

namespace Tavro {

class BrowserForm : public LibraryForm, public virtual Osp::Ui::IOrientationEventListener {
public:
    BrowserForm();
    ~BrowserForm() override;

    // Lays the web view out for the new orientation.
    void OnOrientationChanged(const Osp::Ui::Control& source, Osp::Ui::OrientationStatus orientationStatus) override;
    // The form is never shown, so its buttons and softkey do nothing.
    void OnActionPerformed(const Osp::Ui::Control& source, int actionId) override;

private:
    static const int WEB_PAGE_BACK_BUTTON = 100;
    static const int WEB_PAGE_FORWARD_BUTTON = 101;
    static const int WEB_PAGE_SOFTKEY_BACK_BUTTON = 102;

    // Both buttons, and the web view made and put on the form; true when all
    // went well.
    bool InitializeControl() override;

    Osp::Web::Controls::Web* m_pWeb = nullptr;              // made here; the form's once added
    Osp::Ui::Controls::Button* m_pButtonBack = nullptr;     // the form's
    Osp::Ui::Controls::Button* m_pButtonForward = nullptr;  // the form's
};

}  // namespace Tavro
