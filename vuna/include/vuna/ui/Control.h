#pragma once
// The base of everything on screen. Bounds are relative to the parent's
// client area (to the frame's top-left corner for a control without a
// parent: a form or a window). A control belongs to the container it was
// added to; delete it only through that container (RemoveControl).
//
// A scrolling container (ScrollPanel) moves its children by its scroll
// position: a child's bounds stay where the content puts it, and the
// conversions below give where it is on screen now.
//
// The screen is composed from the controls' state whenever the frame renders
// it, so a change (text, colour, bounds) shows at the next render whether or
// not a redraw was requested. RequestRedraw, Draw and Show matter for forms:
// they make the form run OnDraw (see Form.h).

#include <memory>

#include "vuna/base/ListenerList.h"
#include "vuna/base/String.h"
#include "vuna/graphics/Canvas.h"
#include "vuna/graphics/Geometry.h"
#include "vuna/ui/ITouchEventListener.h"

namespace Osp { namespace Ui {

class Container;
class Window;
namespace Controls {
class Form;
class Frame;
}  // namespace Controls

class Control : public Osp::Base::Object {
public:
    ~Control() override;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    result SetBounds(const Osp::Graphics::Rectangle& bounds);  // E_INVALID_ARG for a negative size
    result SetBounds(int x, int y, int width, int height);
    Osp::Graphics::Rectangle GetBounds() const { return m_bounds; }
    result SetPosition(int x, int y);
    Osp::Graphics::Point GetPosition() const { return Osp::Graphics::Point(m_bounds.x, m_bounds.y); }
    result SetSize(int width, int height);  // E_INVALID_ARG for a negative size
    Osp::Graphics::Dimension GetSize() const { return Osp::Graphics::Dimension(m_bounds.width, m_bounds.height); }

    // Where the control is on screen now (frame coordinates), after every
    // ancestor's position, client area and scroll position.
    Osp::Graphics::Rectangle GetAbsoluteBounds() const;
    // A point of this control (its own coordinates: (0, 0) is its top-left
    // corner) in frame coordinates, and back.
    Osp::Graphics::Point ConvertToFramePosition(const Osp::Graphics::Point& controlPosition) const;
    Osp::Graphics::Point ConvertToControlPosition(const Osp::Graphics::Point& framePosition) const;

    void SetName(const Osp::Base::String& name) { m_name = name; }
    Osp::Base::String GetName() const { return m_name; }
    void SetEnabled(bool enabled) { m_enabled = enabled; }
    bool IsEnabled() const;  // this control and every ancestor enabled
    // A window (see Window.h) also leaves the screen when set hidden.
    virtual result SetShowState(bool shown);
    bool GetShowState() const { return m_shown; }
    // Shown, every ancestor shown, and on screen: on the frame's current form
    // or in a window shown on the frame.
    bool IsVisible() const;

    // Makes this control the one of its form that has the input focus (any
    // other loses it). E_INVALID_STATE when it is not on a form.
    result SetFocus();
    bool HasFocus() const { return m_focused; }

    // Asks for the screen to be repainted soon (on the event thread, or at
    // the next render, whichever comes first); for a form or the frame this
    // includes the form's OnDraw. show = false makes no difference here.
    void RequestRedraw(bool show = true) const;
    result Draw();          // repaints now (a form runs OnDraw at once)
    virtual result Show();  // the same; a window also comes onto the screen (see Window.h)

    // A listener is registered once however often it is added. See
    // ITouchEventListener.h for what arrives and what a listener may do.
    result AddTouchEventListener(ITouchEventListener& listener);  // not owned
    // E_OBJ_NOT_FOUND when it was not registered.
    result RemoveTouchEventListener(ITouchEventListener& listener);

    // A canvas on this control's own layer, which keeps what is painted on it
    // and is shown over what the control draws itself, under a container's
    // children (a form's layer covers its client area, see Form.h). The
    // caller deletes the canvas; it stays safe to use after the control is
    // gone, but then paints nothing anyone sees.
    virtual Osp::Graphics::Canvas* GetCanvasN() const;
    // The same for part of the control, in its own coordinates (cut to the
    // layer; null with E_INVALID_ARG when nothing of it is on the layer).
    Osp::Graphics::Canvas* GetCanvasN(const Osp::Graphics::Rectangle& bounds) const;
    Osp::Graphics::Canvas* GetCanvasN(int x, int y, int width, int height) const;

    Container* GetParent() const { return m_pParent; }

    // Platform-internal: painting and input dispatch. origin is where the
    // control's top-left corner lies on the screen canvas.
    virtual void Paint(Osp::Graphics::Canvas& screen, const Osp::Graphics::Point& origin);
    // A touch of the finger that pressed this control (positions in its own
    // coordinates). The default tells the touch listeners.
    virtual void DispatchTouch(TouchStatus status, const Osp::Graphics::Point& localPosition,
                               const TouchEventInfo& info);
    // The touch that pressed this control was taken over (a scroll panel
    // scrolls with it): forget the press without acting on it. Nothing more
    // of that touch arrives.
    virtual void CancelTouch() {}
    // The frame whose screen this control is on (through its form or its
    // window), or null.
    Controls::Frame* FindFrame() const;
    // This control if it is a form, else the nearest form among its ancestors.
    Controls::Form* FindForm() const;
    // The control at the root of this one's ancestors (a form, a window, the
    // frame, or a control on nothing yet).
    const Control& GetRoot() const;

protected:
    Control() = default;
    void SetParent(Container* pParent) { m_pParent = pParent; }
    // Tells the touch listeners; false when one of them deleted this control.
    bool NotifyTouchListeners(TouchStatus status, const Osp::Graphics::Point& localPosition,
                              const TouchEventInfo& info);
    // Where the layer lies, in this control's coordinates (the whole control
    // by default; a form's client area).
    virtual Osp::Graphics::Rectangle GetLayerArea() const;
    // The layer, made or remade at the layer area's size; null when that is
    // empty or memory ran out. Painting into a remade layer starts afresh.
    std::shared_ptr<Osp::Graphics::CanvasSurface> GetLayer() const;
    // The layer if one was made, as it is.
    const std::shared_ptr<Osp::Graphics::CanvasSurface>& PeekLayer() const { return m_pLayer; }
    // Paints the layer, if any, over what is on screen at the layer area.
    void PaintLayer(Osp::Graphics::Canvas& screen, const Osp::Graphics::Point& origin) const;
    // Brings content the platform draws on request up to date (Draw, Show).
    virtual void UpdateContent() {}

private:
    friend class Container;

    // Where the top-left corner is, in frame coordinates.
    Osp::Graphics::Point GetFrameOrigin() const;
    void ClearFocusBelow(Control& root);

    Osp::Graphics::Rectangle m_bounds;
    Osp::Base::String m_name;
    bool m_enabled = true;
    bool m_shown = true;
    bool m_focused = false;
    Container* m_pParent = nullptr;  // not owned
    Osp::Base::ListenerList<ITouchEventListener> m_touchListeners;
    mutable std::shared_ptr<Osp::Graphics::CanvasSurface> m_pLayer;  // made by the first GetCanvasN
};

}}  // namespace Osp::Ui
