/*
 * A form is a full-screen container with an optional title bar on top and a softkey bar at the
 * bottom; between them lies the client area used by children, the drawing layer and GetCanvasN. It
 * is built from a resource for the current screen profile or from a title and key flags, and takes
 * the device screen's bounds when it has no frame yet. Softkey and option-key presses arrive
 * through RaiseSoftkey and RaiseOptionkey, turns through NotifyOrientation and redraws through
 * UpdateContent, while GetKeyAt maps a point on the softkey bar to key 0, 1 or 2.
 */
#include "vuna/ui/controls/Form.h"

#include <algorithm>
#include <new>

#include "base/LastResult.h"
#include "graphics/CanvasSurface.h"
#include "graphics/TextPainter.h"
#include "ui/ScreenMetrics.h"
#include "ui/controls/FormResource.h"
#include "vuna/base/Log.h"
#include "vuna/ui/controls/Frame.h"

namespace Osp { namespace Ui { namespace Controls {

using Osp::Graphics::Canvas;
using Osp::Graphics::Color;
using Osp::Graphics::Point;
using Osp::Graphics::Rectangle;
using Osp::Graphics::TextAlign;
using Osp::Graphics::TextPainter;
using Osp::Graphics::TextStyle;

namespace {

const Color TITLE_BAR(0x24, 0x45, 0x6E);
const Color TITLE_ACCENT(0x5B, 0x8B, 0xD0);
const Color TITLE_TEXT(0xFF, 0xFF, 0xFF);
const Color SOFTKEY_BAR(0x2B, 0x2B, 0x2B);
const Color SOFTKEY_EDGE(0x60, 0x60, 0x60);
const Color SOFTKEY_TEXT(0xFF, 0xFF, 0xFF);
const Color OPTION_MARK(0xC8, 0xC8, 0xC8);

// Only the two softkeys index m_softkeys; every softkey accessor below checks this first, so any
// other value is ignored or gives a default.
bool IsSoftkey(Softkey softkey)
{
    return softkey == SOFTKEY_0 || softkey == SOFTKEY_1;
}

}  // namespace

Form::Form() = default;

Form::~Form() = default;

result Form::Construct(const Osp::Base::String& resourceId)
{
    if (m_constructed) {
        return Recorded(E_INVALID_STATE);
    }
    // A form already on a frame loads resources for that frame's profile; one not yet added uses
    // the device's.
    const Frame* pFrame = GetFrame();
    const ScreenProfile profile = pFrame != nullptr ? pFrame->GetScreenProfile() : DeviceScreen::GetProfile();
    FormResource resource;
    const result r = FormResource::Load(resourceId, profile, resource);
    if (IsFailed(r)) {
        return Recorded(r);
    }
    m_hasTitle = resource.hasTitle;
    m_title = resource.title;
    m_hasSoftkeys = resource.hasSoftkeys;
    for (int i = 0; i < 2; ++i) {
        m_softkeys[i].text = resource.softkeyText[i];
        m_softkeys[i].actionId = resource.softkeyAction[i];
    }
    m_hasOptionkey = resource.hasOptionkey;
    m_optionkeyActionId = resource.optionkeyAction;
    if (resource.hasBackground) {
        m_background = resource.background;
    }
    for (std::unique_ptr<Control>& control : resource.controls) {
        if (IsFailed(AttachChild(*control))) {
            // Controls already attached stay with the form; the failing one and the rest are still
            // owned by resource and go with it.
            return Recorded(E_OUT_OF_MEMORY);
        }
        control.release();  // the form owns it now
    }
    if (pFrame == nullptr) {
        // With a frame the bounds are left untouched here; without one, the HIGH profile in
        // portrait gives 0, 0, 480, 800.
        SetBounds(DeviceScreen::Bounds(profile, DeviceScreen::GetOrientation()));
    }
    m_constructed = true;
    return Recorded(E_SUCCESS);
}

result Form::Construct(const Osp::Base::String& title, bool hasSoftkeys, bool hasOptionkey)
{
    if (m_constructed) {
        return Recorded(E_INVALID_STATE);
    }
    m_title = title;
    m_hasTitle = !title.IsEmpty();
    // The option key sits in the softkey bar, so asking for it alone still shows the bar.
    m_hasSoftkeys = hasSoftkeys || hasOptionkey;
    m_hasOptionkey = hasOptionkey;
    if (GetFrame() == nullptr) {
        SetBounds(DeviceScreen::Bounds(DeviceScreen::GetProfile(), DeviceScreen::GetOrientation()));
    }
    m_constructed = true;
    return Recorded(E_SUCCESS);
}

void Form::SetSoftkeyText(Softkey softkey, const Osp::Base::String& text)
{
    if (IsSoftkey(softkey)) {
        m_softkeys[softkey].text = text;
    }
}

Osp::Base::String Form::GetSoftkeyText(Softkey softkey) const
{
    return IsSoftkey(softkey) ? m_softkeys[softkey].text : Osp::Base::String();
}

void Form::SetSoftkeyActionId(Softkey softkey, int actionId)
{
    if (IsSoftkey(softkey)) {
        m_softkeys[softkey].actionId = actionId;
    }
}

int Form::GetSoftkeyActionId(Softkey softkey) const
{
    return IsSoftkey(softkey) ? m_softkeys[softkey].actionId : -1;
}

result Form::AddSoftkeyActionListener(Softkey softkey, IActionEventListener& listener)
{
    if (!IsSoftkey(softkey)) {
        return Recorded(E_INVALID_ARG);
    }
    return Recorded(m_softkeys[softkey].listeners.Add(listener));
}

result Form::RemoveSoftkeyActionListener(Softkey softkey, IActionEventListener& listener)
{
    if (!IsSoftkey(softkey)) {
        return Recorded(E_INVALID_ARG);
    }
    return Recorded(m_softkeys[softkey].listeners.Remove(listener));
}

void Form::SetOptionkeyActionId(int actionId)
{
    m_optionkeyActionId = actionId;
    // Setting the id also turns the option key on; it only shows and answers presses when the form
    // has a softkey bar.
    m_hasOptionkey = true;
}

result Form::AddOptionkeyActionListener(IActionEventListener& listener)
{
    return Recorded(m_optionkeyListeners.Add(listener));
}

result Form::RemoveOptionkeyActionListener(IActionEventListener& listener)
{
    return Recorded(m_optionkeyListeners.Remove(listener));
}

result Form::AddOrientationEventListener(IOrientationEventListener& listener)
{
    return Recorded(m_orientationListeners.Add(listener));
}

result Form::RemoveOrientationEventListener(IOrientationEventListener& listener)
{
    return Recorded(m_orientationListeners.Remove(listener));
}

OrientationStatus Form::GetOrientationStatus() const
{
    const Frame* pFrame = GetFrame();
    return pFrame != nullptr ? static_cast<OrientationStatus>(pFrame->GetOrientation()) : ORIENTATION_STATUS_NONE;
}

Frame* Form::GetFrame() const
{
    // Only a Frame as the direct parent counts; a form inside any other container has no frame.
    return dynamic_cast<Frame*>(GetParent());
}

Rectangle Form::GetClientAreaBounds() const
{
    const ScreenMetrics& metrics = ScreenMetrics::Of(*this);
    const int top = m_hasTitle ? metrics.titleBarHeight : 0;
    const int bottom = m_hasSoftkeys ? metrics.softkeyBarHeight : 0;
    const Rectangle bounds = GetBounds();
    // Example: HIGH, 800 high with both bars gives a client area from y 60 with height 660; it is
    // clamped at 0 if the bars outgrow the form.
    return Rectangle(0, top, bounds.width, std::max(0, bounds.height - top - bottom));
}

Rectangle Form::GetLayerArea() const
{
    return GetClientAreaBounds();
}

Canvas* Form::GetCanvasN() const
{
    return Control::GetCanvasN(GetClientAreaBounds());
}

void Form::UpdateContent()
{
    // Before construction there is nothing to draw, so redraw requests are ignored.
    if (m_constructed) {
        RunDrawPass();
    }
}

void Form::RunDrawPass()
{
    m_drawPending = false;
    // The layer is cleared only when one already exists, so a form that never drew gets no layer
    // from this pass.
    if (PeekLayer()) {
        // Remade at the current client size if the device turned.
        if (const std::shared_ptr<Osp::Graphics::CanvasSurface> layer = GetLayer()) {
            layer->ClearAll();
        }
    }
    const result r = OnDraw();
    if (IsFailed(r)) {
        // A failing OnDraw is only logged; the pass still counts as done.
        AppLogDebug("OnDraw of a form gave 0x%08X.", static_cast<unsigned>(r));
    }
}

void Form::RaiseSoftkey(Softkey softkey)
{
    if (!m_hasSoftkeys || !IsSoftkey(softkey)) {
        return;
    }
    // Copied before notifying, so a listener that changes the action id does not change what later
    // listeners receive.
    const int actionId = m_softkeys[softkey].actionId;
    m_softkeys[softkey].listeners.Notify(
        [this, actionId](IActionEventListener& listener) { listener.OnActionPerformed(*this, actionId); });
}

void Form::RaiseOptionkey()
{
    if (!m_hasOptionkey) {
        return;
    }
    const int actionId = m_optionkeyActionId;
    m_optionkeyListeners.Notify(
        [this, actionId](IActionEventListener& listener) { listener.OnActionPerformed(*this, actionId); });
}

void Form::NotifyOrientation(OrientationStatus status)
{
    m_orientationListeners.Notify(
        [this, status](IOrientationEventListener& listener) { listener.OnOrientationChanged(*this, status); });
}

int Form::GetKeyAt(const Point& formPosition) const
{
    if (!m_hasSoftkeys) {
        return -1;
    }
    const ScreenMetrics& metrics = ScreenMetrics::Of(*this);
    const Rectangle bounds = GetBounds();
    // The bar is the bottom softkeyBarHeight rows of the form, in form coordinates.
    const Rectangle bar(0, bounds.height - metrics.softkeyBarHeight, bounds.width, metrics.softkeyBarHeight);
    if (!bar.Contains(formPosition)) {
        return -1;
    }
    // Example: width 480 gives left 192 and right 288, so x below 192 is key 0, x at or above 288
    // is key 1, and the middle 96 pixels are the option key if there is one.
    const int left = bounds.width * 2 / 5;
    const int right = bounds.width - left;
    if (formPosition.x < left) {
        return 0;
    }
    if (formPosition.x >= right) {
        return 1;
    }
    return m_hasOptionkey ? 2 : -1;
}

void Form::Paint(Canvas& screen, const Point& origin)
{
    const Rectangle bounds = GetBounds();
    screen.FillRectangle(m_background, Rectangle(origin.x, origin.y, bounds.width, bounds.height));
    if (m_hasTitle) {
        PaintTitleBar(screen, origin);
    }
    const Rectangle client = GetClientAreaBounds();
    const std::shared_ptr<Osp::Graphics::CanvasSurface>& layer = PeekLayer();
    // A layer of another size is from before the device turned; OnDraw has
    // not painted the new one yet.
    if (layer && layer->GetSize() == Osp::Graphics::Dimension(client.width, client.height)) {
        PaintLayer(screen, origin);
    }
    // Children paint after the layer and before the softkey bar, so the bar stays above any child
    // that reaches into it.
    PaintChildren(screen, origin);
    if (m_hasSoftkeys) {
        PaintSoftkeyBar(screen, origin);
    }
}

void Form::PaintTitleBar(Canvas& screen, const Point& origin)
{
    const ScreenMetrics& metrics = ScreenMetrics::Of(*this);
    const Rectangle bar(origin.x, origin.y, GetBounds().width, metrics.titleBarHeight);
    // The accent strip at the bar's bottom is a quarter of the padding, at least one pixel: 2 with
    // HIGH metrics.
    const int accent = std::max(1, metrics.padding / 4);
    screen.FillRectangle(TITLE_BAR, bar);
    screen.FillRectangle(TITLE_ACCENT, Rectangle(bar.x, bar.y + bar.height - accent, bar.width, accent));
    TextStyle style;
    style.sizePx = metrics.titleTextSize;
    style.bold = true;
    style.color = TITLE_TEXT;
    style.vertical = TextAlign::Center;
    style.wrap = false;
    // The title is inset by twice the padding on each side, 16 pixels with HIGH metrics, and kept
    // on one line.
    TextPainter::Paint(
        screen, Rectangle(bar.x + 2 * metrics.padding, bar.y, bar.width - 4 * metrics.padding, bar.height - accent),
        m_title, style, nullptr);
}

void Form::PaintSoftkeyBar(Canvas& screen, const Point& origin)
{
    const ScreenMetrics& metrics = ScreenMetrics::Of(*this);
    const Rectangle bounds = GetBounds();
    const Rectangle bar(origin.x, origin.y + bounds.height - metrics.softkeyBarHeight, bounds.width,
                        metrics.softkeyBarHeight);
    const int edge = std::max(1, metrics.padding / 4);
    screen.FillRectangle(SOFTKEY_BAR, bar);
    screen.FillRectangle(SOFTKEY_EDGE, Rectangle(bar.x, bar.y, bar.width, edge));

    // Each softkey label gets an outer two fifths of the bar, the same areas GetKeyAt hit-tests.
    const int keyWidth = bar.width * 2 / 5;
    TextStyle style;
    style.sizePx = metrics.softkeyTextSize;
    style.bold = true;
    style.color = SOFTKEY_TEXT;
    style.horizontal = TextAlign::Center;
    style.vertical = TextAlign::Center;
    style.wrap = false;
    TextPainter::Paint(screen, Rectangle(bar.x, bar.y + edge, keyWidth, bar.height - edge), m_softkeys[0].text, style,
                       nullptr);
    TextPainter::Paint(screen, Rectangle(bar.x + bar.width - keyWidth, bar.y + edge, keyWidth, bar.height - edge),
                       m_softkeys[1].text, style, nullptr);

    if (m_hasOptionkey) {
        // The option key: a "menu" mark of three bars in a rounded frame.
        const int size = bar.height / 2;
        const Rectangle mark(bar.x + (bar.width - size) / 2, bar.y + (bar.height - size) / 2, size, size);
        const int line = std::max(1, size / 10);
        screen.SetForegroundColor(OPTION_MARK);
        screen.SetLineWidth(line);
        screen.DrawRoundRectangle(mark, Osp::Graphics::Dimension(size / 3, size / 3));
        for (int i = 1; i <= 3; ++i) {
            // The three bars sit at a quarter, a half and three quarters of the mark's height,
            // each centred on that line by subtracting half its thickness.
            const int y = mark.y + i * size / 4 - line / 2;
            screen.FillRectangle(OPTION_MARK, Rectangle(mark.x + size / 4, y, size / 2, line));
        }
    }
}

}}}  // namespace Osp::Ui::Controls
