/*
 * Tests the text layout cache and the text painter with a real cairo context and pango. The cache
 * tests pass TextLayoutCache::Get a context, UTF-16 text, a style and a wrap width. They check
 * when the same layout pointer comes back, that the layout count and total text length stay within
 * their bounds, and that a scaled context is served but not stored. The painter test paints a long
 * text twice through TextPainter::Paint and compares every pixel with a reference painting that
 * lays out and shows the whole text with pango directly.
 */
#include "graphics/TextLayoutCache.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "graphics/CanvasSurface.h"
#include "graphics/TextPainter.h"
#include "vuna/base/StringUtil.h"
#include "vuna/graphics/Canvas.h"

using Osp::Graphics::Canvas;
using Osp::Graphics::Color;
using Osp::Graphics::Rectangle;
using Osp::Graphics::TextAlign;
using Osp::Graphics::TextLayoutCache;
using Osp::Graphics::TextPainter;
using Osp::Graphics::TextStyle;

namespace {

// A unique_ptr deleter with one overload per cairo type, so the surface and the context are each
// released with their own destroy call instead of delete.
struct CairoRelease {
    void operator()(cairo_t* cr) const { cairo_destroy(cr); }
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};

// A cairo context on a small image, as a canvas paints with.
class Target {
public:
    // Members initialise in declaration order, so m_surface exists before cairo_create uses it.
    // The tiny image suffices because these tests only lay text out through the context and never
    // read its pixels.
    Target() : m_surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8)), m_cr(cairo_create(m_surface.get())) {}
    cairo_t* Cr() const { return m_cr.get(); }

private:
    std::unique_ptr<cairo_surface_t, CairoRelease> m_surface;
    std::unique_ptr<cairo_t, CairoRelease> m_cr;
};

// Only the size differs from a default TextStyle, so each case below changes a single field from
// the same base.
TextStyle Wrapped(int sizePx)
{
    TextStyle style;
    style.sizePx = sizePx;
    return style;
}

TEST(TextLayoutCacheTest, KeepsOneLayoutPerTextFontAndWrapWidth)
{
    TextLayoutCache cache;
    Target target;
    const std::u16string deli = u"Reading Terminal Deli";
    // The pointer returned belongs to the cache and is never freed here; pointer equality is how
    // the test observes a hit.
    PangoLayout* pFirst = cache.Get(target.Cr(), deli, Wrapped(20), 300);
    ASSERT_NE(nullptr, pFirst);
    EXPECT_EQ(pFirst, cache.Get(target.Cr(), deli, Wrapped(20), 300)) << "the same text is laid out once";
    EXPECT_EQ(1u, cache.GetCount());

    TextStyle bold = Wrapped(20);
    bold.bold = true;
    TextStyle italic = Wrapped(20);
    italic.italic = true;
    TextStyle centred = Wrapped(20);
    centred.horizontal = TextAlign::Center;
    struct Case {
        const char* what;
        std::u16string text;
        TextStyle style;
        int width;
    };
    // Each entry differs from the first request in exactly one part of the key: text, size, bold,
    // italic, horizontal alignment or wrap width.
    const Case others[] = {
        {"another text", u"Reading Terminal Deli!", Wrapped(20), 300},
        {"another size", deli, Wrapped(21), 300},
        {"bold", deli, bold, 300},
        {"italic", deli, italic, 300},
        {"centred", deli, centred, 300},
        {"another width", deli, Wrapped(20), 299},
    };
    for (const Case& c : others) {
        SCOPED_TRACE(c.what);
        PangoLayout* pOther = cache.Get(target.Cr(), c.text, c.style, c.width);
        ASSERT_NE(nullptr, pOther);
        // A different pointer shows the changed field is part of the key, so no variant is served
        // the first layout.
        EXPECT_NE(pFirst, pOther);
        // Asking again for the same variant must hit, so each variant is stored alongside the
        // first instead of replacing it.
        EXPECT_EQ(pOther, cache.Get(target.Cr(), c.text, c.style, c.width));
        int width = 0;
        int height = 0;
        // A positive pixel width shows the layout really holds the text.
        pango_layout_get_pixel_size(pOther, &width, &height);
        EXPECT_GT(width, 0);
    }
    // The first layout plus the six variants makes seven; sizeof of the array divided by one
    // element's size counts the cases.
    EXPECT_EQ(1u + sizeof others / sizeof others[0], cache.GetCount());

    // One line of text does not depend on a width.
    TextStyle line = Wrapped(20);
    line.wrap = false;
    PangoLayout* pLine = cache.Get(target.Cr(), deli, line, 300);
    EXPECT_EQ(pLine, cache.Get(target.Cr(), deli, line, 10));

    cache.Clear();
    EXPECT_EQ(0u, cache.GetCount());
    EXPECT_EQ(0u, cache.GetTotalLength());
}

