#include "graphics/TextPainter.h"

#include <algorithm>
#include <memory>

#include <pango/pangocairo.h>

#include "graphics/CanvasSurface.h"
#include "graphics/TextLayoutCache.h"
#include "vuna/base/Log.h"

namespace Osp { namespace Graphics {

namespace {

void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Text too large for its area starts at the area's start, so that its
// beginning stays readable.
int Offset(TextAlign align, int room)
{
    if (room <= 0) {
        return 0;
    }
    switch (align) {
    case TextAlign::Center:
        return room / 2;
    case TextAlign::End:
        return room;
    case TextAlign::Start:
        break;
    }
    return 0;
}

// What pango_cairo_show_layout paints with the layout's corner at (x, y),
// for the lines that reach into the clip only: a long text (a list being
// scrolled) would otherwise have every glyph of it sent to cairo to be
// dropped there. Each line is painted where pango puts it (at its baseline
// and its logical box's left edge), and a line is left out only when
// neither its ink nor its logical box reaches the clip.
void ShowVisibleLines(cairo_t* cr, PangoLayout* layout, int x, int y)
{
    double clipLeft = 0;
    double clipTop = 0;
    double clipRight = 0;
    double clipBottom = 0;
    cairo_clip_extents(cr, &clipLeft, &clipTop, &clipRight, &clipBottom);
    PangoLayoutIter* iter = pango_layout_get_iter(layout);
    if (iter == nullptr) {
        return;
    }
    do {
        PangoRectangle ink;
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(iter, &ink, &logical);
        const int top = std::min(ink.y, logical.y);
        const int bottom = std::max(ink.y + ink.height, logical.y + logical.height);
        if (y + static_cast<double>(bottom) / PANGO_SCALE < clipTop ||
            y + static_cast<double>(top) / PANGO_SCALE > clipBottom) {
            continue;
        }
        // Moved by a translation, which is exact, where the current point
        // would be rounded to cairo's fixed-point steps.
        cairo_save(cr);
        cairo_translate(cr, static_cast<double>(logical.x) / PANGO_SCALE,
                        static_cast<double>(pango_layout_iter_get_baseline(iter)) / PANGO_SCALE);
        cairo_move_to(cr, x, y);
        pango_cairo_show_layout_line(cr, pango_layout_iter_get_line_readonly(iter));
        cairo_restore(cr);
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__) || defined(TAVRO_ADDRESS_SANITIZER)
// Fontconfig keeps its configuration and font caches, loaded on pango's
// behalf the first time text is laid out, for the whole process (only FcFini
// gives them back, and pango never calls it). They are not ours to free, and
// the leak checker cannot see fontconfig's own references to them.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
#endif

std::string TextPainter::ToUtf8(const Osp::Base::String& text)
{
    return ToUtf8(text.ToU16String());
}

std::string TextPainter::ToUtf8(const std::u16string& units)
{
    std::string out;
    out.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t unit = units[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            AppendUtf8(out, 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            AppendUtf8(out, 0xFFFD);
        } else if (unit == 0) {
            break;  // pango stops at a NUL anyway
        } else {
            AppendUtf8(out, unit);
        }
    }
    return out;
}

result TextPainter::Paint(Canvas& canvas, const Rectangle& area, const Osp::Base::String& text, const TextStyle& style,
                          int* pUsedHeight)
{
    const std::shared_ptr<CanvasSurface>& surface = canvas.GetSurface();
    if (!surface) {
        return E_INVALID_STATE;
    }
    if (style.sizePx < 1) {
        return E_INVALID_ARG;
    }
    if (pUsedHeight != nullptr) {
        *pUsedHeight = 0;
    }
    if (text.IsEmpty() || area.IsEmpty()) {
        return E_SUCCESS;
    }

    const CairoPtr cr = surface->BeginPaint(canvas.GetSurfaceArea());
    PangoLayout* layout = TextLayoutCache::OfThisThread().Get(cr.get(), text.ToU16String(), style, area.width);
    if (layout == nullptr) {
        return E_OUT_OF_MEMORY;
    }

    int width = 0;
    int height = 0;
    pango_layout_get_pixel_size(layout, &width, &height);
    if (pUsedHeight != nullptr) {
        *pUsedHeight = height;
    }
    const int dx = style.wrap ? 0 : Offset(style.horizontal, area.width - width);
    const int dy = Offset(style.vertical, area.height - height);

    cairo_rectangle(cr.get(), area.x, area.y, area.width, area.height);
    cairo_clip(cr.get());
    cairo_set_source_rgba(cr.get(), style.color.GetRed() / 255.0, style.color.GetGreen() / 255.0,
                          style.color.GetBlue() / 255.0, style.color.GetAlpha() / 255.0);
    ShowVisibleLines(cr.get(), layout, area.x + dx, area.y + dy);
    if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) {
        AppLogException("Drawing text failed: %s", cairo_status_to_string(cairo_status(cr.get())));
        return E_OUT_OF_MEMORY;
    }
    return E_SUCCESS;
}

void TextPainter::ForgetLayouts()
{
    TextLayoutCache::OfThisThread().Clear();
}

}}  // namespace Osp::Graphics
