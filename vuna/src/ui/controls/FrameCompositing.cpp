// What the frame's screen shows: redraw requests, the current form's OnDraw,
// and the picture of the current form with the windows stacked above it.

#include "base/LastResult.h"
#include "graphics/CanvasSurface.h"
#include "graphics/PngWriter.h"
#include "ui/DispatchScope.h"
#include "vuna/base/EventLoop.h"
#include "vuna/ui/Window.h"
#include "vuna/ui/controls/Form.h"
#include "vuna/ui/controls/Frame.h"

namespace Osp { namespace Ui { namespace Controls {

using Osp::Graphics::Canvas;
using Osp::Graphics::CanvasSurface;
using Osp::Graphics::Color;
using Osp::Graphics::Point;
using Osp::Graphics::Rectangle;

namespace {

const Color NO_FORM(0x10, 0x10, 0x10);
// Laid over the screen beneath a modal window.
const Color DIMMED(0, 0, 0, 0x70);

}  // namespace

void Frame::ScheduleRedraw(const Control& source)
{
    m_redrawPending = true;
    Form* pForm = &source == this ? m_pCurrentForm : dynamic_cast<Form*>(const_cast<Control*>(&source));
    if (pForm == nullptr) {
        return;
    }
    pForm->MarkDrawPending();
    if (pForm != m_pCurrentForm || m_flushPosted) {
        return;
    }
    m_flushPosted = true;
    const std::weak_ptr<char> alive = m_pAlive;
    Osp::Base::Runtime::EventLoop::Post([alive, this] {
        if (alive.lock()) {
            m_flushPosted = false;
            FlushRedraw();
        }
    });
}

void Frame::FlushRedraw()
{
    if (m_pCurrentForm != nullptr && m_pCurrentForm->IsDrawPending()) {
        DispatchScope scope;
        m_pCurrentForm->RunDrawPass();
    }
}

void Frame::UpdateContent()
{
    if (m_pCurrentForm != nullptr) {
        DispatchScope scope;
        m_pCurrentForm->RunDrawPass();
    }
}

std::shared_ptr<CanvasSurface> Frame::Compose()
{
    if (!m_constructed) {
        SetLastResult(E_INVALID_STATE);
        return nullptr;
    }
    FlushRedraw();
    const Rectangle screen = GetCanvasBounds();
    std::shared_ptr<CanvasSurface> surface =
        CanvasSurface::Create(Osp::Graphics::Dimension(screen.width, screen.height));
    if (!surface) {
        return nullptr;
    }
    Canvas canvas;
    if (IsFailed(canvas.Construct(surface, screen))) {
        return nullptr;
    }
    canvas.FillRectangle(NO_FORM, screen);
    if (m_pCurrentForm != nullptr && m_pCurrentForm->GetShowState()) {
        m_pCurrentForm->Paint(canvas, m_pCurrentForm->GetPosition());
    }
    for (Window* pWindow : m_windows) {
        if (pWindow->IsModal()) {
            canvas.FillRectangle(DIMMED, screen);
        }
        pWindow->Paint(canvas, pWindow->GetPosition());
    }
    PaintLayer(canvas, Point(0, 0));
    m_redrawPending = false;
    SetLastResult(E_SUCCESS);
    return surface;
}

Osp::Graphics::Bitmap* Frame::RenderN()
{
    const std::shared_ptr<CanvasSurface> surface = Compose();
    if (!surface) {
        return nullptr;
    }
    Canvas canvas;
    if (IsFailed(canvas.Construct(surface, surface->GetExtent()))) {
        return nullptr;
    }
    return canvas.GetBitmapN();
}

result Frame::SaveScreenshot(const std::string& pngPath)
{
    const std::shared_ptr<CanvasSurface> surface = Compose();
    if (!surface) {
        return Recorded(GetLastResult());
    }
    return Recorded(Osp::Graphics::PngWriter::WriteOpaque(*surface, pngPath));
}

}}}  // namespace Osp::Ui::Controls
