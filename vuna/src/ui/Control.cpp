/*
 * Holds a control's bounds, state flags, layer surface and touch listeners, and answers questions
 * that depend on the parent chain: position on the frame, effective enabling, the owning form and
 * frame. Painting draws the layer surface, which GetLayer creates lazily and GetCanvasN hands out
 * canvases on; showing such a canvas, or calling Draw, marks the frame's redraw pending. Focus is
 * one flag per control, made unique within a form by SetFocus.
 */
#include "vuna/ui/Control.h"

#include <memory>
#include <new>

#include "base/LastResult.h"
#include "graphics/CanvasSurface.h"
#include "ui/DispatchScope.h"
#include "vuna/base/Log.h"
#include "vuna/ui/Container.h"
#include "vuna/ui/Window.h"
#include "vuna/ui/controls/Form.h"
#include "vuna/ui/controls/Frame.h"

namespace Osp { namespace Ui {

using Osp::Graphics::Canvas;
using Osp::Graphics::CanvasSurface;
using Osp::Graphics::Point;
using Osp::Graphics::Rectangle;

Control::~Control()
{
    // The layer's show handler captures this control, so it is detached here before the control
    // goes away.
    TouchCapture::Forget(*this);
    if (m_pLayer) {
        m_pLayer->SetShowHandler(nullptr);
    }
}

result Control::SetBounds(const Rectangle& bounds)
{
    // Zero sizes are allowed; negative ones are rejected and leave the bounds as they were.
    if (bounds.width < 0 || bounds.height < 0) {
        return Recorded(E_INVALID_ARG);
    }
    m_bounds = bounds;
    return Recorded(E_SUCCESS);
}

result Control::SetBounds(int x, int y, int width, int height)
{
    return SetBounds(Rectangle(x, y, width, height));
}

result Control::SetPosition(int x, int y)
{
    // SetPosition and SetSize both go through SetBounds with the other half of the bounds
    // unchanged.
    return SetBounds(Rectangle(x, y, m_bounds.width, m_bounds.height));
}

result Control::SetSize(int width, int height)
{
    return SetBounds(Rectangle(m_bounds.x, m_bounds.y, width, height));
}

Point Control::GetFrameOrigin() const
{
    // A control without a parent (a form, a window, the frame) lies where its
    // bounds say on the frame.
    if (m_pParent == nullptr) {
        return Point(m_bounds.x, m_bounds.y);
    }
    // Recursive: each parent adds where it places this child, scroll included. Example: a form at
    // (0, 40) holding a child at (10, 20), unscrolled with client corner (0, 0), gives origin (10,
    // 60).
    const Point parentOrigin = m_pParent->GetFrameOrigin();
    const Point inParent = m_pParent->GetChildPosition(*this);
    return Point(parentOrigin.x + inParent.x, parentOrigin.y + inParent.y);
}

Rectangle Control::GetAbsoluteBounds() const
{
    const Point origin = GetFrameOrigin();
    return Rectangle(origin.x, origin.y, m_bounds.width, m_bounds.height);
}

Point Control::ConvertToFramePosition(const Point& controlPosition) const
{
    const Point origin = GetFrameOrigin();
    return Point(origin.x + controlPosition.x, origin.y + controlPosition.y);
}

Point Control::ConvertToControlPosition(const Point& framePosition) const
{
    const Point origin = GetFrameOrigin();
    return Point(framePosition.x - origin.x, framePosition.y - origin.y);
}

bool Control::IsEnabled() const
{
    // A control counts as enabled only when it and every ancestor have their enabled flag set.
    for (const Control* pControl = this; pControl != nullptr; pControl = pControl->m_pParent) {
        if (!pControl->m_enabled) {
            return false;
        }
    }
    return true;
}

result Control::SetShowState(bool shown)
{
    m_shown = shown;
    return Recorded(E_SUCCESS);
}

bool Control::IsVisible() const
{
    const Controls::Frame* pFrame = FindFrame();
    // Being shown is not enough: the control needs a frame, and the frame decides whether it is on
    // screen.
    return pFrame != nullptr && pFrame->IsOnScreen(*this);
}

const Control& Control::GetRoot() const
{
    const Control* pRoot = this;
    while (pRoot->m_pParent != nullptr) {
        pRoot = pRoot->m_pParent;
    }
    return *pRoot;
}

Controls::Frame* Control::FindFrame() const
{
    Control& root = const_cast<Control&>(GetRoot());
    // A window root answers with the frame showing it, which may be null; any other root is either
    // a frame itself or yields null, as for a control not yet added anywhere.
    if (const Window* pWindow = dynamic_cast<const Window*>(&root)) {
        return pWindow->GetShowingFrame();
    }
    return dynamic_cast<Controls::Frame*>(&root);
}

Controls::Form* Control::FindForm() const
{
    // The search starts at this control, so a form finds itself.
    for (const Control* pControl = this; pControl != nullptr; pControl = pControl->m_pParent) {
        if (Controls::Form* pForm = dynamic_cast<Controls::Form*>(const_cast<Control*>(pControl))) {
            return pForm;
        }
    }
    return nullptr;
}

result Control::SetFocus()
{
    Controls::Form* pForm = FindForm();
    if (pForm == nullptr) {
        return Recorded(E_INVALID_STATE);
    }
    // Every control under the form loses focus first, so afterwards this control is the only
    // focused one in that form's tree.
    ClearFocusBelow(*pForm);
    m_focused = true;
    return Recorded(E_SUCCESS);
}

void Control::ClearFocusBelow(Control& root)
{
    root.m_focused = false;
    if (const Container* pContainer = dynamic_cast<const Container*>(&root)) {
        for (int i = 0; i < pContainer->GetControlCount(); ++i) {
            ClearFocusBelow(*pContainer->GetControl(i));
        }
    }
}

// The argument is ignored; the frame schedules a redraw of this control when there is a frame.
void Control::RequestRedraw(bool) const
{
    if (Controls::Frame* pFrame = FindFrame()) {
        pFrame->ScheduleRedraw(*this);
    }
}

result Control::Draw()
{
    // Content is updated even without a frame; only the redraw mark needs one.
    UpdateContent();
    if (Controls::Frame* pFrame = FindFrame()) {
        pFrame->MarkRedrawPending();
    }
    return Recorded(E_SUCCESS);
}

result Control::Show()
{
    return Draw();
}

result Control::AddTouchEventListener(ITouchEventListener& listener)
{
    return Recorded(m_touchListeners.Add(listener));
}

result Control::RemoveTouchEventListener(ITouchEventListener& listener)
{
    return Recorded(m_touchListeners.Remove(listener));
}

Rectangle Control::GetLayerArea() const
{
    return Rectangle(0, 0, m_bounds.width, m_bounds.height);
}

std::shared_ptr<CanvasSurface> Control::GetLayer() const
{
    const Rectangle area = GetLayerArea();
    // A control with zero width or height has no layer: E_INVALID_STATE and null.
    if (area.IsEmpty()) {
        SetLastResult(E_INVALID_STATE);
        return nullptr;
    }
    // The layer is reused while its size matches; a resized control gets a new surface, so pixels
    // drawn before the resize are not carried over.
    if (m_pLayer && m_pLayer->GetSize() == Osp::Graphics::Dimension(area.width, area.height)) {
        return m_pLayer;
    }
    std::shared_ptr<CanvasSurface> layer = CanvasSurface::Create(Osp::Graphics::Dimension(area.width, area.height));
    if (!layer) {
        return nullptr;
    }
    if (m_pLayer) {
        // Canvases handed out earlier keep the old pixels, which nobody shows any more.
        m_pLayer->SetShowHandler(nullptr);
    }
    // Showing a canvas puts its pixels on screen; unlike RequestRedraw it
    // must not make a form clear its layer and run OnDraw.
    layer->SetShowHandler([this] {
        if (Controls::Frame* pFrame = FindFrame()) {
            pFrame->MarkRedrawPending();
        }
    });
    m_pLayer = layer;
    return m_pLayer;
}

Canvas* Control::GetCanvasN() const
{
    const Rectangle area = GetLayerArea();
    return GetCanvasN(area);
}

Canvas* Control::GetCanvasN(const Rectangle& bounds) const
{
    const std::shared_ptr<CanvasSurface> layer = GetLayer();
    if (!layer) {
        AppLogException("No layer to paint on: the control has no area.");
        return nullptr;
    }
    const Rectangle area = GetLayerArea();
    try {
        std::unique_ptr<Canvas> canvas(new Canvas());
        // bounds are in control coordinates; subtracting the layer area's corner puts them on the
        // surface. The caller owns the returned canvas.
        const result r =
            canvas->Construct(layer, Rectangle(bounds.x - area.x, bounds.y - area.y, bounds.width, bounds.height));
        if (IsFailed(r)) {
            SetLastResult(r);
            return nullptr;
        }
        SetLastResult(E_SUCCESS);
        return canvas.release();
    } catch (const std::bad_alloc&) {
        SetLastResult(E_OUT_OF_MEMORY);
        return nullptr;
    }
}

Canvas* Control::GetCanvasN(int x, int y, int width, int height) const
{
    return GetCanvasN(Rectangle(x, y, width, height));
}

void Control::PaintLayer(Canvas& screen, const Point& origin) const
{
    if (!m_pLayer) {
        return;
    }
    const Rectangle area = GetLayerArea();
    // The layer is drawn at origin shifted by the layer area's corner, the same offset GetCanvasN
    // removes.
    screen.DrawSurface(Point(origin.x + area.x, origin.y + area.y), *m_pLayer);
}

void Control::Paint(Canvas& screen, const Point& origin)
{
    // A plain control paints only its layer; Container paints its children after it.
    PaintLayer(screen, origin);
}

void Control::DispatchTouch(TouchStatus status, const Point& localPosition, const TouchEventInfo& info)
{
    NotifyTouchListeners(status, localPosition, info);
}

bool Control::NotifyTouchListeners(TouchStatus status, const Point& localPosition, const TouchEventInfo& info)
{
    return m_touchListeners.Notify([this, status, &localPosition, &info](ITouchEventListener& listener) {
        // A status not listed here reaches no listener method.
        switch (status) {
        case TOUCH_PRESSED:
            listener.OnTouchPressed(*this, localPosition, info);
            break;
        case TOUCH_LONG_PRESSED:
            listener.OnTouchLongPressed(*this, localPosition, info);
            break;
        case TOUCH_RELEASED:
            listener.OnTouchReleased(*this, localPosition, info);
            break;
        case TOUCH_MOVED:
            listener.OnTouchMoved(*this, localPosition, info);
            break;
        case TOUCH_DOUBLE_PRESSED:
            listener.OnTouchDoublePressed(*this, localPosition, info);
            break;
        case TOUCH_FOCUS_IN:
            listener.OnTouchFocusIn(*this, localPosition, info);
            break;
        case TOUCH_FOCUS_OUT:
            listener.OnTouchFocusOut(*this, localPosition, info);
            break;
        }
    });
}

}}  // namespace Osp::Ui
