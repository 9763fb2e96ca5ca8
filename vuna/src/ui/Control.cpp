#include "vuna/ui/Control.h"

#include <algorithm>
#include <memory>
#include <new>

#include "graphics/CanvasSurface.h"
#include "ui/DispatchScope.h"
#include "vuna/base/Log.h"
#include "vuna/ui/Container.h"
#include "vuna/ui/controls/Form.h"
#include "vuna/ui/controls/Frame.h"

namespace Osp { namespace Ui {

using Osp::Graphics::Canvas;
using Osp::Graphics::CanvasSurface;
using Osp::Graphics::Point;
using Osp::Graphics::Rectangle;

namespace {

result Done(result r)
{
    SetLastResult(r);
    return r;
}

}  // namespace

Control::~Control()
{
    TouchCapture::Forget(*this);
    if (m_pLayer) {
        m_pLayer->SetShowHandler(nullptr);
    }
}

result Control::SetBounds(const Rectangle& bounds)
{
    if (bounds.width < 0 || bounds.height < 0) {
        return Done(E_INVALID_ARG);
    }
    m_bounds = bounds;
    return Done(E_SUCCESS);
}

result Control::SetBounds(int x, int y, int width, int height)
{
    return SetBounds(Rectangle(x, y, width, height));
}

result Control::SetPosition(int x, int y)
{
    return SetBounds(Rectangle(x, y, m_bounds.width, m_bounds.height));
}

result Control::SetSize(int width, int height)
{
    return SetBounds(Rectangle(m_bounds.x, m_bounds.y, width, height));
}

Rectangle Control::GetAbsoluteBounds() const
{
    Rectangle absolute = m_bounds;
    for (const Container* pParent = m_pParent; pParent != nullptr; pParent = pParent->GetParent()) {
        const Rectangle client = pParent->GetClientAreaBounds();
        const Rectangle parent = pParent->GetBounds();
        absolute.x += parent.x + client.x;
        absolute.y += parent.y + client.y;
    }
    return absolute;
}

bool Control::IsEnabled() const
{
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
    return Done(E_SUCCESS);
}

bool Control::IsVisible() const
{
    for (const Control* pControl = this; pControl != nullptr; pControl = pControl->m_pParent) {
        if (!pControl->m_shown) {
            return false;
        }
    }
    const Controls::Frame* pFrame = FindFrame();
    if (pFrame == nullptr) {
        return false;
    }
    if (pFrame == this) {
        return true;
    }
    const Controls::Form* pForm = FindForm();
    return pForm != nullptr && pFrame->GetCurrentForm() == pForm;
}

Controls::Frame* Control::FindFrame() const
{
    const Control* pRoot = this;
    while (pRoot->m_pParent != nullptr) {
        pRoot = pRoot->m_pParent;
    }
    return dynamic_cast<Controls::Frame*>(const_cast<Control*>(pRoot));
}

Controls::Form* Control::FindForm() const
{
    for (const Control* pControl = this; pControl != nullptr; pControl = pControl->m_pParent) {
        if (Controls::Form* pForm = dynamic_cast<Controls::Form*>(const_cast<Control*>(pControl))) {
            return pForm;
        }
    }
    return nullptr;
}

void Control::RequestRedraw(bool) const
{
    if (Controls::Frame* pFrame = FindFrame()) {
        pFrame->ScheduleRedraw(*this);
    }
}

result Control::Draw()
{
    UpdateContent();
    if (Controls::Frame* pFrame = FindFrame()) {
        pFrame->MarkRedrawPending();
    }
    return Done(E_SUCCESS);
}

result Control::Show()
{
    return Draw();
}

result Control::AddTouchEventListener(ITouchEventListener& listener)
{
    try {
        if (std::find(m_touchListeners.begin(), m_touchListeners.end(), &listener) == m_touchListeners.end()) {
            m_touchListeners.push_back(&listener);
        }
    } catch (const std::bad_alloc&) {
        return Done(E_OUT_OF_MEMORY);
    }
    return Done(E_SUCCESS);
}

result Control::RemoveTouchEventListener(ITouchEventListener& listener)
{
    const auto it = std::find(m_touchListeners.begin(), m_touchListeners.end(), &listener);
    if (it == m_touchListeners.end()) {
        return Done(E_OBJ_NOT_FOUND);
    }
    m_touchListeners.erase(it);
    return Done(E_SUCCESS);
}

Rectangle Control::GetLayerArea() const
{
    return Rectangle(0, 0, m_bounds.width, m_bounds.height);
}

std::shared_ptr<CanvasSurface> Control::GetLayer() const
{
    const Rectangle area = GetLayerArea();
    if (area.IsEmpty()) {
        SetLastResult(E_INVALID_STATE);
        return nullptr;
    }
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
    screen.DrawSurface(Point(origin.x + area.x, origin.y + area.y), *m_pLayer);
}

void Control::Paint(Canvas& screen, const Point& origin)
{
    PaintLayer(screen, origin);
}

void Control::DispatchTouch(TouchStatus status, const Point& localPosition, const TouchEventInfo& info)
{
    // A listener may remove other listeners (or itself) while we walk: only
    // those still registered when their turn comes are called.
    const std::vector<ITouchEventListener*> listeners = m_touchListeners;
    for (ITouchEventListener* pListener : listeners) {
        if (std::find(m_touchListeners.begin(), m_touchListeners.end(), pListener) == m_touchListeners.end()) {
            continue;
        }
        switch (status) {
        case TOUCH_PRESSED:
            pListener->OnTouchPressed(*this, localPosition, info);
            break;
        case TOUCH_LONG_PRESSED:
            pListener->OnTouchLongPressed(*this, localPosition, info);
            break;
        case TOUCH_RELEASED:
            pListener->OnTouchReleased(*this, localPosition, info);
            break;
        case TOUCH_MOVED:
            pListener->OnTouchMoved(*this, localPosition, info);
            break;
        case TOUCH_DOUBLE_PRESSED:
            pListener->OnTouchDoublePressed(*this, localPosition, info);
            break;
        case TOUCH_FOCUS_IN:
            pListener->OnTouchFocusIn(*this, localPosition, info);
            break;
        case TOUCH_FOCUS_OUT:
            pListener->OnTouchFocusOut(*this, localPosition, info);
            break;
        }
    }
}

}}  // namespace Osp::Ui
