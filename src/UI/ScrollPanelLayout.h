#pragma once
// Keeps a form's full-screen scroll panel on the screen when the device
// turns: the panel takes the client area's height (so that its content can
// be scrolled into view in landscape too) and keeps its width, centred.

namespace Osp { namespace Ui { namespace Controls {
class Form;
class ScrollPanel;
}}}  // namespace Osp::Ui::Controls

namespace Tavro {

void FitScrollPanelToClientArea(const Osp::Ui::Controls::Form& form, Osp::Ui::Controls::ScrollPanel& panel);

}  // namespace Tavro
