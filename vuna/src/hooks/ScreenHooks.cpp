/*
 * Forwards each call to the given Frame: touches at a screen position, orientation changes,
 * rendering to a bitmap, PNG screenshots written to a file or into a string, and whether a redraw
 * is still pending.
 */
#include "vuna/hooks/ScreenHooks.h"

#include "vuna/ui/controls/Frame.h"

namespace Osp { namespace Hooks {

using Osp::Ui::Controls::Frame;

void ScreenHooks::Touch(Frame& frame, Osp::Ui::TouchStatus status, const Osp::Graphics::Point& screenPosition)
{
    frame.Touch(status, screenPosition);
}

void ScreenHooks::SetOrientation(Frame& frame, Osp::Ui::Orientation orientation)
{
    frame.SetOrientation(orientation);
}

Osp::Graphics::Bitmap* ScreenHooks::RenderN(Frame& frame)
{
    return frame.RenderN();
}

result ScreenHooks::SaveScreenshot(Frame& frame, const std::string& pngPath)
{
    return frame.SaveScreenshot(pngPath);
}

result ScreenHooks::EncodeScreenshot(Frame& frame, std::string& png)
{
    return frame.EncodeScreenshot(png);
}

bool ScreenHooks::IsRedrawPending(const Frame& frame)
{
    return frame.IsRedrawPending();
}

}}  // namespace Osp::Hooks
