/*
 * Centres a scroll panel in a form's client area, keeping its own width and taking the area's full
 * height.
 */
#include "UI/ScrollPanelLayout.h"

#include <algorithm>

#include "vuna/ui/controls/Form.h"
#include "vuna/ui/controls/ScrollPanel.h"

namespace Tavro {

void FitScrollPanelToClientArea(const Osp::Ui::Controls::Form& form, Osp::Ui::Controls::ScrollPanel& panel)
{
    const Osp::Graphics::Rectangle client = form.GetClientAreaBounds();
    const int width = panel.GetSize().width;
    // A panel wider than the area stays at x 0: 480 wide in 400 gives max(0, -40).
    panel.SetBounds(std::max(0, (client.width - width) / 2), 0, width, client.height);
}

}  // namespace Tavro
