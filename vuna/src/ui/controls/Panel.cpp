#include "vuna/ui/controls/Panel.h"

namespace Osp { namespace Ui { namespace Controls {

Panel::~Panel() = default;

result Panel::Construct(const Osp::Graphics::Rectangle& bounds)
{
    if (m_constructed) {
        SetLastResult(E_INVALID_STATE);
        return E_INVALID_STATE;
    }
    const result r = SetBounds(bounds);
    if (IsFailed(r)) {
        return r;
    }
    m_constructed = true;
    return E_SUCCESS;
}

void Panel::Paint(Osp::Graphics::Canvas& screen, const Osp::Graphics::Point& origin)
{
    if (m_backgroundColor.GetAlpha() > 0) {
        screen.FillRectangle(m_backgroundColor, Osp::Graphics::Rectangle(origin, GetSize()));
    }
    Container::Paint(screen, origin);
}

}}}  // namespace Osp::Ui::Controls
