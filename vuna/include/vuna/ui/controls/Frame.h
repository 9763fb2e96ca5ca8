#pragma once
// The app's one window: the device screen. It owns the forms added to it and
// shows one of them, the current form. The simulated device drives it with
// touches, keys and turns, and reads its pixels as screenshots.
//
// Screens: 480 x 800 (high resolution) or 240 x 400 (low resolution) in
// portrait; landscape swaps the sides.
//
// Input goes to the current form. A press reaches the deepest shown and
// enabled control under the finger (the one added last where controls
// overlap; the form itself in its client area where no control is); that
// control then gets the moves and the release wherever the finger goes.
// Listeners get positions in the control's own coordinates. A press and
// release on a softkey (the left and right parts of the softkey bar) or the
// option key (its middle) raise their action ids, as PressSoftkey and
// PressOptionkey do.
//
// Listeners may remove forms and controls while an event is delivered: a
// removed form is deleted once the current event is over, a removed control
// once the input event is over.

#include <memory>
#include <string>
#include <vector>

#include "vuna/graphics/Bitmap.h"
#include "vuna/ui/Container.h"
#include "vuna/ui/UiTypes.h"

namespace Osp { namespace Graphics {
class CanvasSurface;
}}  // namespace Osp::Graphics

namespace Osp { namespace Ui { namespace Controls {

class Form;

class Frame : public Container {
public:
    Frame();
    // Runs OnTerminating of every form still on the frame, then deletes them.
    ~Frame() override;

    // The screen of the device's profile, in portrait. This also becomes the
    // device's screen, which forms built from resources follow.
    // E_INVALID_STATE when constructed already, E_INVALID_ARG for an unknown profile.
    result Construct(ScreenProfile profile = SCREEN_PROFILE_HIGH);
    ScreenProfile GetScreenProfile() const { return m_profile; }

    // Forms only. The frame takes ownership, lays the form out on the screen
    // and runs its OnInitializing; the first form added becomes current.
    // E_INVALID_STATE before Construct, E_INVALID_ARG when the form is on a
    // frame already (ownership is then not taken). When OnInitializing fails,
    // its result is returned, but the frame keeps the form (it is not made
    // current): remove it with RemoveControl, never delete it.
    result AddControl(Form& form);
    // Takes the form off the frame at once (it is no longer listed nor
    // current; the last remaining form becomes current when it was), runs
    // its OnTerminating, and deletes it once the current event is over (a
    // form may remove itself from its own handler). E_OBJ_NOT_FOUND when the
    // form is not on this frame.
    result RemoveControl(Form& form);
    result SetCurrentForm(Form& form);  // E_OBJ_NOT_FOUND when not on this frame
    Form* GetCurrentForm() const { return m_pCurrentForm; }

    // The screen's drawable area; its size follows the orientation.
    Osp::Graphics::Rectangle GetCanvasBounds() const;
    Orientation GetOrientation() const { return m_orientation; }

    // Device input, in screen coordinates. A tap is a press and a release.
    void Touch(TouchStatus status, const Osp::Graphics::Point& screenPosition);
    void Tap(const Osp::Graphics::Point& screenPosition);
    void PressSoftkey(Softkey softkey);
    void PressOptionkey();
    // Turns the device: the screen takes the new size, every form is laid
    // out again and redrawn, and then the orientation listeners of every form
    // on the frame (not only the current one, so that forms out of sight
    // follow too) are told, form by form in the order they were added.
    void SetOrientation(Orientation orientation);

    // What the screen shows now: a new ARGB8888 bitmap the caller deletes.
    // A pending redraw of the current form (OnDraw) runs first.
    Osp::Graphics::Bitmap* RenderN();
    // The same, saved as a PNG file. E_INVALID_STATE before Construct,
    // E_FAILURE when the file cannot be written.
    result SaveScreenshot(const std::string& pngPath);
    // True when something requested a redraw since the last render.
    bool IsRedrawPending() const { return m_redrawPending; }
    void MarkRedrawPending() { m_redrawPending = true; }

    // Platform-internal: a control asked for a redraw (see Control::RequestRedraw).
    void ScheduleRedraw(const Control& source);

protected:
    void UpdateContent() override;

private:
    bool IsOnFrame(const Form& form) const;
    std::vector<Form*> GetForms() const;
    // Runs the current form's pending OnDraw.
    void FlushRedraw();
    std::shared_ptr<Osp::Graphics::CanvasSurface> Compose();
    // The control that takes a press at a screen point, or null.
    Control* HitTest(const Osp::Graphics::Point& screenPosition) const;
    // The control holding the touch, if it is still on the current form.
    Control* CapturedTarget() const;
    void DeleteRemovedForms();

    ScreenProfile m_profile = SCREEN_PROFILE_HIGH;
    Orientation m_orientation = ORIENTATION_PORTRAIT;
    Form* m_pCurrentForm = nullptr;  // one of the children
    bool m_redrawPending = false;
    bool m_constructed = false;
    bool m_destroying = false;
    bool m_flushPosted = false;
    int m_pressedKey = -1;                              // softkey bar key under a press, -1 when none
    Osp::Graphics::Point m_touchStart;                  // where the captured press began, in the control's coordinates
    std::vector<std::unique_ptr<Form>> m_removedForms;  // deleted after the current event
    // Posted work checks this to know whether the frame still exists.
    std::shared_ptr<char> m_pAlive = std::make_shared<char>(0);
};

}}}  // namespace Osp::Ui::Controls
