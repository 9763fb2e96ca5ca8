/*
 * Paints with cairo and pango into one ARGB32 surface owned by the painter: filled boxes, text
 * laid out inside a box, and pictures placed at a point. CopyOut then returns the pixels row by
 * row, without stride padding. The constructor creates the surface, a cairo context on it, and a
 * pango context matched to that cairo context; the destructor frees them in reverse order.
 * PictureOf turns a Bitmap into a premultiplied cairo surface scaled to a given size, ready for
 * Picture.
 */
#include "DirectPaint.h"

#include <cstring>

#include "vuna/graphics/Bitmap.h"
#include "vuna/graphics/Color.h"

namespace bench {

namespace {

void SetSource(cairo_t* cr, std::uint32_t argb)
{
    // Splits 0xAARRGGBB into cairo's 0 to 1 channels. For example, 0x80FF0000 is full red at alpha
    // 128/255, about 0.5.
    cairo_set_source_rgba(cr, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0,
                          (argb >> 24) / 255.0);
}

}  // namespace

DirectPainter::DirectPainter(int width, int height) : m_width(width), m_height(height)
{
    m_surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    m_cr = cairo_create(m_surface);
    m_context = pango_font_map_create_context(pango_cairo_font_map_get_default());
    pango_cairo_update_context(m_cr, m_context);
}

DirectPainter::~DirectPainter()
{
    g_object_unref(m_context);
    cairo_destroy(m_cr);
    cairo_surface_destroy(m_surface);
}

bool DirectPainter::IsReady() const
{
    // On failure cairo records an error status on the context instead of returning null, so the
    // status is what gets checked.
    return cairo_status(m_cr) == CAIRO_STATUS_SUCCESS && m_context != nullptr;
}

void DirectPainter::Fill(const Box& box, std::uint32_t argb)
{
    SetSource(m_cr, argb);
    cairo_rectangle(m_cr, box.x, box.y, box.width, box.height);
    cairo_fill(m_cr);
}

int DirectPainter::Text(const TextRun& run)
{
    PangoLayout* layout = pango_layout_new(m_context);
    PangoFontDescription* font = pango_font_description_new();
    pango_font_description_set_family_static(font, "DejaVu Sans");
    // Size is absolute in pixels, converted to pango units.
    pango_font_description_set_absolute_size(font, run.sizePx * PANGO_SCALE);
    pango_font_description_set_weight(font, run.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    pango_layout_set_text(layout, run.utf8.data(), static_cast<int>(run.utf8.size()));
    if (run.wrap) {
        // Only a wrapped run gets a width and alignment. An unwrapped run stays on one line and
        // may run past the box, where the clip below cuts it.
        pango_layout_set_width(layout, run.box.width * PANGO_SCALE);
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
        pango_layout_set_alignment(layout, run.centred ? PANGO_ALIGN_CENTER : PANGO_ALIGN_LEFT);
    }
    int width = 0;
    int height = 0;
    pango_layout_get_pixel_size(layout, &width, &height);
    // Wrapped text is centred by pango's alignment; unwrapped text is centred by shifting it half
    // the spare width. For example, text 100 wide in a 300 box moves 100 right. Text as tall as
    // the box or taller starts at its top.
    const int dx = !run.wrap && run.centred && width < run.box.width ? (run.box.width - width) / 2 : 0;
    const int dy = height < run.box.height ? (run.box.height - height) / 2 : 0;
    // Save and restore keep the clip to this run alone.
    cairo_save(m_cr);
    cairo_rectangle(m_cr, run.box.x, run.box.y, run.box.width, run.box.height);
    cairo_clip(m_cr);
    SetSource(m_cr, run.argb);
    cairo_move_to(m_cr, run.box.x + dx, run.box.y + dy);
    pango_cairo_show_layout(m_cr, layout);
    cairo_restore(m_cr);
    g_object_unref(layout);
    // The laid-out height, which can exceed the box when the text was clipped.
    return height;
}

void DirectPainter::Picture(cairo_surface_t* picture, int x, int y)
{
    cairo_set_source_surface(m_cr, picture, x, y);
    cairo_paint(m_cr);
}

std::unique_ptr<std::uint32_t[]> DirectPainter::CopyOut() const
{
    cairo_surface_flush(m_surface);
    const unsigned char* data = cairo_image_surface_get_data(m_surface);
    const int stride = cairo_image_surface_get_stride(m_surface);
    // Copies m_width * 4 bytes per row because the stride can be wider. The result is tightly
    // packed, premultiplied ARGB in cairo's native word layout.
    std::unique_ptr<std::uint32_t[]> pixels(new std::uint32_t[static_cast<std::size_t>(m_width) * m_height]);
    for (int y = 0; y < m_height; ++y) {
        std::memcpy(pixels.get() + static_cast<std::size_t>(y) * m_width, data + static_cast<std::size_t>(y) * stride,
                    static_cast<std::size_t>(m_width) * 4);
    }
    return pixels;
}

CairoSurfaceHandle DirectPainter::PictureOf(const Osp::Graphics::Bitmap& bitmap, int width, int height)
{
    const int sourceWidth = bitmap.GetWidth();
    const int sourceHeight = bitmap.GetHeight();
    CairoSurfaceHandle source(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, sourceWidth, sourceHeight));
    const std::vector<std::uint32_t> argb = bitmap.ToArgb();
    unsigned char* data = cairo_image_surface_get_data(source.get());
    const int stride = cairo_image_surface_get_stride(source.get());
    for (int y = 0; y < sourceHeight; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
        for (int x = 0; x < sourceWidth; ++x) {
            const std::uint32_t pixel = argb[static_cast<std::size_t>(y) * sourceWidth + x];
            const std::uint32_t a = pixel >> 24;
            const auto scale = [a](std::uint32_t c) { return (c * a + 127) / 255; };
            // Cairo needs premultiplied alpha, so each colour channel is scaled by alpha with
            // rounding. For example, alpha 128 and red 255 give (255 * 128 + 127) / 255 = 128.
            // Opaque pixels pass through unchanged.
            row[x] = a == 255 ? pixel
                              : (a << 24) | (scale((pixel >> 16) & 0xFF) << 16) | (scale((pixel >> 8) & 0xFF) << 8) |
                                    scale(pixel & 0xFF);
        }
    }
    // Required after writing through the data pointer and before cairo reads the surface.
    cairo_surface_mark_dirty(source.get());

    CairoSurfaceHandle shown(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    cairo_t* cr = cairo_create(shown.get());
    // Stretches the whole source onto width by height. PAD extend keeps the edges from fading to
    // transparent when the filter samples past them.
    cairo_scale(cr, static_cast<double>(width) / sourceWidth, static_cast<double>(height) / sourceHeight);
    cairo_set_source_surface(cr, source.get(), 0, 0);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_rectangle(cr, 0, 0, sourceWidth, sourceHeight);
    cairo_fill(cr);
    cairo_destroy(cr);
    return shown;
}

std::uint32_t DirectPainter::Argb(const Osp::Graphics::Color& color)
{
    return color.GetRGB32();
}

}  // namespace bench
