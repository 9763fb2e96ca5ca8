#pragma once
// Touches on a control.
//
// Thread and order: on the event thread, in the order the finger produces
// them: pressed, moved..., released; long and double presses and focus
// changes as the device reports them. The control that took the press gets
// the rest of that touch wherever the finger goes, unless a scroll panel
// takes the drag over (see Frame.h): then nothing more of that touch arrives,
// not even a release. Each event goes to the control's listeners in the
// order they were added. Positions are in the control's own coordinates;
// touchInfo says where the press was in them.
//
// During the call the receiver may remove itself or other listeners (they
// are skipped), add listeners (they hear the next event), remove the source
// control from its container or its form from the frame (the deletion waits
// until the event is over), and delete a window that holds the source.
//
// Nothing arrives after RemoveTouchEventListener has returned, nor once the
// control is gone.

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
