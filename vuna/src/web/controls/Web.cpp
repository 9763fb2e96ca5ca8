/*
 * A web view keeps a list of addresses and an index to the current one. LoadUrl drops every entry
 * after the current one and appends the new address, and GoBack and GoForward move the index.
 * Paint draws the current address in a rounded field, or about:blank when there is none. Below the
 * field it shows the site's name and the address, then a frame when the view has focus, and then
 * the view's own layer.
 */
#include "vuna/web/controls/Web.h"

#include <algorithm>
#include <new>

#include "base/LastResult.h"
#include "graphics/TextPainter.h"
#include "ui/ScreenMetrics.h"

namespace Osp { namespace Web { namespace Controls {

using Osp::Graphics::Canvas;
using Osp::Graphics::Color;
using Osp::Graphics::Point;
using Osp::Graphics::Rectangle;
using Osp::Graphics::TextAlign;
using Osp::Graphics::TextPainter;
using Osp::Graphics::TextStyle;
using Osp::Ui::ScreenMetrics;

namespace {

const Color PAGE(0xFF, 0xFF, 0xFF);
const Color BAR(0xE4, 0xE7, 0xEB);
const Color FIELD(0xFF, 0xFF, 0xFF);
const Color FIELD_EDGE(0xA8, 0xB0, 0xBA);
const Color ADDRESS(0x1A, 0x1A, 0x1A);
const Color NO_ADDRESS(0x8A, 0x8A, 0x8A);
const Color FOCUS(0x2F, 0x7B, 0xE0);

const Color PAGE_HEADING(0x3A, 0x44, 0x50);
const Color PAGE_NOTE(0x8A, 0x92, 0x9C);

const wchar_t BLANK_PAGE[] = L"about:blank";

// The site an address names: what lies between "://" and the path, port or query.
Osp::Base::String SiteOf(const Osp::Base::String& url)
{
    const std::u16string text = url.ToU16String();
    const std::size_t scheme = text.find(u"://");
    const std::size_t start = scheme == std::u16string::npos ? 0 : scheme + 3;
    // Without a path, port, query or fragment, the site runs to the end of the text.
    const std::size_t end = text.find_first_of(u"/:?#", start);
    return Osp::Base::String(text.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start));
}

}  // namespace

Web::~Web() = default;

result Web::Construct(const Rectangle& bounds)
{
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

result Web::LoadUrl(const Osp::Base::String& url)
{
    if (!m_constructed) {
        return Recorded(E_INVALID_STATE);
    }
    // An empty address is refused and the history is left unchanged.
    if (url.IsEmpty()) {
        return Recorded(E_INVALID_ARG);
    }
    try {
        // Resizing to one past the current entry drops the forward pages. For example, a history
        // of A, B, C with index 0, followed by loading D, leaves A, D.
        m_history.resize(static_cast<std::size_t>(m_current + 1));
        m_history.push_back(url);
    } catch (const std::bad_alloc&) {
        return Recorded(E_OUT_OF_MEMORY);
    }
    // The current entry becomes the newly appended last one.
    m_current = static_cast<int>(m_history.size()) - 1;
    RequestRedraw(true);
    return Recorded(E_SUCCESS);
}

Osp::Base::String Web::GetUrl() const
{
    // A negative index means nothing has been loaded, and an empty string is returned.
    return m_current >= 0 ? m_history[static_cast<std::size_t>(m_current)] : Osp::Base::String();
}

void Web::GoBack()
{
    // The index moves, and a redraw is requested, only when CanGoBack allows it.
    if (CanGoBack()) {
        --m_current;
        RequestRedraw(true);
    }
}

void Web::GoForward()
{
    if (CanGoForward()) {
        ++m_current;
        RequestRedraw(true);
    }
}

void Web::Paint(Canvas& screen, const Point& origin)
{
    const ScreenMetrics& metrics = ScreenMetrics::Of(*this);
    const Rectangle view(origin, GetSize());
    screen.FillRectangle(PAGE, view);

    // The bar is one list row tall, but never taller than the view.
    const int barHeight = std::min(view.height, metrics.listRowHeight);
    const Rectangle bar(view.x, view.y, view.width, barHeight);
    screen.FillRectangle(BAR, bar);
    const int inset = metrics.padding;
    const Rectangle field(bar.x + inset, bar.y + inset, std::max(0, bar.width - 2 * inset),
                          std::max(0, bar.height - 2 * inset));
    // An arc half the field's height gives the field fully rounded ends.
    const Osp::Graphics::Dimension arc(field.height / 2, field.height / 2);
    screen.FillRoundRectangle(FIELD, field, arc);
    screen.SetForegroundColor(FIELD_EDGE);
    screen.SetLineWidth(1);
    screen.DrawRoundRectangle(field, arc);

    const Osp::Base::String url = GetUrl();
    TextStyle style;
    // The address text is three quarters of the default size and at least 1 pixel.
    style.sizePx = std::max(1, metrics.defaultTextSize * 3 / 4);
    style.color = url.IsEmpty() ? NO_ADDRESS : ADDRESS;
    style.vertical = TextAlign::Center;
    style.wrap = false;
    // The text starts half the field's height in from the left, and losing the full height from
    // the width leaves the same margin on the right.
    TextPainter::Paint(screen, Rectangle(field.x + field.height / 2, field.y, field.width - field.height, field.height),
                       url.IsEmpty() ? Osp::Base::String(BLANK_PAGE) : url, style, nullptr);

    // The page itself is not fetched here: the body names the site and the
    // address, as a page that has not arrived yet would.
    const Rectangle body(view.x + inset, bar.y + bar.height + inset, std::max(0, view.width - 2 * inset),
                         std::max(0, view.height - bar.height - 2 * inset));
    // With no address, or no room below the bar, the body stays blank white.
    if (!url.IsEmpty() && body.height > 0) {
        TextStyle heading;
        heading.sizePx = metrics.defaultTextSize * 5 / 4;
        heading.bold = true;
        heading.color = PAGE_HEADING;
        heading.horizontal = TextAlign::Center;
        int used = 0;
        // The heading sits in the second quarter of the body's height.
        const Rectangle headingArea(body.x, body.y + body.height / 4, body.width, body.height / 4);
        // used receives the height the heading took, so the note starts just below it, one inset
        // further down.
        TextPainter::Paint(screen, headingArea, SiteOf(url), heading, &used);
        TextStyle note;
        note.sizePx = std::max(1, metrics.defaultTextSize * 2 / 3);
        note.color = PAGE_NOTE;
        note.horizontal = TextAlign::Center;
        TextPainter::Paint(screen,
                           Rectangle(body.x, headingArea.y + used + inset, body.width,
                                     std::max(0, body.y + body.height - headingArea.y - used - inset)),
                           url, note, nullptr);
    }

    if (HasFocus()) {
        // The focus frame is four strips just inside the view's edges, a third of the padding
        // thick and at least 2 pixels.
        const int line = std::max(2, metrics.padding / 3);
        screen.FillRectangle(FOCUS, Rectangle(view.x, view.y, view.width, line));
        screen.FillRectangle(FOCUS, Rectangle(view.x, view.y + view.height - line, view.width, line));
        screen.FillRectangle(FOCUS, Rectangle(view.x, view.y, line, view.height));
        screen.FillRectangle(FOCUS, Rectangle(view.x + view.width - line, view.y, line, view.height));
    }
    // The view's layer is painted last, above the page, the bar and the focus frame.
    PaintLayer(screen, origin);
}

}}}  // namespace Osp::Web::Controls
