// The frame's forms and windows: what is on it and which form is current.
// Input routing is in FrameInput.cpp, painting in FrameCompositing.cpp.

#include "vuna/ui/controls/Frame.h"

#include <algorithm>
#include <new>
#include <utility>

#include "base/LastResult.h"
#include "ui/DispatchScope.h"
#include "ui/ScreenMetrics.h"
#include "ui/TouchRouter.h"
#include "vuna/base/EventLoop.h"
#include "vuna/base/Integer.h"
#include "vuna/base/Log.h"
#include "vuna/system/SystemInfo.h"
#include "vuna/ui/Window.h"
#include "vuna/ui/controls/Form.h"

namespace Osp { namespace Ui { namespace Controls {

using Osp::Graphics::Rectangle;

// The touch router keeps a reference back to this frame.
Frame::Frame() : m_pRouter(new TouchRouter(*this)) {}

Frame::~Frame()
{
    // Set first, so AddControl, ShowWindow and RemoveControl refuse to run while the frame is
    // being torn down.
    m_destroying = true;
    {
        DispatchScope scope;
        // A form that fails to terminate is logged, and the loop goes on to the remaining forms.
        for (Form* pForm : GetForms()) {
            const result r = pForm->OnTerminating();
            if (IsFailed(r)) {
                AppLogException("A form failed to terminate (0x%08X).", static_cast<unsigned>(r));
            }
        }
    }
    // Windows that outlive the frame (their owners keep them) show nowhere.
    for (Window* pWindow : m_windows) {
        // Detaches each still-listed window from this frame before the list is dropped.
        pWindow->ForgetFrame();
    }
    m_windows.clear();
    m_pCurrentForm = nullptr;
    m_currentHistory.clear();
    m_pRouter->Reset();
    // Unregistered last, after every form and window has let go of the frame.
    DeviceScreen::RemoveFrame(*this);
}

namespace {

// Screens up to this height are low-resolution ones.
const int LOW_PROFILE_MAX_HEIGHT = 450;

// Reads the ScreenHeight system value. If it cannot be read or parsed, the result is HIGH. For
// example, 400 gives LOW and 800 gives HIGH.
ScreenProfile ProfileOfDevice()
{
    Osp::Base::String heightText;
    int height = 0;
    if (IsFailed(Osp::System::SystemInfo::GetValue(L"ScreenHeight", heightText)) ||
        IsFailed(Osp::Base::Integer::Parse(heightText, height))) {
        return SCREEN_PROFILE_HIGH;
    }
    return height <= LOW_PROFILE_MAX_HEIGHT ? SCREEN_PROFILE_LOW : SCREEN_PROFILE_HIGH;
}

}  // namespace

result Frame::Construct()
{
    return Construct(ProfileOfDevice());
}

// Can succeed only once per frame. It starts in portrait and registers the frame with DeviceScreen
// before taking the screen's bounds.
result Frame::Construct(ScreenProfile profile)
{
    if (m_constructed) {
        return Recorded(E_INVALID_STATE);
    }
    if (profile != SCREEN_PROFILE_HIGH && profile != SCREEN_PROFILE_LOW) {
        return Recorded(E_INVALID_ARG);
    }
    m_profile = profile;
    m_orientation = ORIENTATION_PORTRAIT;
    DeviceScreen::SetProfile(profile);
    DeviceScreen::SetOrientation(m_orientation);
    DeviceScreen::AddFrame(*this);
    SetBounds(DeviceScreen::Bounds(m_profile, m_orientation));
    m_constructed = true;
    return Recorded(E_SUCCESS);
}

Rectangle Frame::GetCanvasBounds() const
{
    // An empty rectangle before Construct, so forms added early cannot be given real bounds.
    return m_constructed ? DeviceScreen::Bounds(m_profile, m_orientation) : Rectangle();
}

bool Frame::IsOnFrame(const Form& form) const
{
    const std::vector<std::unique_ptr<Control>>& children = GetChildren();
    // Compares by pointer identity, so it can be asked about a form that was removed but not yet
    // deleted.
    return std::any_of(children.begin(), children.end(),
                       [&form](const std::unique_ptr<Control>& child) { return child.get() == &form; });
}

std::vector<Form*> Frame::GetForms() const
{
    std::vector<Form*> forms;
    for (const std::unique_ptr<Control>& child : GetChildren()) {
        // Non-form children are skipped; forms come back in child order.
        if (Form* pForm = dynamic_cast<Form*>(child.get())) {
            forms.push_back(pForm);
        }
    }
    return forms;
}

// Attaches the form, sizes it to the screen, then runs its OnInitializing. If initializing fails,
// the form stays attached and the error is returned.
result Frame::AddControl(Form& form)
{
    if (!m_constructed || m_destroying) {
        return Recorded(E_INVALID_STATE);
    }
    if (form.GetParent() != nullptr) {
        return Recorded(E_INVALID_ARG);
    }
    const result attached = AttachChild(form);
    if (IsFailed(attached)) {
        return Recorded(attached);
    }
    form.SetBounds(GetCanvasBounds());
    form.MarkDrawPending();

    DispatchScope scope;
    const result r = form.OnInitializing();
    if (IsFailed(r)) {
        AppLogException("A form failed to initialize (0x%08X); it stays on the frame until removed.",
                        static_cast<unsigned>(r));
        return Recorded(r);
    }
    // The first form added becomes current, unless its OnInitializing already removed it from the
    // frame.
    if (m_pCurrentForm == nullptr && IsOnFrame(form)) {
        MakeCurrent(&form);
    }
    return Recorded(E_SUCCESS);
}

result Frame::RemoveControl(Form& form)
{
    if (m_destroying) {
        return Recorded(E_INVALID_STATE);
    }
    std::unique_ptr<Control> detached = DetachChild(form);
    if (!detached) {
        return Recorded(E_OBJ_NOT_FOUND);
    }
    // The cast holds because DetachChild was given this Form.
    std::unique_ptr<Form> removed(static_cast<Form*>(detached.release()));
    m_currentHistory.erase(std::remove(m_currentHistory.begin(), m_currentHistory.end(), &form),
                           m_currentHistory.end());
    if (m_pCurrentForm == &form) {
        const std::vector<Form*> forms = GetForms();
        // The fallback is the most recently current form that is still on the frame, else the last
        // form in child order, else none.
        Form* pFallback = !m_currentHistory.empty() ? m_currentHistory.back() : forms.empty() ? nullptr : forms.back();
        // Cleared first, so MakeCurrent treats any non-null fallback as a change and closes
        // windows that belong to other forms.
        m_pCurrentForm = nullptr;
        MakeCurrent(pFallback);
    }
    m_pRouter->ForgetForm(form);
    try {
        // If push_back throws, removed still owns the form, and it is deleted when this function
        // returns.
        m_removedForms.push_back(std::move(removed));
    } catch (const std::bad_alloc&) {
        // Without room to keep it, the form goes at once (after OnTerminating).
        AppLogException("No memory to keep a removed form until the event is over.");
        form.OnTerminating();
        return Recorded(E_SUCCESS);
    }
    {
        DispatchScope scope;
        const result r = form.OnTerminating();
        if (IsFailed(r)) {
            AppLogException("A form failed to terminate (0x%08X).", static_cast<unsigned>(r));
        }
    }
    // The posted task holds only a weak reference. If the frame is destroyed first, lock() fails
    // and the task does nothing.
    const std::weak_ptr<char> alive = m_pAlive;
    Osp::Base::Runtime::EventLoop::Post([alive, this] {
        if (alive.lock()) {
            DeleteRemovedForms();
        }
    });
    m_redrawPending = true;
    return Recorded(E_SUCCESS);
}

void Frame::DeleteRemovedForms()
{
    // A form's destructor may remove more forms; they wait for the next turn.
    std::vector<std::unique_ptr<Form>> removed;
    // The forms are deleted when the local vector ends. Forms removed by those destructors go into
    // the fresh m_removedForms, and their own posted task deletes them.
    removed.swap(m_removedForms);
}

result Frame::SetCurrentForm(Form& form)
{
    if (!IsOnFrame(form)) {
        return Recorded(E_OBJ_NOT_FOUND);
    }
    MakeCurrent(&form);
    return Recorded(E_SUCCESS);
}

// Accepts null. The history keeps each form at most once, with the most recent last, and windows
// of other forms are closed only when the current form actually changes.
void Frame::MakeCurrent(Form* pForm)
{
    const bool changed = pForm != m_pCurrentForm;
    m_pCurrentForm = pForm;
    if (pForm != nullptr) {
        m_currentHistory.erase(std::remove(m_currentHistory.begin(), m_currentHistory.end(), pForm),
                               m_currentHistory.end());
        try {
            m_currentHistory.push_back(pForm);
        } catch (const std::bad_alloc&) {
            // The history only guides the choice after a removal; the last form added serves then.
        }
        pForm->MarkDrawPending();
        ScheduleRedraw(*pForm);
    }
    m_redrawPending = true;
    if (changed) {
        CloseWindowsOfOtherForms();
    }
}

Window* Frame::GetWindow(int index) const
{
    // A bad index sets the last result to E_OUT_OF_RANGE and returns null.
    if (index < 0 || index >= GetWindowCount()) {
        SetLastResult(E_OUT_OF_RANGE);
        return nullptr;
    }
    return m_windows[static_cast<std::size_t>(index)];
}

result Frame::ShowWindow(Window& window)
{
    if (!m_constructed || m_destroying) {
        return Recorded(E_INVALID_STATE);
    }
    // A window that is already shown is moved to the end of the list instead of being added twice.
    m_windows.erase(std::remove(m_windows.begin(), m_windows.end(), &window), m_windows.end());
    try {
        m_windows.push_back(&window);
    } catch (const std::bad_alloc&) {
        return Recorded(E_OUT_OF_MEMORY);
    }
    m_redrawPending = true;
    return Recorded(E_SUCCESS);
}

void Frame::HideWindow(Window& window)
{
    // Hiding a window that is not shown does nothing and schedules no redraw.
    const auto it = std::find(m_windows.begin(), m_windows.end(), &window);
    if (it == m_windows.end()) {
        return;
    }
    m_windows.erase(it);
    m_redrawPending = true;
}

void Frame::CloseWindowsOfOtherForms()
{
    // Closing may run code of the window's kind; walk a copy.
    const std::vector<Window*> windows = m_windows;
    for (Window* pWindow : windows) {
        // An earlier window's SetShowState may already have removed this one from the list.
        const bool stillShown = std::find(m_windows.begin(), m_windows.end(), pWindow) != m_windows.end();
        if (stillShown && pWindow->BelongsToForm() && pWindow->GetOwnerForm() != m_pCurrentForm) {
            pWindow->SetShowState(false);
        }
    }
}

bool Frame::IsOnScreen(const Control& control) const
{
    // Every control from this one up to its root must be shown.
    for (const Control* pControl = &control; pControl != nullptr; pControl = pControl->GetParent()) {
        if (!pControl->GetShowState()) {
            return false;
        }
    }
    const Control& root = control.GetRoot();
    if (const Window* pWindow = dynamic_cast<const Window*>(&root)) {
        return pWindow->GetShowingFrame() == this;
    }
    if (&root != this) {
        return false;
    }
    // For the frame's own tree, only the frame itself and controls inside the current form count
    // as on screen.
    return &control == this || (m_pCurrentForm != nullptr && control.FindForm() == m_pCurrentForm);
}

void Frame::SetOrientation(Orientation orientation)
{
    if (!m_constructed) {
        return;
    }
    // Before construction, an unknown value or an unchanged orientation, the call does nothing.
    // Otherwise the frame, every form and every shown window are resized before any form is
    // notified.
    if (orientation < ORIENTATION_PORTRAIT || orientation > ORIENTATION_LANDSCAPE_REVERSE) {
        AppLogException("Unknown orientation %d.", static_cast<int>(orientation));
        return;
    }
    if (orientation == m_orientation) {
        return;
    }
    m_orientation = orientation;
    DeviceScreen::SetOrientation(orientation);
    const Rectangle screen = GetCanvasBounds();
    SetBounds(screen);
    const std::vector<Form*> forms = GetForms();
    for (Form* pForm : forms) {
        pForm->SetBounds(screen);
        pForm->MarkDrawPending();
    }
    for (Window* pWindow : m_windows) {
        pWindow->LayOut(screen);
    }
    ScheduleRedraw(*this);

    DispatchScope scope;
    for (Form* pForm : forms) {
        // A listener may have removed a later form; it is still alive (its
        // deletion waits) but no longer on the frame.
        if (IsOnFrame(*pForm)) {
            pForm->NotifyOrientation(static_cast<OrientationStatus>(orientation));
        }
    }
}

}}}  // namespace Osp::Ui::Controls
