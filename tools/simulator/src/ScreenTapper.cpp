#include "ScreenTapper.h"

#include <algorithm>
#include <cstdlib>

#include "PlatformText.h"
#include "ScreenSearch.h"
#include "vuna/ui/controls/Frame.h"
#include "vuna/ui/controls/ScrollPanel.h"

namespace VunaSim {

using Osp::Graphics::Point;
using Osp::Graphics::Rectangle;
using Osp::Ui::Control;
using Osp::Ui::Controls::Frame;
using Osp::Ui::Controls::ScrollPanel;

namespace {

// A long way takes several drags; more than this means it is not getting there.
const int MAX_DRAGS = 50;

// The part of a panel's content in view, on the screen.
Rectangle ViewOf(const ScrollPanel& panel)
{
    const Rectangle client = panel.GetClientAreaBounds();
    const Point corner = panel.ConvertToFramePosition(Point(client.x, client.y));
    return Rectangle(corner.x, corner.y, client.width, client.height);
}

// The innermost scroll panel holding control whose view does not have the
// point, or null.
ScrollPanel* PanelHiding(const Control& control, const Point& point)
{
    for (Osp::Ui::Container* pParent = control.GetParent(); pParent != nullptr; pParent = pParent->GetParent()) {
        ScrollPanel* pPanel = dynamic_cast<ScrollPanel*>(pParent);
        if (pPanel != nullptr && !ViewOf(*pPanel).Contains(point)) {
            return pPanel;
        }
    }
    return nullptr;
}

}  // namespace

Point ScreenTapper::CentreOf(const Control& control)
{
    const Rectangle bounds = control.GetAbsoluteBounds();
    return Point(bounds.x + bounds.width / 2, bounds.y + bounds.height / 2);
}

bool ScreenTapper::Tap(Frame& frame, const Osp::Base::String& name, std::string& error)
{
    const TapTarget target = ScreenSearch::Find(frame, name);
    if (!target.Found()) {
        error = "nothing named or labelled \"" + ToUtf8(name) + "\" is on screen";
        return false;
    }
    if (target.isSoftkey) {
        frame.PressSoftkey(target.softkey);
        return true;
    }
    if (!ScrollIntoView(frame, *target.pControl, error)) {
        return false;
    }
    const Point point = CentreOf(*target.pControl);
    if (!frame.GetCanvasBounds().Contains(point)) {
        error = "\"" + ToUtf8(name) + "\" lies off the screen";
        return false;
    }
    frame.Tap(point);
    return true;
}

bool ScreenTapper::ScrollIntoView(Frame& frame, const Control& control, std::string& error)
{
    for (int drag = 0; drag < MAX_DRAGS; ++drag) {
        ScrollPanel* pPanel = PanelHiding(control, CentreOf(control));
        if (pPanel == nullptr) {
            return true;
        }
        const Rectangle view = ViewOf(*pPanel);
        const Point start(view.x + view.width / 2, view.y + view.height / 2);
        const int needed = CentreOf(control).y - start.y;  // > 0: the content must move up
        const int step = needed > 0 ? -1 : 1;
        const int reach = view.height / 2;
        const int before = pPanel->GetScrollPosition();
        frame.Touch(Osp::Ui::TOUCH_PRESSED, start);
        // The panel takes the drag over once the finger has gone far enough;
        // from then on the content follows the finger.
        Point finger = start;
        while (pPanel->GetScrollPosition() == before && std::abs(finger.y - start.y) < reach) {
            finger.y += step;
            frame.Touch(Osp::Ui::TOUCH_MOVED, finger);
        }
        const int moved = std::abs(pPanel->GetScrollPosition() - before);
        finger.y += step * std::max(0, std::min(std::abs(needed) - moved, reach));
        frame.Touch(Osp::Ui::TOUCH_MOVED, finger);
        frame.Touch(Osp::Ui::TOUCH_RELEASED, finger);
        if (pPanel->GetScrollPosition() == before) {
            error = "it lies outside its scroll panel's view, and the panel does not scroll there";
            return false;
        }
    }
    error = "it could not be scrolled into view";
    return false;
}

}  // namespace VunaSim
