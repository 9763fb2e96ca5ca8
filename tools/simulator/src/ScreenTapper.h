#pragma once
// Carries out `tap NAME` on the device's screen as a person would: finds
// what the name means (ScreenSearch), drags the scroll panels that hold the
// control until its centre is in view, then taps that centre, or presses the
// softkey of that label.

#include <string>

#include "vuna/base/String.h"
#include "vuna/graphics/Geometry.h"

namespace Osp { namespace Ui {
class Control;
namespace Controls {
class Frame;
}
}}  // namespace Osp::Ui

namespace VunaSim {

class ScreenTapper {
public:
    // False with a message when nothing of that name is on screen or it
    // cannot be brought into view.
    static bool Tap(Osp::Ui::Controls::Frame& frame, const Osp::Base::String& name, std::string& error);
    // Where a tap on the control lands: its centre on the screen.
    static Osp::Graphics::Point CentreOf(const Osp::Ui::Control& control);
    // Each drag starts in the middle of the panel's view and moves the content
    // by at most half the view's height.
    static bool ScrollIntoView(Osp::Ui::Controls::Frame& frame, const Osp::Ui::Control& control, std::string& error);

    ScreenTapper() = delete;
};

}  // namespace VunaSim
