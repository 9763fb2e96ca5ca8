#pragma once
// A control that holds others. Added controls belong to the container: it
// deletes them when they are removed or when it is deleted. A control removed
// while a platform event is being delivered (from a listener) is deleted once
// that event is over, so a listener may remove the control that called it.

#include <memory>
#include <vector>

#include "vuna/ui/Control.h"

namespace Osp { namespace Ui {

class Container : public Control {
public:
    ~Container() override;

    // Takes ownership. E_INVALID_ARG when the control already has a parent,
    // is this container or one of its ancestors, or is a form (forms go to
    // the frame) or a window (windows are shown, not added); E_INVALID_STATE
    // when this is a form not constructed yet. Ownership is not taken when it
    // fails.
    result AddControl(Control& control);
    // Deletes the control. E_OBJ_NOT_FOUND when it is not a child.
    result RemoveControl(Control& control);
    // The first child of that name; recursive searches children's children
    // depth first (a child, then its descendants, then the next child). Null
    // when absent.
    Control* GetControl(const Osp::Base::String& name, bool recursive = false) const;
    Control* GetControl(int index) const;  // in the order added; null outside 0..count-1
    int GetControlCount() const { return static_cast<int>(m_children.size()); }

    // The area children are placed in, relative to this control.
    virtual Osp::Graphics::Rectangle GetClientAreaBounds() const;
    // Where a child's top-left corner lies in this container's coordinates:
    // its position in the client area, moved by the scroll position. The one
    // place that relates a child's coordinates to its parent's.
    Osp::Graphics::Point GetChildPosition(const Control& child) const;

    void Paint(Osp::Graphics::Canvas& screen, const Osp::Graphics::Point& origin) override;

    // Platform-internal: the deepest shown and enabled control under a point
    // given in this container's own coordinates (among overlapping children
    // the one added last), or null when no child is there. Only the client
    // area holds children.
    Control* FindControlAt(const Osp::Graphics::Point& position) const;

protected:
    Container() = default;
    const std::vector<std::unique_ptr<Control>>& GetChildren() const { return m_children; }
    // Adopts any control, forms included (the frame's way in).
    result AttachChild(Control& control);
    // Lets go of a child without deleting it; null when it is not a child.
    std::unique_ptr<Control> DetachChild(Control& control);
    // Paints the shown children in order, clipped to the client area.
    void PaintChildren(Osp::Graphics::Canvas& screen, const Osp::Graphics::Point& origin);
    // How far the content is scrolled (none for containers that do not scroll).
    virtual Osp::Graphics::Point GetScrollOffset() const { return Osp::Graphics::Point(0, 0); }

private:
    std::vector<std::unique_ptr<Control>> m_children;  // owned, in paint order
};

}}  // namespace Osp::Ui
