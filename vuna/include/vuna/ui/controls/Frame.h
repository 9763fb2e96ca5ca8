#pragma once
// The app's one window: the device screen. It owns the forms added to it and
// shows one of them, the current form, with the shown windows (popups, the
// option menu, see Window.h) stacked above it, the last shown on top. The
// device drives it with touches, keys and turns, and reads its pixels
// (through vuna/hooks/ScreenHooks.h).
//
// Screens: 480 x 800 (high resolution) or 240 x 400 (low resolution) in
// portrait; landscape swaps the sides.
//
// Touches. The windows are asked from the top down: a window under the
// finger takes the press; one that is not lets the press go on down, blocks
// it (a modal window: nothing beneath gets it) or closes and swallows it, as
// its kind says. A press that no window took is a key when it lands on the
// current form's softkey bar (below), even under a window that would block
// it; a press that got past the windows goes to the deepest shown
// and enabled control under the finger (the one added last where controls
// overlap; the form itself in its client area where no control is). The
// control that took the press gets the moves and the release wherever the
// finger goes, unless the finger drags up or down (by more than a small
// slop) inside a scroll panel whose content is taller than the panel: the
// panel then takes the drag over and scrolls with the finger, and the
// control that was pressed gets nothing more of that touch (a pressed button
// is let go without acting). Listeners get positions in the control's own
// coordinates.
//
// Keys. The softkeys and the option key (pressed, or tapped on the softkey
// bar: the left and right 40% are the softkeys, the middle the option key)
// go to the topmost window that takes them, else to the current form, which
// raises their action ids.
//
// Listeners may remove forms and controls while an event is delivered: a
// removed form is deleted once the current event is over, a removed control
// once the input event is over. A window may be deleted by its owner at any
// time; it leaves the screen at once.

#include <memory>
#include <string>
#include <vector>

#include "vuna/graphics/Bitmap.h"
#include "vuna/ui/Container.h"
#include "vuna/ui/UiTypes.h"

namespace Osp { namespace Graphics {
class CanvasSurface;
}}  // namespace Osp::Graphics

namespace Osp { namespace Hooks {
class ScreenHooks;
}}  // namespace Osp::Hooks

namespace Osp { namespace Ui {
class TouchRouter;
class Window;
}}  // namespace Osp::Ui

namespace Osp { namespace Ui { namespace Controls {

class Form;

class Frame : public Container {
public:
    Frame();
    // Runs OnTerminating of every form still on the frame, then deletes them;
    // windows still shown leave the screen (they are not deleted).
    ~Frame() override;

    // The device's own screen, in portrait: the low-resolution profile when
    // the device's "ScreenHeight" value is 450 pixels or less, else (also
    // when the device has no such value) the high-resolution one. This also
    // becomes the device's screen, which forms built from resources follow
    // and windows are shown on. E_INVALID_STATE when constructed already.
    result Construct();
    // The same on the screen of the given profile; E_INVALID_ARG for an
    // unknown profile.
    result Construct(ScreenProfile profile);
    ScreenProfile GetScreenProfile() const { return m_profile; }

    // Forms only. The frame takes ownership, lays the form out on the screen
    // and runs its OnInitializing; the first form added becomes current.
    // E_INVALID_STATE before Construct, E_INVALID_ARG when the form is on a
    // frame already (ownership is then not taken). When OnInitializing fails,
    // its result is returned, but the frame keeps the form (it is not made
    // current): remove it with RemoveControl, never delete it.
    result AddControl(Form& form);
    // Takes the form off the frame at once (it is no longer listed nor
    // current), runs its OnTerminating, and deletes it once the current event
    // is over (a form may remove itself from its own handler). When it was
    // current, the form that was current before it (the most recent one still
    // on the frame) becomes current, else the last one added, else none.
    // E_OBJ_NOT_FOUND when the form is not on this frame.
    result RemoveControl(Form& form);
    result SetCurrentForm(Form& form);  // E_OBJ_NOT_FOUND when not on this frame
    Form* GetCurrentForm() const { return m_pCurrentForm; }

    // The windows on screen above the current form, bottom first.
    int GetWindowCount() const { return static_cast<int>(m_windows.size()); }
    Window* GetWindow(int index) const;  // null outside 0..count-1
    // The control that a press at a screen point would reach (see above),
    // or null: a window's control, a control of the current form, or the form.
    Control* GetControlAt(const Osp::Graphics::Point& screenPosition) const;
    // Whether a control is on screen: shown with its ancestors, on the current
    // form or in a window shown here.
    bool IsOnScreen(const Control& control) const;

    // The screen's drawable area; its size follows the orientation.
    Osp::Graphics::Rectangle GetCanvasBounds() const;
    Orientation GetOrientation() const { return m_orientation; }

    // Platform-internal: something requested a redraw since the last render.
    void MarkRedrawPending() { m_redrawPending = true; }

    // Platform-internal: a control asked for a redraw (see Control::RequestRedraw).
    void ScheduleRedraw(const Control& source);
    // Platform-internal (Window): puts a window on top of the stack (moving
    // it there when shown already), and takes it off.
    result ShowWindow(Window& window);
    void HideWindow(Window& window);
    // Platform-internal: the softkey bar key under a screen point of the
    // current form (-1 when none; see Form::GetKeyAt).
    int GetBarKeyAt(const Osp::Graphics::Point& screenPosition) const;
    // Platform-internal: hands a key to the windows from the top down, then
    // to the current form.
    void RouteBarKey(BarKey key);

protected:
    void UpdateContent() override;

private:
    // The device's input and its view of the screen (vuna/hooks/ScreenHooks.h).
    friend class Osp::Hooks::ScreenHooks;
    void Touch(TouchStatus status, const Osp::Graphics::Point& screenPosition);
    void SetOrientation(Orientation orientation);
    Osp::Graphics::Bitmap* RenderN();
    result SaveScreenshot(const std::string& pngPath);
    result EncodeScreenshot(std::string& png);
    bool IsRedrawPending() const { return m_redrawPending; }

    bool IsOnFrame(const Form& form) const;
    std::vector<Form*> GetForms() const;
    void MakeCurrent(Form* pForm);
    // Closes the windows that belong to a form other than the current one.
    void CloseWindowsOfOtherForms();
    // Runs the current form's pending OnDraw.
    void FlushRedraw();
    std::shared_ptr<Osp::Graphics::CanvasSurface> Compose();
    void DeleteRemovedForms();

    ScreenProfile m_profile = SCREEN_PROFILE_HIGH;
    Orientation m_orientation = ORIENTATION_PORTRAIT;
    Form* m_pCurrentForm = nullptr;          // one of the children
    std::vector<Form*> m_currentHistory;     // forms that were current, most recent last; children only
    std::vector<Window*> m_windows;          // shown windows, bottom first; not owned
    std::unique_ptr<TouchRouter> m_pRouter;  // touches and keys
    bool m_redrawPending = false;
    bool m_constructed = false;
    bool m_destroying = false;
    bool m_flushPosted = false;
    std::vector<std::unique_ptr<Form>> m_removedForms;  // deleted after the current event
    std::shared_ptr<Osp::Graphics::CanvasSurface> m_pScreen;  // the last frame composed
    // Posted work checks this to know whether the frame still exists.
    std::shared_ptr<char> m_pAlive = std::make_shared<char>(0);
};

}}}  // namespace Osp::Ui::Controls
