/*
 * Caches pango layouts per thread under a key of text hash, font and wrap settings, and compares
 * the full text on each lookup. Get first asks IsPlainCanvas whether the cairo context matches the
 * one shared pango context. If it does not, Get builds a layout for that paint alone. Otherwise it
 * searches the list from the most recently used entry, moving a hit to the front. On a miss it
 * builds a layout with Configure and evicts entries from the back until both the count and
 * total-length limits hold.
 */
#include "graphics/TextLayoutCache.h"

#include <functional>
#include <new>
#include <utility>

namespace Osp { namespace Graphics {

namespace {

const char FONT_FAMILY[] = "DejaVu Sans";

struct FontRelease {
    void operator()(PangoFontDescription* font) const { pango_font_description_free(font); }
};

}  // namespace

// Definitions for the in-class constants give them storage for any use that binds them by
// reference.
const std::size_t TextLayoutCache::MAX_LAYOUTS;
const std::size_t TextLayoutCache::MAX_TOTAL_LENGTH;

// Hashes can collide, so Get also compares the full text after the key matches.
bool TextLayoutCache::Key::operator==(const Key& other) const
{
    return textHash == other.textHash && sizePx == other.sizePx && bold == other.bold && italic == other.italic &&
           wrap == other.wrap && width == other.width && alignment == other.alignment;
}

TextLayoutCache& TextLayoutCache::OfThisThread()
{
    // thread_local gives each thread its own cache, built on first use and destroyed when the
    // thread ends.
    thread_local TextLayoutCache cache;
    return cache;
}

TextLayoutCache::TextLayoutCache()
{
    PangoFontMap* fontMap = pango_cairo_font_map_get_default();  // pango's, for this thread
    // Without a font map m_context stays null, and every Get then returns null.
    if (fontMap == nullptr) {
        return;
    }
    m_context = pango_font_map_create_context(fontMap);
    // Set up once, as for any plain canvas (IsPlainCanvas): updating the
    // context for each paint would make pango lay every kept layout out
    // again, however little changed.
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    // A 1 x 1 image context gives the shared context an image surface's font options and an
    // identity transform; both are freed straight after the update.
    cairo_t* cr = cairo_create(target);
    pango_cairo_update_context(cr, m_context);
    cairo_destroy(cr);
    cairo_surface_destroy(target);
}

TextLayoutCache::~TextLayoutCache()
{
    // Layouts are released before the context they were made from.
    Clear();
    if (m_context != nullptr) {
        g_object_unref(m_context);
    }
}

void TextLayoutCache::Clear()
{
    m_entries.clear();
    m_totalLength = 0;
    m_unkept.reset();
}

PangoLayout* TextLayoutCache::Get(cairo_t* cr, const std::u16string& text, const TextStyle& style, int width)
{
    if (m_context == nullptr) {
        return nullptr;
    }
    // Width and alignment matter only when wrapping and are zeroed otherwise, so an unwrapped text
    // painted at different widths finds the same entry.
    const Key key{std::hash<std::u16string>()(text),
                  style.sizePx,
                  style.bold,
                  style.italic,
                  style.wrap,
                  style.wrap ? width : 0,
                  style.wrap ? style.horizontal : TextAlign::Start};
    if (!IsPlainCanvas(cr)) {
        // Laid out for this painting alone, as pango does for any cairo context.
        m_unkept.reset(pango_cairo_create_layout(cr));
        // A layout that Configure could not finish is discarded, so the caller gets null.
        if (m_unkept && !Configure(m_unkept.get(), key, text)) {
            m_unkept.reset();
        }
        return m_unkept.get();
    }
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->key == key && it->text == text) {
            // splice moves the node to the front without copying it, so the layout pointer
            // returned stays the kept one.
            m_entries.splice(m_entries.begin(), m_entries, it);
            return it->layout.get();
        }
    }

    LayoutHandle layout(pango_layout_new(m_context));
    if (!layout || !Configure(layout.get(), key, text)) {
        return nullptr;
    }
    // A text longer than the whole budget is never kept, so it cannot push out every other entry;
    // e.g. 70000 units go straight to m_unkept.
    if (text.size() <= MAX_TOTAL_LENGTH) {
        // Evicts from the back until one more entry and its length fit; e.g. with 65000 units
        // kept, a 1000-unit text exceeds 65536 and evicts until the sum fits.
        while (!m_entries.empty() &&
               (m_entries.size() >= MAX_LAYOUTS || m_totalLength + text.size() > MAX_TOTAL_LENGTH)) {
            m_totalLength -= m_entries.back().text.size();
            m_entries.pop_back();
        }
        try {
            // The entry is pushed with a null layout and filled afterwards. If push_front throws,
            // the layout is still held locally and ends up in m_unkept.
            m_entries.push_front(Entry{key, text, nullptr});
            m_entries.front().layout = std::move(layout);
            m_totalLength += text.size();
            return m_entries.front().layout.get();
        } catch (const std::bad_alloc&) {
            // Painted without being kept.
        }
    }
    // Replacing m_unkept frees the previous unkept layout, which is why a returned pointer lasts
    // only until the next call.
    m_unkept = std::move(layout);
    return m_unkept.get();
}

bool TextLayoutCache::IsPlainCanvas(cairo_t* cr)
{
    if (cairo_surface_get_type(cairo_get_target(cr)) != CAIRO_SURFACE_TYPE_IMAGE) {
        return false;
    }
    cairo_matrix_t matrix;
    cairo_get_matrix(cr, &matrix);
    // Only the linear part of the matrix is compared, so a translation still counts as plain.
    if (matrix.xx != 1.0 || matrix.yy != 1.0 || matrix.xy != 0.0 || matrix.yx != 0.0) {
        return false;
    }
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_t* defaults = cairo_font_options_create();
    cairo_get_font_options(cr, options);
    // The font options must equal a freshly created default set.
    const bool plain = cairo_font_options_equal(options, defaults) != 0;
    cairo_font_options_destroy(defaults);
    cairo_font_options_destroy(options);
    return plain;
}

bool TextLayoutCache::Configure(PangoLayout* layout, const Key& key, const std::u16string& text)
{
    std::unique_ptr<PangoFontDescription, FontRelease> font(pango_font_description_new());
    if (!font) {
        return false;
    }
    pango_font_description_set_family(font.get(), FONT_FAMILY);
    // An absolute size is given in pango units, that is pixels times PANGO_SCALE.
    pango_font_description_set_absolute_size(font.get(), static_cast<double>(key.sizePx) * PANGO_SCALE);
    pango_font_description_set_weight(font.get(), key.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(font.get(), key.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    pango_layout_set_font_description(layout, font.get());

    // pango takes UTF-8, passed with its byte length.
    const std::string utf8 = TextPainter::ToUtf8(text);
    pango_layout_set_text(layout, utf8.c_str(), static_cast<int>(utf8.size()));
    if (key.wrap) {
        // Pango aligns each wrapped line within the width itself.
        pango_layout_set_width(layout, key.width * PANGO_SCALE);
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
        pango_layout_set_alignment(layout, key.alignment == TextAlign::Center ? PANGO_ALIGN_CENTER
                                           : key.alignment == TextAlign::End  ? PANGO_ALIGN_RIGHT
                                                                              : PANGO_ALIGN_LEFT);
    }
    return true;
}

}}  // namespace Osp::Graphics
