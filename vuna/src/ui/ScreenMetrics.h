#pragma once
// Sizes of the simulated device's screens and of the parts the platform
// draws on them (title bar, softkey bar, default text), per screen profile.

#include "vuna/graphics/Geometry.h"
#include "vuna/ui/UiTypes.h"

namespace Osp { namespace Ui {

class Control;
namespace Controls {
class Frame;
}

struct ScreenMetrics {
    int width;  // in portrait
    int height;
    int titleBarHeight;
    int softkeyBarHeight;
    int defaultTextSize;  // labels with text size 0, buttons
    int titleTextSize;
    int softkeyTextSize;
    int padding;        // between a control's edge and its text
    int dragSlop;       // how far a finger moves before a scroll panel takes the drag over
    int listRowHeight;  // a row of a menu or list

    static const ScreenMetrics& For(Controls::ScreenProfile profile);
    // The metrics of the screen a control is on: its frame's profile, else
    // the device's.
    static const ScreenMetrics& Of(const Control& control);
};

// The device's screen as the frame last set it. A form built before it joins
// a frame (the usual order) takes its resources and size from here.
class DeviceScreen {
public:
    static Controls::ScreenProfile GetProfile();
    static void SetProfile(Controls::ScreenProfile profile);
    static Orientation GetOrientation();
    static void SetOrientation(Orientation orientation);
    // The screen's size for a profile and orientation.
    static Osp::Graphics::Rectangle Bounds(Controls::ScreenProfile profile, Orientation orientation);
    // The frame windows are shown on: the one constructed last that still
    // exists. Frames add themselves when constructed and leave when deleted.
    static Controls::Frame* GetFrame();
    static void AddFrame(Controls::Frame& frame);
    static void RemoveFrame(const Controls::Frame& frame);

    DeviceScreen() = delete;
};

}}  // namespace Osp::Ui
