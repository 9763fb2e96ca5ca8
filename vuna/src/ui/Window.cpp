/*
 * A window is a container that joins a frame when shown and leaves it when hidden or destroyed,
 * keeping m_pFrame and m_pOwnerForm in step with that frame. Show reuses the frame it is already
 * on, else the device's newest frame.
 */
#include "vuna/ui/Window.h"

#include "base/LastResult.h"
#include "ui/ScreenMetrics.h"
#include "vuna/base/Log.h"
#include "vuna/ui/controls/Frame.h"

namespace Osp { namespace Ui {

using Osp::Graphics::Canvas;
using Osp::Graphics::Point;
using Osp::Graphics::Rectangle;

Window::~Window()
{
    if (m_pFrame != nullptr) {
        m_pFrame->HideWindow(*this);
    }
}

result Window::Show()
{
    Controls::Frame* pFrame = m_pFrame != nullptr ? m_pFrame : DeviceScreen::GetFrame();
    if (pFrame == nullptr) {
        AppLogException("A window can only be shown once the device has a frame.");
        return Recorded(E_INVALID_STATE);
    }
    Control::SetShowState(true);
    if (m_pFrame == nullptr) {
        // The owner form is picked only on the first show, so showing a window again on its frame
        // keeps the form it belonged to.
        m_pOwnerForm = BelongsToForm() ? pFrame->GetCurrentForm() : nullptr;
    }
    const result r = pFrame->ShowWindow(*this);
    if (IsFailed(r)) {
        return Recorded(r);
    }
    // Set only after the frame accepted the window, so a failed ShowWindow leaves m_pFrame as it
    // was.
    m_pFrame = pFrame;
    LayOut(pFrame->GetCanvasBounds());
    return Recorded(E_SUCCESS);
}

result Window::SetShowState(bool shown)
{
    Control::SetShowState(shown);
    if (!shown && m_pFrame != nullptr) {
        Controls::Frame* pFrame = m_pFrame;
        m_pFrame = nullptr;
        m_pOwnerForm = nullptr;
        pFrame->HideWindow(*this);
    }
    return Recorded(E_SUCCESS);
}

void Window::ForgetFrame()
{
    m_pFrame = nullptr;
    m_pOwnerForm = nullptr;
}

bool Window::HandleBarKey(BarKey)
{
    return false;
}

void Window::LayOut(const Rectangle&) {}

void Window::Paint(Canvas& screen, const Point& origin)
{
    if (m_background.GetAlpha() > 0) {
        screen.FillRectangle(m_background, Rectangle(origin, GetSize()));
    }
    Container::Paint(screen, origin);
}

}}  // namespace Osp::Ui
