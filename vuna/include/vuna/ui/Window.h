#pragma once
// Something shown above the forms: a popup, the option menu, a screen of the
// device itself. The frame keeps the shown windows in a stack over its
// current form (see Frame.h for how touches, keys and painting go through
// it). Each kind of window says how it treats what happens outside it, which
// keys of the softkey bar it takes and where it lies on the screen; adding a
// kind means deriving from Window and answering those questions.
//
// A window belongs to whoever made it (a form keeps its menu), never to the
// frame: the frame only shows it. Show puts it on top of the device's screen
// (the frame constructed last that still exists); SetShowState(false) or
// deleting it takes it off. Its bounds are frame coordinates; its children
// lie in its client area as in any container.

#include "vuna/graphics/Color.h"
#include "vuna/ui/Container.h"
#include "vuna/ui/UiTypes.h"

namespace Osp { namespace Ui {

class Window : public Container {
public:
    // What a touch that lands outside a shown window does.
    enum class OutsideTouch {
        GoesBeneath,   // reaches whatever lies beneath
        Blocked,       // nothing beneath gets it (a modal window)
        ClosesWindow,  // the window closes; nothing beneath gets that touch
    };

    ~Window() override;

    // On top of the device's frame, laid out for its screen, and shown.
    // Showing a shown window brings it to the top. E_INVALID_STATE when the
    // device has no frame.
    result Show() override;
    // false takes the window off the screen; true alone does not put it on.
    result SetShowState(bool shown) override;
    // On a frame's screen now.
    bool IsShowing() const { return m_pFrame != nullptr; }
    Controls::Frame* GetShowingFrame() const { return m_pFrame; }
    // The form that was current when the window was shown, for windows that
    // belong to a form; null otherwise.
    Controls::Form* GetOwnerForm() const { return m_pOwnerForm; }

    // Alpha 0 leaves what is behind the window (the default is opaque white).
    void SetBackgroundColor(const Osp::Graphics::Color& color) { m_background = color; }
    Osp::Graphics::Color GetBackgroundColor() const { return m_background; }

    virtual OutsideTouch GetOutsideTouch() const { return OutsideTouch::Blocked; }
    bool IsModal() const { return GetOutsideTouch() == OutsideTouch::Blocked; }
    // Whether the window closes when another form becomes current or its
    // form leaves the frame.
    virtual bool BelongsToForm() const { return false; }

    void Paint(Osp::Graphics::Canvas& screen, const Osp::Graphics::Point& origin) override;

    // Platform-internal, called by the frame. A key of the softkey bar: true
    // when the window takes it, and then nothing beneath gets it. By default
    // windows take no key.
    virtual bool HandleBarKey(BarKey key);
    // Lays the window out for a screen (when shown and when the device
    // turns). By default the bounds stay as they are.
    virtual void LayOut(const Osp::Graphics::Rectangle& screen);
    // The frame lets go of the window (it is going away).
    void ForgetFrame();

protected:
    Window() = default;

private:
    Controls::Frame* m_pFrame = nullptr;     // the frame showing it; not owned
    Controls::Form* m_pOwnerForm = nullptr;  // not owned
    Osp::Graphics::Color m_background = Osp::Graphics::Color(255, 255, 255);
};

}}  // namespace Osp::Ui
