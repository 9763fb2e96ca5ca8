// How the frame hands the device's touches and keys on (the rules are in
// Frame.h; the touch in progress is tracked by TouchRouter).

#include <algorithm>
#include <vector>

#include "ui/DispatchScope.h"
#include "ui/TouchRouter.h"
#include "vuna/ui/Window.h"
#include "vuna/ui/controls/Form.h"
#include "vuna/ui/controls/Frame.h"

namespace Osp { namespace Ui { namespace Controls {

using Osp::Graphics::Point;

// Touches are dropped before construction; otherwise the router gets them inside a DispatchScope,
// as the bar keys below do.
void Frame::Touch(TouchStatus status, const Point& screenPosition)
{
    if (!m_constructed) {
        return;
    }
    DispatchScope scope;
    m_pRouter->Touch(status, screenPosition);
}

void Frame::Tap(const Point& screenPosition)
{
    // A tap is a press and a release at one point, each through Touch, so both are ignored
    // together before construction.
    Touch(TOUCH_PRESSED, screenPosition);
    Touch(TOUCH_RELEASED, screenPosition);
}

Control* Frame::GetControlAt(const Point& screenPosition) const
{
    // Only the router's hit test is asked, so no touch is sent and no touch state changes.
    return m_pRouter->HitTest(screenPosition).pTarget;
}

int Frame::GetBarKeyAt(const Point& screenPosition) const
{
    // Without a current form no bar key can be hit, and -1 is returned.
    if (m_pCurrentForm == nullptr) {
        return -1;
    }
    return m_pCurrentForm->GetKeyAt(m_pCurrentForm->ConvertToControlPosition(screenPosition));
}

void Frame::PressSoftkey(Softkey softkey)
{
    // Only the two softkeys are routed; any other value is ignored.
    if (softkey == SOFTKEY_0 || softkey == SOFTKEY_1) {
        RouteBarKey(softkey == SOFTKEY_0 ? BarKey::Softkey0 : BarKey::Softkey1);
    }
}

void Frame::PressOptionkey()
{
    RouteBarKey(BarKey::Option);
}

void Frame::RouteBarKey(BarKey key)
{
    if (!m_constructed) {
        return;
    }
    // Windows get the key first, the last one in m_windows first; the first that handles it ends
    // the routing, and only if none does is the current form asked.
    DispatchScope scope;
    // A window may close or delete itself (or others) when it takes a key.
    const std::vector<Window*> windows = m_windows;
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        // The copy may still list windows that an earlier handler removed, so each is looked up in
        // the live list before it is called.
        const bool stillShown = std::find(m_windows.begin(), m_windows.end(), *it) != m_windows.end();
        if (stillShown && (*it)->HandleBarKey(key)) {
            return;
        }
    }
    if (m_pCurrentForm == nullptr) {
        return;
    }
    switch (key) {
    case BarKey::Softkey0:
        m_pCurrentForm->RaiseSoftkey(SOFTKEY_0);
        break;
    case BarKey::Softkey1:
        m_pCurrentForm->RaiseSoftkey(SOFTKEY_1);
        break;
    case BarKey::Option:
        m_pCurrentForm->RaiseOptionkey();
        break;
    }
}

}}}  // namespace Osp::Ui::Controls
