#include "vuna/ui/controls/Frame.h"

#include <algorithm>
#include <new>
#include <utility>

#include "graphics/CanvasSurface.h"
#include "ui/DispatchScope.h"
#include "ui/ScreenMetrics.h"
#include "vuna/base/EventLoop.h"
#include "vuna/base/Log.h"
#include "vuna/ui/controls/Form.h"

namespace Osp { namespace Ui { namespace Controls {

using Osp::Graphics::Canvas;
using Osp::Graphics::CanvasSurface;
using Osp::Graphics::Point;
using Osp::Graphics::Rectangle;

namespace {

const Osp::Graphics::Color NO_FORM(0x10, 0x10, 0x10);

result Done(result r)
{
    SetLastResult(r);
    return r;
}

}  // namespace

Frame::Frame() = default;

Frame::~Frame()
{
    m_destroying = true;
    {
        DispatchScope scope;
        for (Form* pForm : GetForms()) {
            const result r = pForm->OnTerminating();
            if (IsFailed(r)) {
                AppLogException("A form failed to terminate (0x%08X).", static_cast<unsigned>(r));
            }
        }
    }
    m_pCurrentForm = nullptr;
    TouchCapture::Set(nullptr);
}

result Frame::Construct(ScreenProfile profile)
{
    if (m_constructed) {
        return Done(E_INVALID_STATE);
    }
    if (profile != SCREEN_PROFILE_HIGH && profile != SCREEN_PROFILE_LOW) {
        return Done(E_INVALID_ARG);
    }
    m_profile = profile;
    m_orientation = ORIENTATION_PORTRAIT;
    DeviceScreen::SetProfile(profile);
    DeviceScreen::SetOrientation(m_orientation);
    SetBounds(DeviceScreen::Bounds(m_profile, m_orientation));
    m_constructed = true;
    return Done(E_SUCCESS);
}

Rectangle Frame::GetCanvasBounds() const
{
    return m_constructed ? DeviceScreen::Bounds(m_profile, m_orientation) : Rectangle();
}

bool Frame::IsOnFrame(const Form& form) const
{
    const std::vector<std::unique_ptr<Control>>& children = GetChildren();
    return std::any_of(children.begin(), children.end(),
                       [&form](const std::unique_ptr<Control>& child) { return child.get() == &form; });
}

std::vector<Form*> Frame::GetForms() const
{
    std::vector<Form*> forms;
    for (const std::unique_ptr<Control>& child : GetChildren()) {
        if (Form* pForm = dynamic_cast<Form*>(child.get())) {
            forms.push_back(pForm);
        }
    }
    return forms;
}

result Frame::AddControl(Form& form)
{
    if (!m_constructed || m_destroying) {
        return Done(E_INVALID_STATE);
    }
    if (form.GetParent() != nullptr) {
        return Done(E_INVALID_ARG);
    }
    const result attached = AttachChild(form);
    if (IsFailed(attached)) {
        return Done(attached);
    }
    form.SetBounds(GetCanvasBounds());
    form.MarkDrawPending();

    DispatchScope scope;
    const result r = form.OnInitializing();
    if (IsFailed(r)) {
        AppLogException("A form failed to initialize (0x%08X); it stays on the frame until removed.",
                        static_cast<unsigned>(r));
        return Done(r);
    }
    if (m_pCurrentForm == nullptr && IsOnFrame(form)) {
        m_pCurrentForm = &form;
        ScheduleRedraw(form);
    }
    return Done(E_SUCCESS);
}

result Frame::RemoveControl(Form& form)
{
    if (m_destroying) {
        return Done(E_INVALID_STATE);
    }
    std::unique_ptr<Control> detached = DetachChild(form);
    if (!detached) {
        return Done(E_OBJ_NOT_FOUND);
    }
    std::unique_ptr<Form> removed(static_cast<Form*>(detached.release()));
    if (m_pCurrentForm == &form) {
        const std::vector<Form*> forms = GetForms();
        m_pCurrentForm = forms.empty() ? nullptr : forms.back();
        if (m_pCurrentForm != nullptr) {
            ScheduleRedraw(*m_pCurrentForm);
        }
    }
    const Control* pCaptured = TouchCapture::Get();
    if (pCaptured != nullptr && pCaptured->FindForm() == &form) {
        TouchCapture::Set(nullptr);
    }
    try {
        m_removedForms.push_back(std::move(removed));
    } catch (const std::bad_alloc&) {
        // Without room to keep it, the form goes at once (after OnTerminating).
        AppLogException("No memory to keep a removed form until the event is over.");
        form.OnTerminating();
        return Done(E_SUCCESS);
    }
    {
        DispatchScope scope;
        const result r = form.OnTerminating();
        if (IsFailed(r)) {
            AppLogException("A form failed to terminate (0x%08X).", static_cast<unsigned>(r));
        }
    }
    const std::weak_ptr<char> alive = m_pAlive;
    Osp::Base::Runtime::EventLoop::Post([alive, this] {
        if (alive.lock()) {
            DeleteRemovedForms();
        }
    });
    m_redrawPending = true;
    return Done(E_SUCCESS);
}

void Frame::DeleteRemovedForms()
{
    // A form's destructor may remove more forms; they wait for the next turn.
    std::vector<std::unique_ptr<Form>> removed;
    removed.swap(m_removedForms);
}

result Frame::SetCurrentForm(Form& form)
{
    if (!IsOnFrame(form)) {
        return Done(E_OBJ_NOT_FOUND);
    }
    m_pCurrentForm = &form;
    form.MarkDrawPending();
    ScheduleRedraw(form);
    return Done(E_SUCCESS);
}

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

Control* Frame::HitTest(const Point& screenPosition) const
{
    Form* pForm = m_pCurrentForm;
    if (pForm == nullptr || !pForm->GetShowState() || !pForm->IsEnabled()) {
        return nullptr;
    }
    const Rectangle formBounds = pForm->GetAbsoluteBounds();
    const Rectangle client = pForm->GetClientAreaBounds();
    const Point clientPosition(screenPosition.x - formBounds.x - client.x, screenPosition.y - formBounds.y - client.y);
    if (!Rectangle(0, 0, client.width, client.height).Contains(clientPosition)) {
        return nullptr;
    }
    Control* pControl = pForm->FindControlAt(clientPosition);
    return pControl != nullptr ? pControl : pForm;
}

Control* Frame::CapturedTarget() const
{
    Control* pCaptured = TouchCapture::Get();
    if (pCaptured == nullptr || m_pCurrentForm == nullptr || pCaptured->FindForm() != m_pCurrentForm ||
        pCaptured->FindFrame() != this) {
        return nullptr;
    }
    return pCaptured;
}

void Frame::Touch(TouchStatus status, const Point& screenPosition)
{
    if (!m_constructed || m_pCurrentForm == nullptr) {
        return;
    }
    DispatchScope scope;
    Form& form = *m_pCurrentForm;
    const Rectangle formBounds = form.GetAbsoluteBounds();
    const Point formPosition(screenPosition.x - formBounds.x, screenPosition.y - formBounds.y);

    Control* pTarget = nullptr;
    bool fromCapture = false;
    if (status == TOUCH_PRESSED) {
        m_pressedKey = form.GetKeyAt(formPosition);
        if (m_pressedKey >= 0) {
            TouchCapture::Set(nullptr);
            return;
        }
        pTarget = HitTest(screenPosition);
        TouchCapture::Set(pTarget);
    } else if (status == TOUCH_RELEASED) {
        if (m_pressedKey >= 0) {
            const int pressed = m_pressedKey;
            m_pressedKey = -1;
            // A key counts when the finger leaves it where it went down.
            if (form.GetKeyAt(formPosition) == pressed) {
                if (pressed == 2) {
                    form.RaiseOptionkey();
                } else {
                    form.RaiseSoftkey(static_cast<Softkey>(pressed));
                }
            }
            return;
        }
        pTarget = CapturedTarget();
        fromCapture = true;
        TouchCapture::Set(nullptr);
    } else {
        pTarget = CapturedTarget();
        fromCapture = pTarget != nullptr;
        if (pTarget == nullptr) {
            pTarget = HitTest(screenPosition);
        }
    }
    if (pTarget == nullptr) {
        return;
    }

    const Rectangle targetBounds = pTarget->GetAbsoluteBounds();
    const Point local(screenPosition.x - targetBounds.x, screenPosition.y - targetBounds.y);
    if (status == TOUCH_PRESSED) {
        m_touchStart = local;
    }
    TouchEventInfo info;
    info.status = status;
    const Point start = fromCapture ? m_touchStart : local;
    info.startX = start.x;
    info.startY = start.y;
    pTarget->DispatchTouch(status, local, info);
}

void Frame::Tap(const Point& screenPosition)
{
    Touch(TOUCH_PRESSED, screenPosition);
    Touch(TOUCH_RELEASED, screenPosition);
}

void Frame::PressSoftkey(Softkey softkey)
{
    if (!m_constructed || m_pCurrentForm == nullptr) {
        return;
    }
    DispatchScope scope;
    m_pCurrentForm->RaiseSoftkey(softkey);
}

void Frame::PressOptionkey()
{
    if (!m_constructed || m_pCurrentForm == nullptr) {
        return;
    }
    DispatchScope scope;
    m_pCurrentForm->RaiseOptionkey();
}

void Frame::SetOrientation(Orientation orientation)
{
    if (!m_constructed) {
        return;
    }
    if (orientation < ORIENTATION_PORTRAIT || orientation > ORIENTATION_LANDSCAPE_REVERSE) {
        AppLogException("Unknown orientation %d.", static_cast<int>(orientation));
        return;
    }
    if (orientation == m_orientation) {
        return;
    }
    m_orientation = orientation;
    DeviceScreen::SetOrientation(orientation);
    const Rectangle screen = GetCanvasBounds();
    SetBounds(screen);
    const std::vector<Form*> forms = GetForms();
    for (Form* pForm : forms) {
        pForm->SetBounds(screen);
        pForm->MarkDrawPending();
    }
    ScheduleRedraw(*this);

    DispatchScope scope;
    for (Form* pForm : forms) {
        // A listener may have removed a later form; it is still alive (its
        // deletion waits) but no longer on the frame.
        if (IsOnFrame(*pForm)) {
            pForm->NotifyOrientation(static_cast<OrientationStatus>(orientation));
        }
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
        return Done(GetLastResult());
    }
    const Osp::Graphics::Dimension size = surface->GetSize();
    // The screen is opaque: an RGB file is smaller and shows the same.
    Osp::Graphics::CairoSurfacePtr rgb(cairo_image_surface_create(CAIRO_FORMAT_RGB24, size.width, size.height));
    if (cairo_surface_status(rgb.get()) != CAIRO_STATUS_SUCCESS) {
        return Done(E_OUT_OF_MEMORY);
    }
    {
        Osp::Graphics::CairoPtr cr(cairo_create(rgb.get()));
        cairo_set_source_surface(cr.get(), surface->GetCairoSurface(), 0, 0);
        cairo_paint(cr.get());
    }
    const cairo_status_t status = cairo_surface_write_to_png(rgb.get(), pngPath.c_str());
    if (status != CAIRO_STATUS_SUCCESS) {
        AppLogException("Saving the screen to %s failed: %s", pngPath.c_str(), cairo_status_to_string(status));
        return Done(E_FAILURE);
    }
    return Done(E_SUCCESS);
}

}}}  // namespace Osp::Ui::Controls
