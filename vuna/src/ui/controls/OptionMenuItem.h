#pragma once
// One row of an option menu: a button drawn as a menu row (light text on
// the menu's dark ground, lighter while pressed), so that it is pressed,
// let go and found by its text like any button.

#include "vuna/ui/controls/Button.h"

namespace Osp { namespace Ui { namespace Controls {

class OptionMenuItem : public Button {
public:
    OptionMenuItem() = default;
    ~OptionMenuItem() override;

    void Paint(Osp::Graphics::Canvas& screen, const Osp::Graphics::Point& origin) override;
};

}}}  // namespace Osp::Ui::Controls
