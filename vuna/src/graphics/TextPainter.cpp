#include "graphics/TextPainter.h"

#include <memory>

#include <pango/pangocairo.h>

#include "graphics/CanvasSurface.h"
#include "vuna/base/Log.h"

namespace Osp { namespace Graphics {

namespace {

const char FONT_FAMILY[] = "DejaVu Sans";

struct LayoutDeleter {
    void operator()(PangoLayout* layout) const { g_object_unref(layout); }
};
struct FontDeleter {
    void operator()(PangoFontDescription* font) const { pango_font_description_free(font); }
};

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

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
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
    const std::u16string& units = text.ToU16String();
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
    std::unique_ptr<PangoLayout, LayoutDeleter> layout(pango_cairo_create_layout(cr.get()));
    std::unique_ptr<PangoFontDescription, FontDeleter> font(pango_font_description_new());
    if (!layout || !font) {
        return E_OUT_OF_MEMORY;
    }
    pango_font_description_set_family(font.get(), FONT_FAMILY);
    pango_font_description_set_absolute_size(font.get(), static_cast<double>(style.sizePx) * PANGO_SCALE);
    pango_font_description_set_weight(font.get(), style.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(font.get(), style.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    pango_layout_set_font_description(layout.get(), font.get());

    const std::string utf8 = ToUtf8(text);
    pango_layout_set_text(layout.get(), utf8.c_str(), static_cast<int>(utf8.size()));
    if (style.wrap) {
        // Pango aligns each wrapped line within the width itself.
        pango_layout_set_width(layout.get(), area.width * PANGO_SCALE);
        pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
        pango_layout_set_alignment(layout.get(), style.horizontal == TextAlign::Center ? PANGO_ALIGN_CENTER
                                                 : style.horizontal == TextAlign::End  ? PANGO_ALIGN_RIGHT
                                                                                       : PANGO_ALIGN_LEFT);
    }

    int width = 0;
    int height = 0;
    pango_layout_get_pixel_size(layout.get(), &width, &height);
    if (pUsedHeight != nullptr) {
        *pUsedHeight = height;
    }
    const int dx = style.wrap ? 0 : Offset(style.horizontal, area.width - width);
    const int dy = Offset(style.vertical, area.height - height);

    cairo_rectangle(cr.get(), area.x, area.y, area.width, area.height);
    cairo_clip(cr.get());
    cairo_set_source_rgba(cr.get(), style.color.GetRed() / 255.0, style.color.GetGreen() / 255.0,
                          style.color.GetBlue() / 255.0, style.color.GetAlpha() / 255.0);
    cairo_move_to(cr.get(), area.x + dx, area.y + dy);
    pango_cairo_show_layout(cr.get(), layout.get());
    if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) {
        AppLogException("Drawing text failed: %s", cairo_status_to_string(cairo_status(cr.get())));
        return E_OUT_OF_MEMORY;
    }
    return E_SUCCESS;
}

}}  // namespace Osp::Graphics
