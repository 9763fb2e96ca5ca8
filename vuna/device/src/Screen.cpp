#include "vuna/device/Screen.h"

namespace VunaDevice {

using Osp::Graphics::Point;
using Osp::Ui::Controls::Frame;

void Screen::Touch(Frame& frame, Osp::Ui::TouchStatus status, const Point& position)
{
    frame.Touch(status, position);
}

void Screen::Tap(Frame& frame, const Point& position)
{
    frame.Touch(Osp::Ui::TOUCH_PRESSED, position);
    frame.Touch(Osp::Ui::TOUCH_RELEASED, position);
}

void Screen::LongPress(Frame& frame, const Point& position)
{
    frame.Touch(Osp::Ui::TOUCH_PRESSED, position);
    frame.Touch(Osp::Ui::TOUCH_LONG_PRESSED, position);
    frame.Touch(Osp::Ui::TOUCH_RELEASED, position);
}

void Screen::DoublePress(Frame& frame, const Point& position)
{
    frame.Touch(Osp::Ui::TOUCH_PRESSED, position);
    frame.Touch(Osp::Ui::TOUCH_RELEASED, position);
    frame.Touch(Osp::Ui::TOUCH_DOUBLE_PRESSED, position);
}

void Screen::PressSoftkey(Frame& frame, Osp::Ui::Controls::Softkey softkey)
{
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
    frame.SetOrientation(orientation);
}

Osp::Graphics::Bitmap* Screen::RenderN(Frame& frame)
{
    return frame.RenderN();
}

result Screen::SaveScreenshot(Frame& frame, const std::string& pngPath)
{
    return frame.SaveScreenshot(pngPath);
}

result Screen::EncodeScreenshot(Frame& frame, std::string& png)
{
    return frame.EncodeScreenshot(png);
}

bool Screen::IsRedrawPending(const Frame& frame)
{
    return frame.IsRedrawPending();
}

}  // namespace VunaDevice
