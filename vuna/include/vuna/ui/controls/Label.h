#pragma once
// Text on a background colour or picture. The label keeps its own copy of a
// background bitmap, so the caller may delete its bitmap right away.
//
// Drawn in this order: the background colour (alpha 0, the default, leaves
// what is behind), the background bitmap stretched over the whole label, the
// text (wrapped at the label's width, aligned as set (left by default),
// centred vertically, clipped to the label), then anything painted on the
// label's canvas.

#include <memory>

#include "vuna/graphics/Bitmap.h"
#include "vuna/ui/Control.h"

namespace Osp { namespace Graphics {
class FittedPicture;
}}  // namespace Osp::Graphics

namespace Osp { namespace Ui { namespace Controls {

class Label : public Control {
public:
    Label();
    ~Label() override;

    // E_INVALID_ARG for a negative size; E_INVALID_STATE when constructed already.
    result Construct(const Osp::Graphics::Rectangle& bounds, const Osp::Base::String& text);

    void SetText(const Osp::Base::String& text) { m_text = text; }
    Osp::Base::String GetText() const { return m_text; }
    // size 0 means the platform's default size (24 pixels on a high
    // resolution screen, 14 on a low one); a negative size counts as 0.
    void SetTextConfig(int size, LabelTextStyle style);
    int GetTextSize() const { return m_textSize; }
    LabelTextStyle GetTextStyle() const { return m_textStyle; }
    void SetTextHorizontalAlignment(HorizontalAlignment alignment) { m_alignment = alignment; }
    HorizontalAlignment GetTextHorizontalAlignment() const { return m_alignment; }
    void SetTextColor(const Osp::Graphics::Color& color) { m_textColor = color; }
    Osp::Graphics::Color GetTextColor() const { return m_textColor; }
    void SetBackgroundColor(const Osp::Graphics::Color& color) { m_backgroundColor = color; }
    Osp::Graphics::Color GetBackgroundColor() const { return m_backgroundColor; }
    // Copies the bitmap; it is drawn stretched over the label. E_INVALID_ARG
    // for an unconstructed bitmap.
    result SetBackgroundBitmap(const Osp::Graphics::Bitmap& bitmap);
    const Osp::Graphics::Bitmap* GetBackgroundBitmap() const { return m_background.get(); }

    void Paint(Osp::Graphics::Canvas& screen, const Osp::Graphics::Point& origin) override;

private:
    bool m_constructed = false;
    Osp::Base::String m_text;
    int m_textSize = 0;
    LabelTextStyle m_textStyle = LABEL_TEXT_STYLE_NORMAL;
    HorizontalAlignment m_alignment = ALIGNMENT_LEFT;
    Osp::Graphics::Color m_textColor = Osp::Graphics::Color(0, 0, 0);
    Osp::Graphics::Color m_backgroundColor = Osp::Graphics::Color(0, 0, 0, 0);
    std::unique_ptr<Osp::Graphics::Bitmap> m_background;  // own copy
    // m_background stretched over the label, kept between paints.
    std::unique_ptr<Osp::Graphics::FittedPicture> m_pFittedBackground;
};

}}}  // namespace Osp::Ui::Controls