TEST(TextLayoutCacheTest, KeepsFewLayoutsAndLittleTextLettingTheOldestGo)
{
    TextLayoutCache cache;
    Target target;
    // More texts than it keeps: the count stays bounded, the most recent stay.
    const std::size_t many = TextLayoutCache::MAX_LAYOUTS + 10;
    std::vector<PangoLayout*> layouts;
    for (std::size_t i = 0; i < many; ++i) {
        // Step i adds i + 1 x's, so the last step (i = many - 1) has many x's, which is exactly
        // the text requested again after the loop.
        layouts.push_back(cache.Get(target.Cr(), u"ad " + std::u16string(i + 1, u'x'), Wrapped(16), 200));
        ASSERT_NE(nullptr, layouts.back());
        // Checked after every insert, not only at the end, so the bound must hold at each step.
        EXPECT_LE(cache.GetCount(), TextLayoutCache::MAX_LAYOUTS);
    }
    EXPECT_EQ(TextLayoutCache::MAX_LAYOUTS, cache.GetCount());
    // The same pointer again means a hit: the newest entry survived every eviction.
    EXPECT_EQ(layouts.back(), cache.Get(target.Cr(), u"ad " + std::u16string(many, u'x'), Wrapped(16), 200));

    // Long texts: the total length stays bounded.
    const std::size_t longLength = TextLayoutCache::MAX_TOTAL_LENGTH / 3;
    for (char16_t c = u'a'; c < u'a' + 5; ++c) {
        ASSERT_NE(nullptr, cache.Get(target.Cr(), std::u16string(longLength, c), Wrapped(16), 200));
        EXPECT_LE(cache.GetTotalLength(), TextLayoutCache::MAX_TOTAL_LENGTH);
    }
    EXPECT_GE(cache.GetTotalLength(), 2 * longLength);

    // A text too long to keep is laid out all the same, and nothing is let go for it.
    const std::size_t count = cache.GetCount();
    const std::size_t total = cache.GetTotalLength();
    // One character over the whole bound, so it could not fit even in an empty cache.
    const std::u16string huge(TextLayoutCache::MAX_TOTAL_LENGTH + 1, u'h');
    PangoLayout* pHuge = cache.Get(target.Cr(), huge, Wrapped(16), 200);
    ASSERT_NE(nullptr, pHuge);
    // Every character is a single ASCII code unit, so pango's character count equals the UTF-16
    // length only if the whole text was laid out.
    EXPECT_EQ(static_cast<int>(huge.size()), pango_layout_get_character_count(pHuge));
    // Count and total compared with the values taken before the call show that Get returned the
    // layout without storing it.
    EXPECT_EQ(count, cache.GetCount());
    EXPECT_EQ(total, cache.GetTotalLength());
}

TEST(TextLayoutCacheTest, PaintingThatScalesGetsALayoutOfItsOwn)
{
    TextLayoutCache cache;
    Target target;
    // Doubles the context's scale in both directions before asking for a layout.
    cairo_scale(target.Cr(), 2.0, 2.0);
    PangoLayout* pLayout = cache.Get(target.Cr(), u"Reading Terminal Deli", Wrapped(20), 300);
    ASSERT_NE(nullptr, pLayout);
    // A count of zero means the layout made for the scaled context was handed back without being
    // kept.
    EXPECT_EQ(0u, cache.GetCount());
    // Laid out for the scaled painting, as pango would for this context.
    const PangoMatrix* pMatrix = pango_context_get_matrix(pango_layout_get_context(pLayout));
    ASSERT_NE(nullptr, pMatrix);
    // xx is the horizontal scale in pango's matrix; 2.0 matches cairo_scale, so the layout's
    // context took over the cairo transform.
    EXPECT_EQ(2.0, pMatrix->xx);
}

