/*
 * A scroll panel takes its content height from the lowest bottom edge of its shown children. It
 * keeps the scroll position clamped between 0 and the part of that height that does not fit the
 * client area, and it offers the position as a vertical scroll offset. Paint draws the panel
 * first, then, only when there is something to scroll, a bar whose length and place show the
 * visible share and the position.
 */
#include "vuna/ui/controls/ScrollPanel.h"

#include <algorithm>
#include <memory>

#include "ui/ScreenMetrics.h"

namespace Osp { namespace Ui { namespace Controls {

using Osp::Graphics::Canvas;
using Osp::Graphics::Color;
using Osp::Graphics::Point;
using Osp::Graphics::Rectangle;

namespace {

const Color SCROLL_BAR(0x40, 0x40, 0x40, 0x90);

}  // namespace

ScrollPanel::~ScrollPanel() = default;

int ScrollPanel::GetContentHeight() const
{
    // Hidden children are ignored, and with no shown children the height is 0.
    int height = 0;
    for (const std::unique_ptr<Control>& child : GetChildren()) {
        if (child->GetShowState()) {
            const Rectangle bounds = child->GetBounds();
            height = std::max(height, bounds.y + bounds.height);
        }
    }
    return height;
}

int ScrollPanel::GetScrollRange() const
{
    return std::max(0, GetContentHeight() - GetClientAreaBounds().height);
}

int ScrollPanel::GetScrollPosition() const
{
    // The stored position is clamped again on every read, because the range shrinks when children
    // move, shrink or are hidden.
    return std::min(std::max(0, m_scrollPosition), GetScrollRange());
}

void ScrollPanel::SetScrollPosition(int position)
{
    m_scrollPosition = std::min(std::max(0, position), GetScrollRange());
}

Point ScrollPanel::GetScrollOffset() const
{
    return Point(0, GetScrollPosition());
}

void ScrollPanel::Paint(Canvas& screen, const Point& origin)
{
    Panel::Paint(screen, origin);
    const int range = GetScrollRange();
    if (range <= 0) {
        return;
    }
    // The bar's length is the visible share of the content, its place the
    // scroll position's share of the range.
    const Rectangle client = GetClientAreaBounds();
    const int content = GetContentHeight();
    const int width = std::max(2, ScreenMetrics::Of(*this).padding / 2);
    // For example, a client 100 tall and content 400 tall give a length of 25, and the length is
    // never shorter than four bar widths.
    const int length = std::max(width * 4, client.height * client.height / content);
    // With a range of 300, a length of 25 and a position of 150, top is 75*150/300 = 37. The range
    // is positive here, so there is no division by zero.
    const int top = (client.height - length) * GetScrollPosition() / range;
    screen.FillRectangle(SCROLL_BAR, Rectangle(origin.x + client.x + client.width - width - 1,
                                               origin.y + client.y + top, width, length));
}

}}}  // namespace Osp::Ui::Controls
