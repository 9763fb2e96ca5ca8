#pragma once
// Finds what `tap NAME` means on the device's screen, as a person reading it
// would: first the windows above the form (the option menu, a popup, the
// screen of a hand-off), from the top down to the first modal one, then the
// current form and its softkey bar. In each place it looks for a control of
// that name, then a button with that text, then (on the form) a softkey with
// that label, then a label with that text. Hidden controls do not count; a
// control scrolled out of its scroll panel's view does (it can be scrolled
// to).

#include "vuna/base/String.h"
#include "vuna/ui/UiTypes.h"

namespace Osp { namespace Ui {
class Control;
namespace Controls {
class Frame;
}
}}  // namespace Osp::Ui

namespace VunaSim {

struct TapTarget {
    const Osp::Ui::Control* pControl = nullptr;  // the control to tap, or
    bool isSoftkey = false;                      // the form's softkey to press
    Osp::Ui::Controls::Softkey softkey = Osp::Ui::Controls::SOFTKEY_0;

    bool Found() const { return pControl != nullptr || isSoftkey; }
};

class ScreenSearch {
public:
    static TapTarget Find(const Osp::Ui::Controls::Frame& frame, const Osp::Base::String& name);

    ScreenSearch() = delete;
};

}  // namespace VunaSim
