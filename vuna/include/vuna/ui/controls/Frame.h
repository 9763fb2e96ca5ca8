#pragma once
// The app's one window: the device screen. It owns the forms added to it and
// shows one of them, the current form. The simulated device drives it with
// touches, keys and turns, and reads its pixels as screenshots.

#include <string>

#include "vuna/graphics/Bitmap.h"
#include "vuna/ui/Container.h"
#include "vuna/ui/UiTypes.h"

namespace Osp { namespace Ui { namespace Controls {

class Form;

class Frame : public Container {
public:
    Frame();
    ~Frame() override;

    // The screen of the device's profile, in portrait.
    result Construct(ScreenProfile profile = SCREEN_PROFILE_HIGH);
    ScreenProfile GetScreenProfile() const { return m_profile; }

    // Forms only. The frame takes ownership and runs the form's OnInitializing;
    // the first form added becomes current.
    result AddControl(Form& form);
    // Runs OnTerminating and deletes the form once the current event is over
    // (a form may remove itself from its own handler). E_OBJ_NOT_FOUND when
    // the form is not on this frame.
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
    // Turns the device: the screen takes the new size, forms lay out again,
    // and the current form's orientation listeners are told.
    void SetOrientation(Orientation orientation);

    // What the screen shows now: a new ARGB8888 bitmap the caller deletes.
    Osp::Graphics::Bitmap* RenderN();
    // The same, saved as a PNG file.
    result SaveScreenshot(const std::string& pngPath);
    // True when something requested a redraw since the last render.
    bool IsRedrawPending() const { return m_redrawPending; }
    void MarkRedrawPending() { m_redrawPending = true; }

private:
    ScreenProfile m_profile = SCREEN_PROFILE_HIGH;
    Orientation m_orientation = ORIENTATION_PORTRAIT;
    Form* m_pCurrentForm = nullptr;  // one of the children
    bool m_redrawPending = false;
    bool m_constructed = false;
};

}}}  // namespace Osp::Ui::Controls
