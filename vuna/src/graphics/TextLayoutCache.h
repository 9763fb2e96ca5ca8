#pragma once
// Texts laid out by pango, kept from one paint to the next: a screen shows
// the same texts frame after frame (titles, softkeys, the banner's text, a
// long list being scrolled), and laying a text out (itemizing, shaping,
// breaking lines) costs far more than painting it.
//
// One pango context on cairo's default font map serves every layout on a
// plain canvas (see IsPlainCanvas), any other painting gets a layout of its
// own, as pango_cairo_create_layout makes it. A layout depends on the text, its font (size, weight, slant) and, when it
// wraps, the width and alignment; the colour and the place come at paint
// time. The cache keeps the layouts used most recently, within a count and a
// total text length, and lets the others go: a changed text, size or width
// is simply another entry, and the old one leaves once it is the least
// recently used. One cache per thread, as pango's objects belong to the
// thread that made them.

#include <cstddef>
#include <list>
#include <memory>
#include <string>

#include <pango/pangocairo.h>

#include "graphics/TextPainter.h"

namespace Osp { namespace Graphics {

class TextLayoutCache {
public:
    static const std::size_t MAX_LAYOUTS = 64;
    // In UTF-16 units; a text longer than this alone is laid out for its
    // paint and not kept.
    static const std::size_t MAX_TOTAL_LENGTH = 64 * 1024;

    static TextLayoutCache& OfThisThread();

    TextLayoutCache();
    ~TextLayoutCache();
    TextLayoutCache(const TextLayoutCache&) = delete;
    TextLayoutCache& operator=(const TextLayoutCache&) = delete;

    // The layout of text in style, wrapped at width when style.wrap, for
    // painting with cr. Owned by the cache and valid until the next call;
    // null when pango could not make it.
    PangoLayout* Get(cairo_t* cr, const std::u16string& text, const TextStyle& style, int width);

    // Lets every kept layout go.
    void Clear();
    std::size_t GetCount() const { return m_entries.size(); }
    std::size_t GetTotalLength() const { return m_totalLength; }

private:
    struct Key {
        std::size_t textHash;
        int sizePx;
        bool bold;
        bool italic;
        bool wrap;
        int width;            // 0 when the text does not wrap
        TextAlign alignment;  // Start when the text does not wrap
        bool operator==(const Key& other) const;
    };
    struct LayoutRelease {
        void operator()(PangoLayout* layout) const { g_object_unref(layout); }
    };
    typedef std::unique_ptr<PangoLayout, LayoutRelease> LayoutHandle;
    struct Entry {
        Key key;
        std::u16string text;
        LayoutHandle layout;
    };

    // What pango's context is set up for: an image surface (every canvas),
    // painted without scaling or turning, with cairo's default font
    // options. The canvases only move their origin, which pango ignores.
    static bool IsPlainCanvas(cairo_t* cr);
    static bool Configure(PangoLayout* layout, const Key& key, const std::u16string& text);

    PangoContext* m_context = nullptr;  // owned
    // Few enough to be searched in order: most recently used first.
    std::list<Entry> m_entries;
    std::size_t m_totalLength = 0;
    LayoutHandle m_unkept;  // the last layout too long to keep
};

}}  // namespace Osp::Graphics
