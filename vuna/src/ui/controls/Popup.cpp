/*
 * A popup is a window of a fixed requested size with an optional title bar. LayOut centres it on
 * the screen and clamps it to the screen's size. Paint draws, in order, a shadow offset down and
 * right, a coloured edge, the body, the title bar, and then the children. GetClientAreaBounds
 * gives the area inside the border and below the title, in the popup's own coordinates.
 */
#include "vuna/ui/controls/Popup.h"

#include <algorithm>

#include "base/LastResult.h"
#include "graphics/TextPainter.h"
#include "ui/ScreenMetrics.h"

namespace Osp { namespace Ui { namespace Controls {

using Osp::Graphics::Canvas;
using Osp::Graphics::Color;
using Osp::Graphics::Dimension;
using Osp::Graphics::Point;
using Osp::Graphics::Rectangle;

namespace {

const Color BODY(0xF4, 0xF4, 0xF2);
const Color TITLE_BAR(0x2B, 0x2B, 0x2B);
const Color EDGE(0x5B, 0x8B, 0xD0);
const Color TITLE_TEXT(0xFF, 0xFF, 0xFF);
const Color SHADE(0, 0, 0, 0x60);

// The border around the client area and the title's text size, in parts of
// the screen's padding and default text size.
int BorderOf(const ScreenMetrics& metrics)
{
    // For example, padding 8 gives a border of 2, and the border is never below 1.
    return std::max(1, metrics.padding / 4);
}

int TitleTextSizeOf(const ScreenMetrics& metrics)
{
    // The title text is four fifths of the default size and at least 8; for example, a default of
    // 20 gives 16.
    return std::max(8, metrics.defaultTextSize * 4 / 5);
}

}  // namespace

Popup::Popup()
{
    SetBackgroundColor(BODY);
}

Popup::~Popup() = default;

result Popup::Construct(bool hasTitle, const Dimension& dim)
{
    if (m_constructed) {
        return Recorded(E_INVALID_STATE);
    }
    // Zero or negative sizes are refused before anything is set, so the popup stays unconstructed.
    if (dim.width < 1 || dim.height < 1) {
        return Recorded(E_INVALID_ARG);
    }
    m_constructed = true;
    m_hasTitle = hasTitle;
    m_size = dim;
    // The bounds start at the origin; LayOut later moves the popup to the centre of the screen.
    SetBounds(Rectangle(0, 0, dim.width, dim.height));
    return Recorded(E_SUCCESS);
}

result Popup::SetTitleText(const Osp::Base::String& title)
{
    // A title can be set only on a popup constructed with one.
    if (!m_constructed || !m_hasTitle) {
        return Recorded(E_INVALID_STATE);
    }
    m_title = title;
    RequestRedraw(true);
    return Recorded(E_SUCCESS);
}

result Popup::Show()
{
    if (!m_constructed) {
        return Recorded(E_INVALID_STATE);
    }
    return Window::Show();
}

int Popup::GetTitleHeight() const
{
    return m_hasTitle ? ScreenMetrics::Of(*this).titleBarHeight : 0;
}

Rectangle Popup::GetClientAreaBounds() const
{
    const int border = BorderOf(ScreenMetrics::Of(*this));
    const Rectangle bounds = GetBounds();
    // Without a title, the client area starts just inside the border. With a title, it starts at
    // the title's height, which is where the title bar painted below ends.
    const int top = std::max(border, GetTitleHeight());
    // Widths and heights are clamped at 0, so a popup smaller than its border and title yields an
    // empty area instead of a negative one.
    return Rectangle(border, top, std::max(0, bounds.width - 2 * border), std::max(0, bounds.height - top - border));
}

void Popup::LayOut(const Rectangle& screen)
{
    // m_size keeps the requested size, and each layout clamps it to the screen again. For example,
    // on a 240x400 screen, a 200x100 popup lands at (20, 150).
    const int width = std::min(m_size.width, screen.width);
    const int height = std::min(m_size.height, screen.height);
    SetBounds(Rectangle((screen.width - width) / 2, (screen.height - height) / 2, width, height));
}

void Popup::Paint(Canvas& screen, const Point& origin)
{
    const ScreenMetrics& metrics = ScreenMetrics::Of(*this);
    const Dimension size = GetSize();
    const int border = BorderOf(metrics);
    // A soft shadow below and right of the popup sets it off from the map.
    screen.FillRectangle(SHADE, Rectangle(origin.x + border * 2, origin.y + border * 2, size.width, size.height));
    screen.FillRectangle(EDGE, Rectangle(origin, size));
    screen.FillRectangle(GetBackgroundColor(), Rectangle(origin.x + border, origin.y + border, size.width - 2 * border,
                                                         size.height - 2 * border));
    if (m_hasTitle) {
        // The title bar begins inside the border and is GetTitleHeight() minus one border tall, so
        // it ends exactly where GetClientAreaBounds starts.
        const Rectangle title(origin.x + border, origin.y + border, size.width - 2 * border, GetTitleHeight() - border);
        screen.FillRectangle(TITLE_BAR, title);
        Osp::Graphics::TextStyle style;
        style.sizePx = TitleTextSizeOf(metrics);
        style.bold = true;
        style.color = TITLE_TEXT;
        style.horizontal = Osp::Graphics::TextAlign::Center;
        style.vertical = Osp::Graphics::TextAlign::Center;
        style.wrap = true;
        Osp::Graphics::TextPainter::Paint(
            screen, Rectangle(title.x + metrics.padding / 2, title.y, title.width - metrics.padding, title.height),
            m_title, style, nullptr);
    }
    PaintChildren(screen, origin);
}

}}}  // namespace Osp::Ui::Controls
