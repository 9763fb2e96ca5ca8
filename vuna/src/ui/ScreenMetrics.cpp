/*
 * Holds the fixed metrics of each screen profile and the device-wide screen state that frames and
 * forms read before they join a frame. For maps every profile other than LOW to the HIGH table,
 * and Of prefers the profile of the control's frame over the device's. The frame list works as a
 * stack of pointers it does not own: frames push themselves when constructed and are erased when
 * deleted, and the newest one still listed takes windows.
 */
#include "ui/ScreenMetrics.h"

#include <algorithm>
#include <new>
#include <vector>

#include "vuna/ui/Control.h"
#include "vuna/ui/controls/Frame.h"

namespace Osp { namespace Ui {

namespace {

// Fields follow the declaration order of ScreenMetrics, so HIGH is 480 by 800 in portrait; Bounds
// swaps the two for landscape.
const ScreenMetrics HIGH = {480, 800, 60, 80, 24, 28, 26, 8, 16, 64};
const ScreenMetrics LOW = {240, 400, 30, 40, 14, 15, 14, 4, 8, 32};

struct DeviceState {
    Controls::ScreenProfile profile = Controls::SCREEN_PROFILE_HIGH;
    Orientation orientation = ORIENTATION_PORTRAIT;
    std::vector<Controls::Frame*> frames;  // constructed and alive, oldest first; not owned
};

DeviceState& State()
{
    // A function-local static, so the state exists before any frame's constructor runs, whatever
    // order static objects start in.
    static DeviceState state;
    return state;
}

}  // namespace

const ScreenMetrics& ScreenMetrics::For(Controls::ScreenProfile profile)
{
    return profile == Controls::SCREEN_PROFILE_LOW ? LOW : HIGH;
}

const ScreenMetrics& ScreenMetrics::Of(const Control& control)
{
    const Controls::Frame* pFrame = control.FindFrame();
    return For(pFrame != nullptr ? pFrame->GetScreenProfile() : DeviceScreen::GetProfile());
}

Controls::ScreenProfile DeviceScreen::GetProfile()
{
    return State().profile;
}

void DeviceScreen::SetProfile(Controls::ScreenProfile profile)
{
    State().profile = profile;
}

Orientation DeviceScreen::GetOrientation()
{
    return State().orientation;
}

void DeviceScreen::SetOrientation(Orientation orientation)
{
    State().orientation = orientation;
}

Osp::Graphics::Rectangle DeviceScreen::Bounds(Controls::ScreenProfile profile, Orientation orientation)
{
    const ScreenMetrics& metrics = ScreenMetrics::For(profile);
    const bool landscape = orientation == ORIENTATION_LANDSCAPE || orientation == ORIENTATION_LANDSCAPE_REVERSE;
    return landscape ? Osp::Graphics::Rectangle(0, 0, metrics.height, metrics.width)
                     : Osp::Graphics::Rectangle(0, 0, metrics.width, metrics.height);
}

Controls::Frame* DeviceScreen::GetFrame()
{
    const std::vector<Controls::Frame*>& frames = State().frames;
    return frames.empty() ? nullptr : frames.back();
}

void DeviceScreen::AddFrame(Controls::Frame& frame)
{
    try {
        State().frames.push_back(&frame);
    } catch (const std::bad_alloc&) {
        // The frame still works; windows are then shown on an older one, if any.
    }
}

void DeviceScreen::RemoveFrame(const Controls::Frame& frame)
{
    std::vector<Controls::Frame*>& frames = State().frames;
    // Erase-remove drops every entry for this frame, so a frame listed twice still leaves no
    // pointer to it behind.
    frames.erase(std::remove(frames.begin(), frames.end(), &frame), frames.end());
}

}}  // namespace Osp::Ui
