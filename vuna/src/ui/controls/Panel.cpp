/*
 * A panel is constructed once with its bounds. It paints its background colour, unless that colour
 * is fully transparent, and then leaves the rest of its painting to Container::Paint.
 */
#include "vuna/ui/controls/Panel.h"

#include "base/LastResult.h"

namespace Osp { namespace Ui { namespace Controls {

Panel::~Panel() = default;

result Panel::Construct(const Osp::Graphics::Rectangle& bounds)
{
    // A second Construct is refused; a failing SetBounds leaves the panel unconstructed.
    if (m_constructed) {
        return Recorded(E_INVALID_STATE);
    }
    const result r = SetBounds(bounds);
    if (IsFailed(r)) {
        return Recorded(r);
    }
    m_constructed = true;
    return Recorded(E_SUCCESS);
}

void Panel::Paint(Osp::Graphics::Canvas& screen, const Osp::Graphics::Point& origin)
{
    if (m_backgroundColor.GetAlpha() > 0) {
        screen.FillRectangle(m_backgroundColor, Osp::Graphics::Rectangle(origin, GetSize()));
    }
    Container::Paint(screen, origin);
}

}}}  // namespace Osp::Ui::Controls
