#pragma once
// The frame's hooks for the device's screen: input as it arrives from the
// touch panel, turning the device, and the pixels shown (see Frame.h for how
// input travels). Part of the device's side of the platform: drivers and
// tests use it, an app never does.

#include <string>

#include "vuna/base/Result.h"
#include "vuna/graphics/Bitmap.h"
#include "vuna/graphics/Geometry.h"
#include "vuna/ui/UiTypes.h"

namespace Osp { namespace Ui { namespace Controls {
class Frame;
}}}  // namespace Osp::Ui::Controls

namespace Osp { namespace Hooks {

class ScreenHooks {
public:
    // One step of a touch at a screen point.
    static void Touch(Osp::Ui::Controls::Frame& frame, Osp::Ui::TouchStatus status,
                      const Osp::Graphics::Point& screenPosition);
    // The screen takes the new size; forms and windows are laid out again,
    // then every form's orientation listeners are told.
    static void SetOrientation(Osp::Ui::Controls::Frame& frame, Osp::Ui::Orientation orientation);
    // What the screen shows: a new ARGB8888 bitmap the caller deletes, null
    // before the frame is constructed; a pending redraw runs first.
    static Osp::Graphics::Bitmap* RenderN(Osp::Ui::Controls::Frame& frame);
    // The same as a PNG file, or as its bytes. E_INVALID_STATE before the
    // frame is constructed, E_FAILURE when the file cannot be written.
    static result SaveScreenshot(Osp::Ui::Controls::Frame& frame, const std::string& pngPath);
    static result EncodeScreenshot(Osp::Ui::Controls::Frame& frame, std::string& png);
    // Something asked for a redraw since the screen was last read.
    static bool IsRedrawPending(const Osp::Ui::Controls::Frame& frame);

    ScreenHooks() = delete;
};

}}  // namespace Osp::Hooks
