#pragma once
// Where the finger's touches go on a frame (the rules are in Frame.h): which
// window or control takes a press, the control that keeps the rest of the
// touch, presses on the softkey bar, and scroll panels taking a drag over.

#include "vuna/graphics/Geometry.h"
#include "vuna/ui/UiTypes.h"

namespace Osp { namespace Ui {

class Control;
class Window;
namespace Controls {
class Form;
class Frame;
class ScrollPanel;
}  // namespace Controls

class TouchRouter {
public:
    explicit TouchRouter(Controls::Frame& frame) : m_frame(frame) {}
    TouchRouter(const TouchRouter&) = delete;
    TouchRouter& operator=(const TouchRouter&) = delete;

    // What a press at a screen point meets.
    struct Hit {
        Control* pTarget = nullptr;  // the control that takes it, if any
        Window* pClosing = nullptr;  // a window that closes instead
        bool fromWindow = false;     // pTarget lies in a window
    };
    // Nothing changes; see Frame::GetControlAt.
    Hit HitTest(const Osp::Graphics::Point& screenPosition) const;

    void Touch(TouchStatus status, const Osp::Graphics::Point& screenPosition);
    // Forgets the touch in progress when it was on that form.
    void ForgetForm(const Controls::Form& form);
    // Forgets any touch in progress.
    void Reset();

private:
    void Press(const Osp::Graphics::Point& screenPosition);
    void Release(const Osp::Graphics::Point& screenPosition);
    void Move(const Osp::Graphics::Point& screenPosition);
    // The control holding the touch, while it is still on screen.
    Control* Captured() const;
    // Starts scrolling when the finger has dragged far enough inside a
    // scroll panel that can scroll; true when the panel has the drag now.
    bool TakeOverDrag(Control& captured, const Osp::Graphics::Point& screenPosition);
    void Deliver(Control& target, TouchStatus status, const Osp::Graphics::Point& screenPosition, bool fromCapture);

    Controls::Frame& m_frame;
    int m_pressedKey = -1;              // softkey bar key under the press, -1 when none
    Osp::Graphics::Point m_pressedAt;   // where the press was, on the screen
    Osp::Graphics::Point m_touchStart;  // the same, in the captured control's coordinates
    bool m_scrolling = false;           // the captured control is a scroll panel scrolling with the finger
    int m_scrollStart = 0;              // its scroll position when it took the drag
    int m_dragStartY = 0;               // the finger's screen y then
};

}}  // namespace Osp::Ui
