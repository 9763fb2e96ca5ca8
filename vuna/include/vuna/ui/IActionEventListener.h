#pragma once
// A button press, softkey, option key or menu item. Called on the event
// thread after the press is complete; the receiver may delete the source's
// form (for example by switching screens) only through the frame, which
// defers the deletion until the call has returned.

namespace Osp { namespace Ui {

class Control;

class IActionEventListener {
public:
    virtual ~IActionEventListener() = default;
    virtual void OnActionPerformed(const Control& source, int actionId) = 0;
};

}}  // namespace Osp::Ui
