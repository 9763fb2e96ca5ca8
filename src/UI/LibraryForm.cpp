/*
 * Implements the shared screen base: construction from the resource, control look-ups that log
 * what a resource lacks, and listener registration that is recorded in members so OnTerminating
 * can undo it. ConstructForm has to run before the form goes on the frame, because OnInitializing
 * and the look-ups rely on the built resource and on m_pQEXService. Each ListenTo call both
 * registers the listener and records it. OnTerminating walks those records, removes each listener
 * and clears the records.
 */
#include "UI/LibraryForm.h"

#include <string>

#include "QEXService.h"
#include "vuna/base/Log.h"
#include "vuna/ui/controls/Button.h"
#include "vuna/ui/controls/Label.h"
#include "vuna/ui/controls/ScrollPanel.h"

using namespace Osp::Ui;
using namespace Osp::Ui::Controls;

namespace Tavro {

namespace {

// Resource and control names are ASCII.
std::string Narrow(const wchar_t* text)
{
    std::string narrow;
    for (; *text != L'\0'; ++text) {
        // Code points of 0x80 and above become '?', so a resource name with an accented letter
        // still logs as readable ASCII; the result only feeds log messages here.
        narrow.push_back(*text < 0x80 ? static_cast<char>(*text) : '?');
    }
    return narrow;
}

}  // namespace

LibraryForm::LibraryForm(const char* className, const wchar_t* resourceId, int backActionId)
    : m_className(className), m_resourceId(resourceId), m_backActionId(backActionId)
{}

LibraryForm::~LibraryForm() = default;

bool LibraryForm::ConstructForm()
{
    if (IsFailed(Construct(m_resourceId))) {
        AppLogException("%s construct failed.", m_className);
        return false;
    }
    SetName(m_resourceId);
    // Fetched after Construct, so a resource failure is reported first; the service is observed,
    // not owned.
    m_pQEXService = QEXService::getInstance();
    if (m_pQEXService == nullptr) {
        AppLogException("Getting instance of QEXService failed.");
        return false;
    }
    return true;
}

result LibraryForm::OnInitializing()
{
    // Set before InitializeControl runs, so softkey 1 raises the back action even when
    // initialisation fails.
    SetSoftkeyActionId(SOFTKEY_1, m_backActionId);
    AddSoftkeyActionListener(SOFTKEY_1, *this);
    return InitializeControl() ? E_SUCCESS : E_FAILURE;
}

result LibraryForm::OnTerminating()
{
    RemoveSoftkeyActionListener(SOFTKEY_1, *this);
    // Only buttons registered through ListenToButton are detached; clearing the vector keeps a
    // later OnTerminating from detaching them again.
    for (Button* pButton : m_buttons) {
        pButton->RemoveActionEventListener(*this);
    }
    m_buttons.clear();
    // Each record is reset after removal, so a repeated OnTerminating does not remove the same
    // listener twice.
    if (m_bListensToOptionKey) {
        RemoveOptionkeyActionListener(*this);
        m_bListensToOptionKey = false;
    }
    if (m_pOrientationListener != nullptr) {
        RemoveOrientationEventListener(*m_pOrientationListener);
        m_pOrientationListener = nullptr;
    }
    if (m_pTouchListener != nullptr) {
        RemoveTouchEventListener(*m_pTouchListener);
        m_pTouchListener = nullptr;
    }
    return E_SUCCESS;
}

void LibraryForm::LogMissing(const char* what, const wchar_t* name) const
{
    AppLogException("%s has no %s %s.", Narrow(m_resourceId).c_str(), what, Narrow(name).c_str());
}

void LibraryForm::LogMissing(const char* what, int index) const
{
    AppLogException("IDF_SCROLLPANEL of %s has no %s at %d.", Narrow(m_resourceId).c_str(), what, index);
}

ScrollPanel* LibraryForm::FindScrollPanel(const wchar_t* name)
{
    // dynamic_cast also turns a control of another type into null, so a wrong-type control is
    // logged as missing.
    ScrollPanel* pPanel = dynamic_cast<ScrollPanel*>(GetControl(name, false));
    if (pPanel == nullptr) {
        LogMissing("scroll panel", name);
    }
    return pPanel;
}

Button* LibraryForm::FindButton(const wchar_t* name)
{
    Button* pButton = dynamic_cast<Button*>(GetControl(name, false));
    if (pButton == nullptr) {
        LogMissing("button", name);
    }
    return pButton;
}

Label* LibraryForm::FindLabel(const ScrollPanel& panel, int index)
{
    // Same rule by index: a missing child and a child that is not a Label both give null and one
    // log line.
    Label* pLabel = dynamic_cast<Label*>(panel.GetControl(index));
    if (pLabel == nullptr) {
        LogMissing("label", index);
    }
    return pLabel;
}

Button* LibraryForm::FindButton(const ScrollPanel& panel, int index)
{
    Button* pButton = dynamic_cast<Button*>(panel.GetControl(index));
    if (pButton == nullptr) {
        LogMissing("button", index);
    }
    return pButton;
}

void LibraryForm::ListenToButton(Button& button, int actionId)
{
    button.SetActionId(actionId);
    button.AddActionEventListener(*this);
    // Recorded only after the listener was added, so OnTerminating removes exactly what was added
    // here.
    m_buttons.push_back(&button);
}

void LibraryForm::ListenToOptionKey(int actionId)
{
    AddOptionkeyActionListener(*this);
    SetOptionkeyActionId(actionId);
    m_bListensToOptionKey = true;
}

void LibraryForm::ListenToOrientation(IOrientationEventListener& listener)
{
    AddOrientationEventListener(listener);
    // Only one orientation listener is remembered: a second call replaces the record, and
    // OnTerminating removes only the last one.
    m_pOrientationListener = &listener;
}

void LibraryForm::ListenToTouches(ITouchEventListener& listener)
{
    AddTouchEventListener(listener);
    // Same single-record rule as for orientation: only the last touch listener is removed on
    // termination.
    m_pTouchListener = &listener;
}

}  // namespace Tavro