// What the text painter painted before it kept layouts and left out the
// lines outside the clip: a new layout for the painting, shown whole.
void PaintWhole(Canvas& canvas, const Rectangle& area, const std::string& utf8, const TextStyle& style)
{
    // Paints straight onto the canvas surface through its own context, with no cache and no line
    // skipping; this is the reference the painter must match.
    const Osp::Graphics::CairoPtr cr = canvas.GetSurface()->BeginPaint(canvas.GetSurfaceArea());
    PangoLayout* layout = pango_cairo_create_layout(cr.get());
    PangoFontDescription* font = pango_font_description_new();
    pango_font_description_set_family(font, "DejaVu Sans");
    // Absolute size is given in pango units, so pixels are multiplied by PANGO_SCALE: 21 px
    // becomes 21 * 1024 = 21504.
    pango_font_description_set_absolute_size(font, static_cast<double>(style.sizePx) * PANGO_SCALE);
    pango_font_description_set_weight(font, style.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    // The length is passed in bytes, so pango reads exactly the UTF-8 text and does not rely on
    // the terminator.
    pango_layout_set_text(layout, utf8.c_str(), static_cast<int>(utf8.size()));
    // Only wrapped text gets a layout width and an alignment inside it; unwrapped text has no
    // width, so its horizontal placement is done by dx below.
    if (style.wrap) {
        // The pixel width is converted to pango units; WORD_CHAR breaks between words, and inside
        // a word only when that word alone is wider than the line.
        pango_layout_set_width(layout, area.width * PANGO_SCALE);
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
        pango_layout_set_alignment(layout, style.horizontal == TextAlign::Center ? PANGO_ALIGN_CENTER
                                           : style.horizontal == TextAlign::End  ? PANGO_ALIGN_RIGHT
                                                                                 : PANGO_ALIGN_LEFT);
    }
    int width = 0;
    int height = 0;
    pango_layout_get_pixel_size(layout, &width, &height);
    // Spare room is the area's size minus the text's: Center gets half of it, End all of it,
    // anything else 0, and zero or negative room gives 0. Example: area 30 high, text 24 high,
    // Center gives 6 / 2 = 3.
    const auto offset = [](TextAlign align, int room) {
        return room <= 0 ? 0 : align == TextAlign::Center ? room / 2 : align == TextAlign::End ? room : 0;
    };
    // Wrapped text is already aligned within its layout width, so only unwrapped text is shifted
    // horizontally.
    const int dx = style.wrap ? 0 : offset(style.horizontal, area.width - width);
    // Vertical placement applies in both modes; when the text is taller than the area, the room is
    // negative and dy is 0.
    const int dy = offset(style.vertical, area.height - height);
    cairo_rectangle(cr.get(), area.x, area.y, area.width, area.height);
    // The clip limits ink to the area, so lines outside it leave no pixels, just as the painter's
    // output must leave none.
    cairo_clip(cr.get());
    // Alpha is fixed at 1.0 and the components are scaled from 0..255 to 0..1, e.g. 200 becomes
    // about 0.784.
    cairo_set_source_rgba(cr.get(), style.color.GetRed() / 255.0, style.color.GetGreen() / 255.0,
                          style.color.GetBlue() / 255.0, 1.0);
    // With a negative area y, as in the scrolled cases, the text starts above the canvas and only
    // the lines that reach the visible rows show.
    cairo_move_to(cr.get(), area.x + dx, area.y + dy);
    pango_cairo_show_layout(cr.get(), layout);
    // Releases the layout made by pango_cairo_create_layout; the context itself is left to its
    // CairoPtr.
    g_object_unref(layout);
}

std::vector<std::uint32_t> PixelsOf(const Canvas& canvas)
{
    // One 32-bit ARGB value per pixel over the whole surface, so vectors from canvases of equal
    // size can be compared index by index.
    return canvas.GetSurface()->ReadArgb(canvas.GetSurface()->GetExtent());
}

// A long text painted twice, kept the second time: pixel for pixel what
// pango paints showing the whole layout, wherever the visible part of it
// lies (a list scrolled by any amount, lines aligned any way).
TEST(TextPainterTest, PaintsALongTextAsPangoPaintsItWhole)
{
    // 80 numbered lines, each ending in a newline, are far more than fit on the 240-pixel canvas,
    // so most lines fall outside any clip.
    std::string utf8;
    for (int i = 0; i < 80; ++i) {
        utf8 += "Turn left onto Benjamin Franklin Parkway, then keep right at the fork " + std::to_string(i) +
                " (\xC3\xA9t\xC3\xA9)\n";
    }
    Osp::Base::String text;
    // The painter takes the platform String, so the text is converted once here; the reference
    // painting uses the UTF-8 form directly.
    ASSERT_EQ(E_SUCCESS, Osp::Base::Utility::StringUtil::Utf8ToString(utf8, text));
    struct Case {
        const char* what;
        Rectangle area;
        TextAlign horizontal;
        TextAlign vertical;
        bool wrap;
        int sizePx;
    };
    // A negative y stands for a list scrolled by that many pixels: with y -1733 the 240 visible
    // rows show the text from about 1733 to 1973 pixels down.
    const Case cases[] = {
        {"top of the list", Rectangle(10, 0, 300, 6000), TextAlign::Start, TextAlign::Start, true, 21},
        {"scrolled into the middle", Rectangle(10, -1733, 300, 6000), TextAlign::Start, TextAlign::Start, true, 21},
        {"near the end", Rectangle(10, -2700, 300, 3000), TextAlign::Start, TextAlign::End, true, 17},
        {"centred lines", Rectangle(0, -977, 243, 6000), TextAlign::Center, TextAlign::Center, true, 13},
        {"lines to the right", Rectangle(5, -300, 251, 2000), TextAlign::End, TextAlign::Start, true, 12},
        {"one line, centred", Rectangle(-40, 20, 400, 30), TextAlign::Center, TextAlign::Center, false, 20},
        {"an area smaller than its text", Rectangle(20, 30, 200, 50), TextAlign::Start, TextAlign::Center, true, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TextStyle style;
        style.sizePx = c.sizePx;
        // Even sizes paint bold and odd sizes regular, so both weights are covered without another
        // field.
        style.bold = c.sizePx % 2 == 0;
        style.color = Color(200, 220, 20);
        style.horizontal = c.horizontal;
        style.vertical = c.vertical;
        style.wrap = c.wrap;
        // Never painted, this canvas gives the untouched pixels used to count how many the
        // reference inked.
        Canvas blank;
        ASSERT_EQ(E_SUCCESS, blank.Construct(Rectangle(0, 0, 320, 240)));
        Canvas whole;
        ASSERT_EQ(E_SUCCESS, whole.Construct(Rectangle(0, 0, 320, 240)));
        PaintWhole(whole, c.area, utf8, style);
        // The first pass lays the text out and the second should be served the kept layout; both
        // must match the reference exactly.
        for (int paint = 0; paint < 2; ++paint) {
            SCOPED_TRACE(paint == 0 ? "laid out" : "kept");
            Canvas painted;
            ASSERT_EQ(E_SUCCESS, painted.Construct(Rectangle(0, 0, 320, 240)));
            int used = 0;
            ASSERT_EQ(E_SUCCESS, TextPainter::Paint(painted, c.area, text, style, &used));
            EXPECT_GT(used, 0);
            const std::vector<std::uint32_t> untouched = PixelsOf(blank);
            const std::vector<std::uint32_t> expected = PixelsOf(whole);
            const std::vector<std::uint32_t> actual = PixelsOf(painted);
            std::size_t differing = 0;
            std::size_t inked = 0;
            for (std::size_t i = 0; i < expected.size(); ++i) {
                // Each ARGB value must be equal, with no tolerance for any pixel.
                differing += expected[i] != actual[i] ? 1 : 0;
                inked += expected[i] != untouched[i] ? 1 : 0;
            }
            EXPECT_EQ(0u, differing);
            // Rules out a pass where both paintings are empty, for instance if the area missed the
            // canvas entirely.
            EXPECT_GT(inked, 100u) << "the case shows some text";
        }
    }
}

}  // namespace
