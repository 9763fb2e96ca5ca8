#pragma once
// The base of everything on screen. Bounds are relative to the parent's
// client area. A control belongs to the container it was added to.

#include <vector>

#include "vuna/base/String.h"
#include "vuna/graphics/Canvas.h"
#include "vuna/graphics/Geometry.h"
#include "vuna/ui/ITouchEventListener.h"

namespace Osp { namespace Ui {

class Container;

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
    result SetSize(int width, int height);
    Osp::Graphics::Dimension GetSize() const { return Osp::Graphics::Dimension(m_bounds.width, m_bounds.height); }
    // Bounds in screen coordinates.
    Osp::Graphics::Rectangle GetAbsoluteBounds() const;

    void SetName(const Osp::Base::String& name) { m_name = name; }
    Osp::Base::String GetName() const { return m_name; }
    void SetEnabled(bool enabled) { m_enabled = enabled; }
    bool IsEnabled() const;  // this control and every ancestor enabled
    result SetShowState(bool shown);
    bool GetShowState() const { return m_shown; }
    // Shown, every ancestor shown, and on the frame's current form.
    bool IsVisible() const;

    // Asks for the screen to be repainted (the frame repaints before the next
    // screenshot); show = false only marks the control dirty.
    void RequestRedraw(bool show = true) const;
    result Draw();  // repaints now
    result Show();  // repaints and puts the result on screen

    result AddTouchEventListener(ITouchEventListener& listener);  // not owned
    result RemoveTouchEventListener(ITouchEventListener& listener);

    // A canvas on this control's area; the caller deletes it.
    virtual Osp::Graphics::Canvas* GetCanvasN() const;

    Container* GetParent() const { return m_pParent; }

    // Platform-internal: painting and input dispatch.
    virtual void Paint(Osp::Graphics::Canvas& screen, const Osp::Graphics::Point& origin);
    virtual void DispatchTouch(TouchStatus status, const Osp::Graphics::Point& localPosition,
                               const TouchEventInfo& info);

protected:
    Control() = default;
    void SetParent(Container* pParent) { m_pParent = pParent; }
    const std::vector<ITouchEventListener*>& GetTouchListeners() const { return m_touchListeners; }

private:
    friend class Container;

    Osp::Graphics::Rectangle m_bounds;
    Osp::Base::String m_name;
    bool m_enabled = true;
    bool m_shown = true;
    Container* m_pParent = nullptr;                   // not owned
    std::vector<ITouchEventListener*> m_touchListeners;  // not owned
};

}}  // namespace Osp::Ui
