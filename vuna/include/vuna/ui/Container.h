#pragma once
// A control that holds others. Added controls belong to the container: it
// deletes them when they are removed or when it is deleted.

#include <memory>
#include <vector>

#include "vuna/ui/Control.h"

namespace Osp { namespace Ui {

class Container : public Control {
public:
    ~Container() override;

    // Takes ownership. E_INVALID_ARG when the control already has a parent
    // or is this container.
    result AddControl(Control& control);
    // Deletes the control. E_OBJ_NOT_FOUND when it is not a child.
    result RemoveControl(Control& control);
    // The first child of that name; recursive searches children's children
    // depth first. Null when absent.
    Control* GetControl(const Osp::Base::String& name, bool recursive = false) const;
    Control* GetControl(int index) const;  // null outside 0..count-1
    int GetControlCount() const { return static_cast<int>(m_children.size()); }

    // The area children are placed in, relative to this control.
    virtual Osp::Graphics::Rectangle GetClientAreaBounds() const;

    void Paint(Osp::Graphics::Canvas& screen, const Osp::Graphics::Point& origin) override;

protected:
    Container() = default;
    // The child under a point of the client area (topmost first), or null.
    Control* FindChildAt(const Osp::Graphics::Point& clientPosition) const;
    const std::vector<std::unique_ptr<Control>>& GetChildren() const { return m_children; }

private:
    std::vector<std::unique_ptr<Control>> m_children;  // owned, in paint order
};

}}  // namespace Osp::Ui
