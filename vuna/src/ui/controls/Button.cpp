/*
 * A push button that paints a background bitmap or a drawn rounded face with centred bold text,
 * and turns a press followed by a release inside its bounds into an action event. DispatchTouch
 * tracks the pressed state, redraws on press and release, gives touch listeners the event first
 * and raises the action only if the button is still alive after them. CancelTouch clears the
 * pressed state when a scroll panel takes the drag.
 */
#include "vuna/ui/controls/Button.h"

#include <algorithm>
#include <new>

#include "base/LastResult.h"
#include "graphics/TextPainter.h"
#include "ui/BitmapCopy.h"
#include "ui/ScreenMetrics.h"

namespace Osp { namespace Ui { namespace Controls {

using Osp::Graphics::Canvas;
using Osp::Graphics::Color;
using Osp::Graphics::Point;
using Osp::Graphics::Rectangle;

namespace {

const Color FACE(0xD6, 0xD9, 0xDE);
const Color FACE_PRESSED(0x9A, 0xA3, 0xAF);
const Color FACE_DISABLED(0xEC, 0xED, 0xEF);
const Color BORDER(0x5A, 0x63, 0x70);
const Color BORDER_DISABLED(0xB8, 0xBC, 0xC2);
const Color TEXT(0x1A, 0x1A, 0x1A);
const Color TEXT_DISABLED(0x9A, 0x9A, 0x9A);

}  // namespace

Button::Button() = default;

Button::~Button() = default;

result Button::Construct(const Rectangle& bounds, const Osp::Base::String& text)
{
    // Construct works once; a second call fails with E_INVALID_STATE and changes nothing.
    if (m_constructed) {
        return Recorded(E_INVALID_STATE);
    }
    const result r = SetBounds(bounds);
    if (IsFailed(r)) {
        return Recorded(r);
    }
    m_text = text;
    m_constructed = true;
    return Recorded(E_SUCCESS);
}

result Button::SetNormalBackgroundBitmap(const Osp::Graphics::Bitmap& bitmap)
{
    return Recorded(KeepCopy(bitmap, m_normal, m_pFittedNormal));
}

result Button::SetPressedBackgroundBitmap(const Osp::Graphics::Bitmap& bitmap)
{
    return Recorded(KeepCopy(bitmap, m_pressed, m_pFittedPressed));
}

result Button::AddActionEventListener(IActionEventListener& listener)
{
    return Recorded(m_actionListeners.Add(listener));
}

result Button::RemoveActionEventListener(IActionEventListener& listener)
{
    return Recorded(m_actionListeners.Remove(listener));
}

void Button::Paint(Canvas& screen, const Point& origin)
{
    const Rectangle rect(origin, GetSize());
    const ScreenMetrics& metrics = ScreenMetrics::Of(*this);
    const bool enabled = IsEnabled();
    // The pressed bitmap is used only when one was set; otherwise a pressed button with a normal
    // bitmap keeps showing the normal one.
    const bool pressedFace = m_isPressed && m_pressed;
    if (pressedFace) {
        m_pFittedPressed->Draw(screen, rect, *m_pressed);
    } else if (m_normal) {
        m_pFittedNormal->Draw(screen, rect, *m_normal);
    } else {
        // The arc grows with the padding but never exceeds the height: padding 8 gives 20, and on
        // a button 16 pixels high it is 16.
        const int arc = std::min(rect.height, 2 * metrics.padding + 4);
        const Osp::Graphics::Dimension arcSize(arc, arc);
        screen.FillRoundRectangle(!enabled ? FACE_DISABLED : m_isPressed ? FACE_PRESSED : FACE, rect, arcSize);
        screen.SetForegroundColor(enabled ? BORDER : BORDER_DISABLED);
        screen.SetLineWidth(metrics.padding >= 8 ? 2 : 1);
        screen.DrawRoundRectangle(rect, arcSize);
    }
    if (!m_text.IsEmpty()) {
        Osp::Graphics::TextStyle style;
        style.sizePx = metrics.defaultTextSize;
        style.bold = true;
        style.color = enabled ? TEXT : TEXT_DISABLED;
        style.horizontal = Osp::Graphics::TextAlign::Center;
        style.vertical = Osp::Graphics::TextAlign::Center;
        // The text is inset by half the padding on each side, 4 pixels each side with padding 8.
        const Rectangle textArea(rect.x + metrics.padding / 2, rect.y, rect.width - metrics.padding, rect.height);
        Osp::Graphics::TextPainter::Paint(screen, textArea, m_text, style, nullptr);
    }
    PaintLayer(screen, origin);
}

void Button::DispatchTouch(TouchStatus status, const Point& localPosition, const TouchEventInfo& info)
{
    bool raise = false;
    if (status == TOUCH_PRESSED) {
        m_isPressed = true;
    } else if (status == TOUCH_RELEASED) {
        // A release counts only after a press on this button, while it is enabled and inside its
        // own bounds from 0,0, so sliding off before lifting gives no action.
        raise =
            m_isPressed && IsEnabled() && Rectangle(0, 0, GetSize().width, GetSize().height).Contains(localPosition);
        m_isPressed = false;
    }
    if (status == TOUCH_PRESSED || status == TOUCH_RELEASED) {
        RequestRedraw(true);
    }
    if (!NotifyTouchListeners(status, localPosition, info)) {
        return;  // a touch listener deleted the button
    }
    // The action comes after the touch listeners, so they see the release first.
    if (raise) {
        RaiseAction();
    }
}

void Button::CancelTouch()
{
    if (m_isPressed) {
        m_isPressed = false;
        RequestRedraw(true);
    }
}

void Button::RaiseAction()
{
    // The id is copied before notifying, so the lambda reads no member of a button that a listener
    // may have deleted.
    const int actionId = m_actionId;
    // A listener may delete the button; nothing here touches it afterwards.
    m_actionListeners.Notify(
        [this, actionId](IActionEventListener& listener) { listener.OnActionPerformed(*this, actionId); });
}

}}}  // namespace Osp::Ui::Controls
