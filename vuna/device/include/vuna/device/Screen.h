#pragma once
// The device's touch screen and keys, worked from outside the app: what a
// person does (touches, the softkeys and the option key, turning the
// device) and what the screen shows. Positions are screen coordinates of
// the frame's current orientation. Each call delivers its events on the
// event thread before it returns, as input arriving between two events.
// How touches and keys travel through windows, forms and controls is told
// in vuna/ui/controls/Frame.h.

#include <string>

#include "vuna/base/Result.h"
#include "vuna/graphics/Bitmap.h"
#include "vuna/graphics/Geometry.h"
#include "vuna/ui/UiTypes.h"
#include "vuna/ui/controls/Frame.h"

namespace VunaDevice {

class Screen {
public:
    // One step of a touch: pressed, then moved any number of times, then
    // released (long and double presses come between, see below).
    static void Touch(Osp::Ui::Controls::Frame& frame, Osp::Ui::TouchStatus status,
                      const Osp::Graphics::Point& position);
    // Pressed and released at one point.
    static void Tap(Osp::Ui::Controls::Frame& frame, const Osp::Graphics::Point& position);
    // A finger held still: pressed, long pressed, released.
    static void LongPress(Osp::Ui::Controls::Frame& frame, const Osp::Graphics::Point& position);
    // Two quick taps: pressed and released, then double pressed where the
    // second one lands.
    static void DoublePress(Osp::Ui::Controls::Frame& frame, const Osp::Graphics::Point& position);
    // Softkey 0 (left) or 1 (right); other values do nothing.
    static void PressSoftkey(Osp::Ui::Controls::Frame& frame, Osp::Ui::Controls::Softkey softkey);
    static void PressOptionkey(Osp::Ui::Controls::Frame& frame);
    // Turns the device: the screen takes the new size, every form is laid
    // out again and redrawn, the windows are laid out again, and then the
    // orientation listeners of every form on the frame (not only the current
    // one, so that forms out of sight follow too) are told, form by form in
    // the order they were added.
    static void Turn(Osp::Ui::Controls::Frame& frame, Osp::Ui::Orientation orientation);

    // What the screen shows now: a new ARGB8888 bitmap the caller deletes,
    // null before the frame is constructed. A pending redraw of the current
    // form (OnDraw) runs first, as the display's next refresh would.
    static Osp::Graphics::Bitmap* RenderN(Osp::Ui::Controls::Frame& frame);
    // The same as a PNG file (8-bit RGB). E_INVALID_STATE before the frame
    // is constructed, E_FAILURE when the file cannot be written.
    static result SaveScreenshot(Osp::Ui::Controls::Frame& frame, const std::string& pngPath);
    // The same file's bytes, in png.
    static result EncodeScreenshot(Osp::Ui::Controls::Frame& frame, std::string& png);
    // Something asked for a redraw since the screen was last read.
    static bool IsRedrawPending(const Osp::Ui::Controls::Frame& frame);

    Screen() = delete;
};

}  // namespace VunaDevice
