#pragma once
// A button press, a softkey, the option key or an option menu item.
//
// Thread and order: on the event thread, once the press is complete (the
// finger lifted on the source, or the key pressed); one call per action, to
// the source's listeners in the order they were added. A button's touch
// listeners hear the release before its action listeners hear the action; an
// option menu has closed before its listeners hear the chosen item.
//
// During the call the receiver may remove itself or other listeners (they
// are skipped), add listeners (they hear the next action), remove the source
// from its container or its form from the frame (the deletion waits until
// the event is over), and delete a window that is the source or holds it
// (a form deleting its option menu): then nobody else hears that action.
//
// Nothing arrives after RemoveActionEventListener (or the softkey and option
// key variants) has returned, nor once the source is gone.

namespace Osp { namespace Ui {

class Control;

class IActionEventListener {
public:
    virtual ~IActionEventListener() = default;
    virtual void OnActionPerformed(const Control& source, int actionId) = 0;
};

}}  // namespace Osp::Ui
