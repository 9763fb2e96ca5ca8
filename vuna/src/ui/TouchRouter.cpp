/*
 * Routes one finger's touches on a frame: HitTest picks who takes a press, and the pressed control
 * goes into the shared TouchCapture so moves and the release follow it. Captured checks on every
 * event that the held control is still on this frame's shown window or current form. A press on
 * the softkey bar is tracked as a key index instead of a control, and TakeOverDrag can hand the
 * capture to a scroll panel, after which Move scrolls it directly.
 */
#include "ui/TouchRouter.h"

#include <cstdlib>
#include <vector>

#include "ui/DispatchScope.h"
#include "ui/ScreenMetrics.h"
#include "vuna/ui/Window.h"
#include "vuna/ui/controls/Form.h"
#include "vuna/ui/controls/Frame.h"
#include "vuna/ui/controls/ScrollPanel.h"

namespace Osp { namespace Ui {

using Osp::Graphics::Point;
using Osp::Graphics::Rectangle;

namespace {

// The control under a point of a container, or the container itself.
Control* TargetIn(Container& container, const Point& screenPosition)
{
    const Point local = container.ConvertToControlPosition(screenPosition);
    Control* pControl = container.FindControlAt(local);
    return pControl != nullptr ? pControl : &container;
}

// The nearest scroll panel at or above a control whose content can scroll.
Controls::ScrollPanel* ScrollingAncestor(Control& control)
{
    // Starts at the control itself, so a pressed scroll panel can take its own drag; a panel with
    // range 0 is passed over and the search goes on upward.
    for (Control* pControl = &control; pControl != nullptr; pControl = pControl->GetParent()) {
        Controls::ScrollPanel* pPanel = dynamic_cast<Controls::ScrollPanel*>(pControl);
        if (pPanel != nullptr && pPanel->GetScrollRange() > 0) {
            return pPanel;
        }
    }
    return nullptr;
}

}  // namespace

TouchRouter::Hit TouchRouter::HitTest(const Point& screenPosition) const
{
    Hit hit;
    // Windows are tried from the highest index down; the form is reached only when every window
    // not under the point lets touches through beneath it.
    for (int i = m_frame.GetWindowCount() - 1; i >= 0; --i) {
        Window& window = *m_frame.GetWindow(i);
        if (window.GetBounds().Contains(screenPosition)) {
            if (window.IsEnabled()) {
                hit.pTarget = TargetIn(window, screenPosition);
                hit.fromWindow = true;
            }
            return hit;
        }
        switch (window.GetOutsideTouch()) {
        case Window::OutsideTouch::GoesBeneath:
            continue;
        case Window::OutsideTouch::Blocked:
            return hit;
        case Window::OutsideTouch::ClosesWindow:
            hit.pClosing = &window;
            return hit;
        }
    }
    Controls::Form* pForm = m_frame.GetCurrentForm();
    if (pForm == nullptr || !pForm->GetShowState() || !pForm->IsEnabled()) {
        return hit;
    }
    const Point local = pForm->ConvertToControlPosition(screenPosition);
    // The title and softkey bars are outside the client area, so a press there reaches no control;
    // Press looks for softkey bar keys separately.
    if (!pForm->GetClientAreaBounds().Contains(local)) {
        return hit;
    }
    hit.pTarget = TargetIn(*pForm, screenPosition);
    return hit;
}

Control* TouchRouter::Captured() const
{
    Control* pCaptured = TouchCapture::Get();
    if (pCaptured == nullptr || pCaptured->FindFrame() != &m_frame) {
        return nullptr;
    }
    const Control& root = pCaptured->GetRoot();
    if (dynamic_cast<const Window*>(&root) != nullptr) {
        return pCaptured;  // FindFrame found the window shown here
    }
    const Controls::Form* pForm = pCaptured->FindForm();
    // A control on a form counts only while that form is current, so after a form switch the old
    // capture gets no more events.
    return pForm != nullptr && pForm == m_frame.GetCurrentForm() ? pCaptured : nullptr;
}

void TouchRouter::ForgetForm(const Controls::Form& form)
{
    const Control* pCaptured = TouchCapture::Get();
    if (pCaptured != nullptr && pCaptured->FindForm() == &form) {
        Reset();
    }
}

void TouchRouter::Reset()
{
    TouchCapture::Set(nullptr);
    m_pressedKey = -1;
    m_scrolling = false;
}

void TouchRouter::Touch(TouchStatus status, const Point& screenPosition)
{
    switch (status) {
    case TOUCH_PRESSED:
        Press(screenPosition);
        return;
    case TOUCH_RELEASED:
        Release(screenPosition);
        return;
    case TOUCH_MOVED:
        Move(screenPosition);
        return;
    default:
        break;
    }
    // Long and double presses, focus changes: to the control holding the
    // touch, else where they land.
    if (Control* pCaptured = Captured()) {
        // While a scroll panel holds the drag, these statuses go nowhere instead of to the panel.
        if (!m_scrolling) {
            Deliver(*pCaptured, status, screenPosition, true);
        }
        return;
    }
    const Hit hit = HitTest(screenPosition);
    if (hit.pTarget != nullptr) {
        Deliver(*hit.pTarget, status, screenPosition, false);
    }
}

void TouchRouter::Press(const Point& screenPosition)
{
    Reset();
    m_pressedAt = screenPosition;
    const Hit hit = HitTest(screenPosition);
    if (!hit.fromWindow) {
        // The softkey bar is the device's keys: it works under windows that
        // block or close on touches elsewhere.
        m_pressedKey = m_frame.GetBarKeyAt(screenPosition);
        if (m_pressedKey >= 0) {
            return;
        }
    }
    // A touch outside a window that closes on outside touches only closes it; nothing else gets
    // the press.
    if (hit.pClosing != nullptr) {
        hit.pClosing->SetShowState(false);
        return;
    }
    if (hit.pTarget == nullptr) {
        return;
    }
    TouchCapture::Set(hit.pTarget);
    m_touchStart = hit.pTarget->ConvertToControlPosition(screenPosition);
    Deliver(*hit.pTarget, TOUCH_PRESSED, screenPosition, true);
}

void TouchRouter::Release(const Point& screenPosition)
{
    if (m_pressedKey >= 0) {
        const int pressed = m_pressedKey;
        m_pressedKey = -1;
        // A key counts when the finger leaves it where it went down.
        if (m_frame.GetBarKeyAt(screenPosition) == pressed) {
            // Keys 0 and 1 are the softkeys; any other non-negative key index routes as the option
            // key.
            m_frame.RouteBarKey(pressed == 0 ? BarKey::Softkey0 : pressed == 1 ? BarKey::Softkey1 : BarKey::Option);
        }
        return;
    }
    Control* pCaptured = Captured();
    // Read before Reset clears it: a release that ends a scroll is not delivered, since the
    // content already followed the finger.
    const bool scrolling = m_scrolling;
    Reset();
    if (pCaptured != nullptr && !scrolling) {
        Deliver(*pCaptured, TOUCH_RELEASED, screenPosition, true);
    }
}

void TouchRouter::Move(const Point& screenPosition)
{
    Control* pCaptured = Captured();
    if (pCaptured == nullptr) {
        if (m_pressedKey >= 0) {
            return;  // a finger on the softkey bar
        }
        const Hit hit = HitTest(screenPosition);
        if (hit.pTarget != nullptr) {
            Deliver(*hit.pTarget, TOUCH_MOVED, screenPosition, false);
        }
        return;
    }
    if (m_scrolling) {
        Controls::ScrollPanel& panel = static_cast<Controls::ScrollPanel&>(*pCaptured);
        // Example: scroll start 100, drag taken at y 300, finger now at y 260 gives position 140,
        // so the content moves up with the finger.
        panel.SetScrollPosition(m_scrollStart - (screenPosition.y - m_dragStartY));
        panel.RequestRedraw(true);
        return;
    }
    if (TakeOverDrag(*pCaptured, screenPosition)) {
        return;
    }
    Deliver(*pCaptured, TOUCH_MOVED, screenPosition, true);
}

bool TouchRouter::TakeOverDrag(Control& captured, const Point& screenPosition)
{
    Controls::ScrollPanel* pPanel = ScrollingAncestor(captured);
    if (pPanel == nullptr) {
        return false;
    }
    const int slop = ScreenMetrics::Of(captured).dragSlop;
    // Only vertical travel from the press point counts; with HIGH metrics the finger must move 16
    // pixels up or down.
    if (std::abs(screenPosition.y - m_pressedAt.y) < slop) {
        return false;
    }
    // The content follows the finger from here on, without a jump.
    captured.CancelTouch();
    TouchCapture::Set(pPanel);
    m_scrolling = true;
    // Measured from this moment, not from m_pressedAt, so the slop already travelled does not
    // scroll the content.
    m_scrollStart = pPanel->GetScrollPosition();
    m_dragStartY = screenPosition.y;
    pPanel->RequestRedraw(true);
    return true;
}

void TouchRouter::Deliver(Control& target, TouchStatus status, const Point& screenPosition, bool fromCapture)
{
    const Point local = target.ConvertToControlPosition(screenPosition);
    TouchEventInfo info;
    info.status = status;
    // Captured deliveries report the press point as the start; a hit delivery has no earlier
    // press, so it reports its own point.
    const Point start = fromCapture ? m_touchStart : local;
    info.startX = start.x;
    info.startY = start.y;
    target.DispatchTouch(status, local, info);
}

}}  // namespace Osp::Ui
