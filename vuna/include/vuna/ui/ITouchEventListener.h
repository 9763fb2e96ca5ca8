#pragma once
// Touches on a control. Called on the event thread, in the order the finger
// produces them (pressed, moved..., released). The receiver must not delete
// the source control during the call.

#include "vuna/graphics/Geometry.h"
#include "vuna/ui/UiTypes.h"

namespace Osp { namespace Ui {

class Control;

class ITouchEventListener {
public:
    virtual ~ITouchEventListener() = default;
    virtual void OnTouchPressed(const Control& source, const Osp::Graphics::Point& currentPosition,
                                const TouchEventInfo& touchInfo) = 0;
    virtual void OnTouchLongPressed(const Control& source, const Osp::Graphics::Point& currentPosition,
                                    const TouchEventInfo& touchInfo) = 0;
    virtual void OnTouchReleased(const Control& source, const Osp::Graphics::Point& currentPosition,
                                 const TouchEventInfo& touchInfo) = 0;
    virtual void OnTouchMoved(const Control& source, const Osp::Graphics::Point& currentPosition,
                              const TouchEventInfo& touchInfo) = 0;
    virtual void OnTouchDoublePressed(const Control& source, const Osp::Graphics::Point& currentPosition,
                                      const TouchEventInfo& touchInfo) = 0;
    virtual void OnTouchFocusIn(const Control& source, const Osp::Graphics::Point& currentPosition,
                                const TouchEventInfo& touchInfo) = 0;
    virtual void OnTouchFocusOut(const Control& source, const Osp::Graphics::Point& currentPosition,
                                 const TouchEventInfo& touchInfo) = 0;
};

}}  // namespace Osp::Ui
