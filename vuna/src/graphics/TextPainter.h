#pragma once
// Text laid out with pango ("DejaVu Sans", sizes in pixels) for the canvas
// and for the controls, which need alignment and styles the public canvas
// does not offer.

#include <string>

#include "vuna/base/String.h"
#include "vuna/graphics/Canvas.h"
#include "vuna/graphics/Color.h"
#include "vuna/graphics/Geometry.h"

namespace Osp { namespace Graphics {

enum class TextAlign { Start, Center, End };

struct TextStyle {
    int sizePx = 16;
    bool bold = false;
    bool italic = false;
    Color color = Color(0, 0, 0);
    TextAlign horizontal = TextAlign::Start;
    TextAlign vertical = TextAlign::Start;
    bool wrap = true;  // break lines at the area's width
};

class TextPainter {
public:
    // Paints text inside area (canvas coordinates), clipped to it.
    // pUsedHeight, when given, receives the height of the whole laid-out
    // text, which may exceed the area. The layout is kept for the next paint
    // of the same text (TextLayoutCache.h).
    static result Paint(Canvas& canvas, const Rectangle& area, const Osp::Base::String& text, const TextStyle& style,
                        int* pUsedHeight);

    // UTF-8 for pango; an unpaired surrogate becomes U+FFFD so that a bad
    // character costs one glyph, not the whole text.
    static std::string ToUtf8(const Osp::Base::String& text);
    static std::string ToUtf8(const std::u16string& text);

    // Lets the layouts kept for this thread go: each text is laid out anew
    // at its next paint.
    static void ForgetLayouts();

    TextPainter() = delete;
};

}}  // namespace Osp::Graphics
