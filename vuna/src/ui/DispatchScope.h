#pragma once
// Platform events (touches, keys, turns, redraws) are delivered inside a
// dispatch scope. A control removed from its container while a scope is open
// is deleted when the outermost scope closes, so a listener may remove the
// very control whose event it is handling.

#include <memory>
#include <vector>

namespace Osp { namespace Ui {

class Control;

class DispatchScope {
public:
    DispatchScope();
    ~DispatchScope();
    DispatchScope(const DispatchScope&) = delete;
    DispatchScope& operator=(const DispatchScope&) = delete;

    static bool IsOpen();
    // Deletes the control now when no scope is open, else when the last one closes.
    static void DeleteLater(std::unique_ptr<Control> control);
};

// The control the finger went down on, which gets the rest of the touch
// (moves, the release) wherever the finger goes. Cleared when that control is
// deleted.
class TouchCapture {
public:
    static Control* Get();
    static void Set(Control* pControl);
    static void Forget(const Control& control);

    TouchCapture() = delete;
};

}}  // namespace Osp::Ui
