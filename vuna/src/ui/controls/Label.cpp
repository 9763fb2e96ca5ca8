/*
 * Constructed once with bounds and text, a label paints in layers: an optional background colour,
 * then a fitted copy of any background bitmap, then its text centred vertically inside a padded
 * strip, then its own layer on top. SetTextConfig and the alignment decide how the text is sized,
 * styled and placed horizontally.
 */
#include "vuna/ui/controls/Label.h"

#include "base/LastResult.h"
#include "graphics/TextPainter.h"
#include "ui/BitmapCopy.h"
#include "ui/ScreenMetrics.h"

namespace Osp { namespace Ui { namespace Controls {

using Osp::Graphics::Canvas;
using Osp::Graphics::Point;
using Osp::Graphics::Rectangle;

Label::Label() = default;

Label::~Label() = default;

result Label::Construct(const Rectangle& bounds, const Osp::Base::String& text)
{
    // A second Construct is refused. When SetBounds fails, the label stays unconstructed and its
    // text is left unset.
    if (m_constructed) {
        return Recorded(E_INVALID_STATE);
    }
    const result r = SetBounds(bounds);
    if (IsFailed(r)) {
        return Recorded(r);
    }
    m_text = text;
    m_constructed = true;
    return Recorded(E_SUCCESS);
}

void Label::SetTextConfig(int size, LabelTextStyle style)
{
    // A size of zero or less is stored as 0, which Paint reads as "use the screen's default text
    // size".
    m_textSize = size > 0 ? size : 0;
    m_textStyle = style;
}

result Label::SetBackgroundBitmap(const Osp::Graphics::Bitmap& bitmap)
{
    // Paint draws m_background through m_pFittedBackground whenever m_background is set, so both
    // are filled in by the same KeepCopy call.
    return Recorded(KeepCopy(bitmap, m_background, m_pFittedBackground));
}

void Label::Paint(Canvas& screen, const Point& origin)
{
    const Rectangle rect(origin, GetSize());
    // A fully transparent colour is skipped rather than filled.
    if (m_backgroundColor.GetAlpha() > 0) {
        screen.FillRectangle(m_backgroundColor, rect);
    }
    if (m_background) {
        m_pFittedBackground->Draw(screen, rect, *m_background);
    }
    if (!m_text.IsEmpty()) {
        const ScreenMetrics& metrics = ScreenMetrics::Of(*this);
        Osp::Graphics::TextStyle style;
        style.sizePx = m_textSize > 0 ? m_textSize : metrics.defaultTextSize;
        style.bold = m_textStyle == LABEL_TEXT_STYLE_BOLD;
        style.italic = m_textStyle == LABEL_TEXT_STYLE_ITALIC;
        style.color = m_textColor;
        style.vertical = Osp::Graphics::TextAlign::Center;
        // Any alignment other than centre or right falls back to the start (left) edge.
        style.horizontal = m_alignment == ALIGNMENT_CENTER  ? Osp::Graphics::TextAlign::Center
                           : m_alignment == ALIGNMENT_RIGHT ? Osp::Graphics::TextAlign::End
                                                            : Osp::Graphics::TextAlign::Start;
        // The padding insets only the left and right sides; the text keeps the label's full
        // height, so vertical centring uses the whole rectangle.
        const Rectangle textArea(rect.x + metrics.padding, rect.y, rect.width - 2 * metrics.padding, rect.height);
        Osp::Graphics::TextPainter::Paint(screen, textArea, m_text, style, nullptr);
    }
    PaintLayer(screen, origin);
}

}}}  // namespace Osp::Ui::Controls
