/*
 * Simulates user input on a frame and reads back its screen: touches, orientation, rendering and
 * screenshots go through ScreenHooks, while bar keys go straight to the frame's RouteBarKey.
 * Gestures are built as fixed sequences of touch events at a single position, so listeners see
 * each step in order.
 */
#include "vuna/device/Screen.h"

#include "vuna/hooks/ScreenHooks.h"

namespace VunaDevice {

using Osp::Graphics::Point;
using Osp::Hooks::ScreenHooks;
using Osp::Ui::Controls::Frame;

void Screen::Touch(Frame& frame, Osp::Ui::TouchStatus status, const Point& position)
{
    ScreenHooks::Touch(frame, status, position);
}

void Screen::Tap(Frame& frame, const Point& position)
{
    ScreenHooks::Touch(frame, Osp::Ui::TOUCH_PRESSED, position);
    ScreenHooks::Touch(frame, Osp::Ui::TOUCH_RELEASED, position);
}

void Screen::LongPress(Frame& frame, const Point& position)
{
    // The long press arrives after the press and before the release, so the release is always the
    // last event.
    ScreenHooks::Touch(frame, Osp::Ui::TOUCH_PRESSED, position);
    ScreenHooks::Touch(frame, Osp::Ui::TOUCH_LONG_PRESSED, position);
    ScreenHooks::Touch(frame, Osp::Ui::TOUCH_RELEASED, position);
}

void Screen::DoublePress(Frame& frame, const Point& position)
{
    ScreenHooks::Touch(frame, Osp::Ui::TOUCH_PRESSED, position);
    ScreenHooks::Touch(frame, Osp::Ui::TOUCH_RELEASED, position);
    // The double press follows one complete press-release pair; only one such pair is sent before
    // it.
    ScreenHooks::Touch(frame, Osp::Ui::TOUCH_DOUBLE_PRESSED, position);
}

void Screen::PressSoftkey(Frame& frame, Osp::Ui::Controls::Softkey softkey)
{
    // Only SOFTKEY_0 and SOFTKEY_1 are mapped; any other softkey value routes nothing.
    if (softkey == Osp::Ui::Controls::SOFTKEY_0) {
        frame.RouteBarKey(Osp::Ui::BarKey::Softkey0);
    } else if (softkey == Osp::Ui::Controls::SOFTKEY_1) {
        frame.RouteBarKey(Osp::Ui::BarKey::Softkey1);
    }
}

void Screen::PressOptionkey(Frame& frame)
{
    frame.RouteBarKey(Osp::Ui::BarKey::Option);
}

void Screen::Turn(Frame& frame, Osp::Ui::Orientation orientation)
{
    ScreenHooks::SetOrientation(frame, orientation);
}

Osp::Graphics::Bitmap* Screen::RenderN(Frame& frame)
{
    return ScreenHooks::RenderN(frame);
}

result Screen::SaveScreenshot(Frame& frame, const std::string& pngPath)
{
    return ScreenHooks::SaveScreenshot(frame, pngPath);
}

// Fills png with the encoded image in memory instead of writing a file.
result Screen::EncodeScreenshot(Frame& frame, std::string& png)
{
    return ScreenHooks::EncodeScreenshot(frame, png);
}

bool Screen::IsRedrawPending(const Frame& frame)
{
    return ScreenHooks::IsRedrawPending(frame);
}

}  // namespace VunaDevice
