#pragma once
// What every screen of the library shares. A screen is built in two steps:
// ConstructForm makes it from the app's UI resource (named after the
// resource, so that it can be told apart on the frame) and takes the
// service singleton; putting it on the frame runs OnInitializing, which
// makes softkey 1 its back key and then runs the screen's own
// InitializeControl. Controls are looked up through the base, so that a
// control the resource lacks fails initialisation with one kind of message;
// listeners are registered through it, so that OnTerminating takes every one
// of them back when the screen leaves the frame.
//
// Refresh brings the screen up to date with the service's current ad; the
// service runs it each time it shows the screen.

#include <vector>

#include "vuna/ui/IActionEventListener.h"
#include "vuna/ui/IOrientationEventListener.h"
#include "vuna/ui/ITouchEventListener.h"
#include "vuna/ui/controls/Form.h"

namespace Osp { namespace Ui { namespace Controls {
class Button;
class Label;
class ScrollPanel;
}}}  // namespace Osp::Ui::Controls

namespace Tavro {

class QEXService;

class LibraryForm : public Osp::Ui::Controls::Form, public virtual Osp::Ui::IActionEventListener {
public:
    ~LibraryForm() override;
    LibraryForm(const LibraryForm&) = delete;
    LibraryForm& operator=(const LibraryForm&) = delete;

    // Builds the form from its resource and takes the service; false, logged
    // as "<class> construct failed." or "Getting instance of QEXService
    // failed.", when either is missing.
    bool ConstructForm();
    // The back key, then InitializeControl: success exactly when that found
    // all it needs.
    result OnInitializing() override;
    // Takes back every listener the form registered.
    result OnTerminating() override;

    virtual void Refresh() {}

protected:
    // className names the form in its log messages, resourceId is its UI
    // resource, and softkey 1 raises backActionId.
    LibraryForm(const char* className, const wchar_t* resourceId, int backActionId);

    // The controls and listeners of the screen; false when the resource
    // lacks something (logged by the look-ups below).
    virtual bool InitializeControl() = 0;

    // The form's child control of that name and type; null, logged, when it
    // has none.
    Osp::Ui::Controls::ScrollPanel* FindScrollPanel(const wchar_t* name);
    Osp::Ui::Controls::Button* FindButton(const wchar_t* name);
    // A child of the scroll panel by index; null, logged, when it is missing
    // or of another type.
    Osp::Ui::Controls::Label* FindLabel(const Osp::Ui::Controls::ScrollPanel& panel, int index);
    Osp::Ui::Controls::Button* FindButton(const Osp::Ui::Controls::ScrollPanel& panel, int index);

    // Registrations of this form (as listener) that OnTerminating takes back.
    void ListenToButton(Osp::Ui::Controls::Button& button, int actionId);
    void ListenToOptionKey(int actionId);
    void ListenToOrientation(Osp::Ui::IOrientationEventListener& listener);
    void ListenToTouches(Osp::Ui::ITouchEventListener& listener);

    const char* GetClassName() const { return m_className; }

    QEXService* m_pQEXService = nullptr;  // the singleton; observed

private:
    void LogMissing(const char* what, const wchar_t* name) const;
    void LogMissing(const char* what, int index) const;

    const char* const m_className;
    const wchar_t* const m_resourceId;
    const int m_backActionId;
    // What the form listens to; all observed (the buttons are the form's,
    // the listeners are the form itself).
    std::vector<Osp::Ui::Controls::Button*> m_buttons;
    bool m_bListensToOptionKey = false;
    Osp::Ui::IOrientationEventListener* m_pOrientationListener = nullptr;
    Osp::Ui::ITouchEventListener* m_pTouchListener = nullptr;
};

}  // namespace Tavro
