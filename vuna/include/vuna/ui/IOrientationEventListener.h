#pragma once
// The device turned.
//
// Thread and order: on the event thread, after the frame, its forms and the
// windows shown on it have taken the new size; form by form in the order the
// forms were added to the frame (the current one and those out of sight
// alike), and for each form to its listeners in the order they were added.
//
// During the call the receiver may remove itself or other listeners (they
// are skipped), add listeners (they hear the next turn), and remove forms
// from the frame, its own included: a removed form hears nothing more, and
// its deletion waits until the event is over.
//
// Nothing arrives after RemoveOrientationEventListener has returned, nor
// once the form has left the frame.

#include "vuna/ui/UiTypes.h"

namespace Osp { namespace Ui {

class Control;

class IOrientationEventListener {
public:
    virtual ~IOrientationEventListener() = default;
    virtual void OnOrientationChanged(const Control& source, OrientationStatus orientationStatus) = 0;
};

}}  // namespace Osp::Ui
