/*
 * Owns a control's children in insertion order and uses that order for lookup, hit testing and
 * painting: later children are painted over earlier ones and are tested first under a touch.
 * Adding takes ownership of a parentless control that would not form a cycle; removing hands
 * ownership back or passes it on for deletion. Child placement comes from the client area and
 * scroll offset, and the same placement drives painting and hit testing.
 */
#include "vuna/ui/Container.h"

#include <algorithm>
#include <new>
#include <utility>

#include "base/LastResult.h"
#include "graphics/CanvasSurface.h"
#include "ui/DispatchScope.h"
#include "vuna/base/Log.h"
#include "vuna/ui/Window.h"
#include "vuna/ui/controls/Form.h"

namespace Osp { namespace Ui {

using Osp::Graphics::Canvas;
using Osp::Graphics::Point;
using Osp::Graphics::Rectangle;

Container::~Container()
{
    // Children go last-added first, the reverse of how they were built.
    while (!m_children.empty()) {
        std::unique_ptr<Control> child = std::move(m_children.back());
        m_children.pop_back();
        // The parent pointer is cleared before the unique_ptr destroys the child at the end of
        // this iteration.
        child->SetParent(nullptr);
    }
}

result Container::AddControl(Control& control)
{
    // Forms go only to the frame and windows are shown on their own, so both are refused here with
    // E_INVALID_ARG.
    if (dynamic_cast<Controls::Form*>(&control) != nullptr) {
        AppLogException("A form can only be added to the frame.");
        return Recorded(E_INVALID_ARG);
    }
    if (dynamic_cast<Window*>(&control) != nullptr) {
        AppLogException("A window is shown (Show), not added to a container.");
        return Recorded(E_INVALID_ARG);
    }
    // When this container is a form, it must be constructed before it takes children.
    const Controls::Form* pForm = dynamic_cast<const Controls::Form*>(this);
    if (pForm != nullptr && !pForm->IsConstructed()) {
        AppLogException("The form is not constructed yet.");
        return Recorded(E_INVALID_STATE);
    }
    return AttachChild(control);
}

result Container::AttachChild(Control& control)
{
    if (control.GetParent() != nullptr) {
        return Recorded(E_INVALID_ARG);
    }
    // Walking up from this container catches adding a control to itself or to one of its own
    // descendants.
    for (const Control* pAncestor = this; pAncestor != nullptr; pAncestor = pAncestor->GetParent()) {
        if (pAncestor == &control) {
            return Recorded(E_INVALID_ARG);
        }
    }
    try {
        // From here the container owns the control, so the caller must not delete it while it is
        // attached.
        m_children.emplace_back(&control);
    } catch (const std::bad_alloc&) {
        // emplace_back took no ownership when it could not grow.
        return Recorded(E_OUT_OF_MEMORY);
    }
    control.SetParent(this);
    return Recorded(E_SUCCESS);
}

// Gives ownership back to the caller with the parent cleared; null means the control was not a
// direct child.
std::unique_ptr<Control> Container::DetachChild(Control& control)
{
    const auto it = std::find_if(m_children.begin(), m_children.end(),
                                 [&control](const std::unique_ptr<Control>& child) { return child.get() == &control; });
    if (it == m_children.end()) {
        return nullptr;
    }
    std::unique_ptr<Control> child = std::move(*it);
    m_children.erase(it);
    child->SetParent(nullptr);
    return child;
}

result Container::RemoveControl(Control& control)
{
    std::unique_ptr<Control> child = DetachChild(control);
    if (!child) {
        return Recorded(E_OBJ_NOT_FOUND);
    }
    // Ownership passes to DispatchScope::DeleteLater rather than ending with this call.
    DispatchScope::DeleteLater(std::move(child));
    return Recorded(E_SUCCESS);
}

Control* Container::GetControl(const Osp::Base::String& name, bool recursive) const
{
    // Depth-first in insertion order: each child is checked by name before its own subtree, so a
    // match deep under an earlier child wins over a later sibling.
    for (const std::unique_ptr<Control>& child : m_children) {
        if (child->GetName() == name) {
            return child.get();
        }
        if (recursive) {
            if (const Container* pContainer = dynamic_cast<const Container*>(child.get())) {
                if (Control* pFound = pContainer->GetControl(name, true)) {
                    return pFound;
                }
            }
        }
    }
    return nullptr;
}

Control* Container::GetControl(int index) const
{
    if (index < 0 || index >= GetControlCount()) {
        SetLastResult(E_OUT_OF_RANGE);
        return nullptr;
    }
    return m_children[static_cast<std::size_t>(index)].get();
}

Rectangle Container::GetClientAreaBounds() const
{
    const Rectangle bounds = GetBounds();
    return Rectangle(0, 0, bounds.width, bounds.height);
}

Point Container::GetChildPosition(const Control& child) const
{
    const Rectangle client = GetClientAreaBounds();
    const Point scroll = GetScrollOffset();
    const Rectangle bounds = child.GetBounds();
    // Example: client corner (0, 0), scroll (0, 30) and a child at (10, 50) put the child at (10,
    // 20) in this container.
    return Point(client.x - scroll.x + bounds.x, client.y - scroll.y + bounds.y);
}

Control* Container::FindControlAt(const Point& position) const
{
    if (!GetClientAreaBounds().Contains(position)) {
        return nullptr;
    }
    // Reverse order tests the last-painted child first; hidden children and disabled ones,
    // including those under a disabled ancestor, are passed over.
    for (auto it = m_children.rbegin(); it != m_children.rend(); ++it) {
        Control& child = **it;
        if (!child.GetShowState() || !child.IsEnabled()) {
            continue;
        }
        const Point corner = GetChildPosition(child);
        // position is in this container's coordinates; inChild is the same point relative to the
        // child's corner, which is what a nested container expects.
        const Point inChild(position.x - corner.x, position.y - corner.y);
        if (!Rectangle(0, 0, child.GetBounds().width, child.GetBounds().height).Contains(inChild)) {
            continue;
        }
        if (const Container* pContainer = dynamic_cast<const Container*>(&child)) {
            if (Control* pDeeper = pContainer->FindControlAt(inChild)) {
                return pDeeper;
            }
        }
        // A container child hit where none of its own children takes the point is itself the
        // target.
        return &child;
    }
    return nullptr;
}

void Container::PaintChildren(Canvas& screen, const Point& origin)
{
    const std::shared_ptr<Osp::Graphics::CanvasSurface>& surface = screen.GetSurface();
    if (!surface) {
        return;
    }
    // A view of the screen canvas limited to the client area clips every
    // child (and its children) to this container.
    const Rectangle screenArea = screen.GetSurfaceArea();
    const Rectangle client = GetClientAreaBounds();
    const Rectangle clientOnSurface(screenArea.x + origin.x + client.x, screenArea.y + origin.y + client.y,
                                    client.width, client.height);
    // Example: surface area (100, 100, 300, 300), origin (-10, 0) and client (0, 0, 50, 50) give
    // client on surface (90, 100, 50, 50) and clip (100, 100, 40, 50).
    const Rectangle clip = Osp::Graphics::Intersect(clientOnSurface, screenArea);
    if (clip.IsEmpty()) {
        return;
    }
    Canvas view;
    if (IsFailed(view.Construct(surface, clip))) {
        return;
    }
    // The view's (0, 0) is the clip's corner; children are placed from this
    // container's corner.
    const Point base(screenArea.x + origin.x - clip.x, screenArea.y + origin.y - clip.y);
    for (const std::unique_ptr<Control>& child : m_children) {
        if (child->GetShowState()) {
            const Point corner = GetChildPosition(*child);
            child->Paint(view, Point(base.x + corner.x, base.y + corner.y));
        }
    }
}

void Container::Paint(Canvas& screen, const Point& origin)
{
    // The container's own layer is drawn first so its children appear over it.
    PaintLayer(screen, origin);
    PaintChildren(screen, origin);
}

}}  // namespace Osp::Ui
