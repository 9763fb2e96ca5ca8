#pragma once
// The device turned. Called on the event thread for each form that
// registered, after the frame and its forms have taken the new size.

#include "vuna/ui/UiTypes.h"

namespace Osp { namespace Ui {

class Control;

class IOrientationEventListener {
public:
    virtual ~IOrientationEventListener() = default;
    virtual void OnOrientationChanged(const Control& source, OrientationStatus orientationStatus) = 0;
};

}}  // namespace Osp::Ui
