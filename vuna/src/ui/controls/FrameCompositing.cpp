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
    const Osp::Graphics::Dimension size(screen.width, screen.height);
    // The screen's pixels are kept from one frame to the next (the first
    // fill below, the empty screen's or the form's, covers all of them),
    // unless a caller still holds the last frame's or the device turned.
    if (!m_pScreen || m_pScreen.use_count() > 1 || m_pScreen->GetSize() != size) {
        m_pScreen = CanvasSurface::Create(size);
        if (!m_pScreen) {
            return nullptr;
        }
    }
    const std::shared_ptr<CanvasSurface> surface = m_pScreen;
    Canvas canvas;
    if (IsFailed(canvas.Construct(surface, screen))) {
        return nullptr;
    }
    const bool formShown = m_pCurrentForm != nullptr && m_pCurrentForm->GetShowState();
    // A form paints its background first: an opaque one over the whole
    // screen leaves nothing of the empty screen's colour to see.
    const bool formCoversScreen =
        formShown && m_pCurrentForm->GetBackgroundColor().GetAlpha() == 255 &&
        Osp::Graphics::Intersect(Rectangle(m_pCurrentForm->GetPosition(), m_pCurrentForm->GetSize()), screen) == screen;
    if (!formCoversScreen) {
        canvas.FillRectangle(NO_FORM, screen);
    }
    if (formShown) {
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

result Frame::EncodeScreenshot(std::string& png)
{
    const std::shared_ptr<CanvasSurface> surface = Compose();
    if (!surface) {
        return Recorded(GetLastResult());
    }
    return Recorded(Osp::Graphics::PngWriter::EncodeOpaque(*surface, png));
}

}}}  // namespace Osp::Ui::Controls
