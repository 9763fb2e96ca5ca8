/*
 * Builds AdLook values from what the soak server says it sent, or by reading back a form's banner
 * label, so that the two can be compared with == and printed with Describe. ReadBanner takes the
 * label's text first and falls back to the colour of the centre pixel of its background picture.
 */
#include "AdLook.h"

#include <cstdio>
#include <memory>

#include "vuna/base/ByteBuffer.h"
#include "vuna/base/StringUtil.h"
#include "vuna/graphics/Bitmap.h"
#include "vuna/ui/controls/Form.h"
#include "vuna/ui/controls/Label.h"

namespace TavroSoak {

AdLook AdLook::Text(const std::string& text)
{
    AdLook look;
    look.kind = Kind::Text;
    look.text = text;
    return look;
}

AdLook AdLook::Picture(std::uint32_t rgb)
{
    AdLook look;
    look.kind = Kind::Picture;
    // Only the low 24 bits are kept, so a colour read back with its alpha byte equals one given as
    // plain RGB: 0xFF336699 becomes 0x336699.
    look.rgb = rgb & 0xFFFFFF;
    return look;
}

AdLook AdLook::ReadBanner(const Osp::Ui::Controls::Form& form)
{
    const auto* pContent = dynamic_cast<const Osp::Ui::Controls::Label*>(form.GetControl(L"BannerImageControl", false));
    if (pContent == nullptr) {
        // A form with no label of this name yields the default, Kind::None.
        return AdLook();
    }
    const std::unique_ptr<Osp::Base::ByteBuffer> pText(
        Osp::Base::Utility::StringUtil::StringToUtf8N(pContent->GetText()));
    // The string ends at the first zero byte of the UTF-8 buffer; a null buffer counts as no text.
    const std::string text = pText != nullptr ? std::string(reinterpret_cast<const char*>(pText->GetPointer())) : "";
    if (!text.empty()) {
        return Text(text);
    }
    // A text ad's content is a blank picture under its text; a picture ad's
    // is the picture, which is of one colour.
    const Osp::Graphics::Bitmap* pBitmap = pContent->GetBackgroundBitmap();
    Osp::Graphics::Color colour;
    // Only the centre pixel is sampled. A missing picture, a failed read or a fully transparent
    // centre counts as no ad.
    if (pBitmap == nullptr || IsFailed(pBitmap->GetPixel(pBitmap->GetWidth() / 2, pBitmap->GetHeight() / 2, colour)) ||
        colour.GetAlpha() == 0) {
        return AdLook();
    }
    return Picture(colour.GetRGB32());
}

bool AdLook::operator==(const AdLook& other) const
{
    return kind == other.kind && text == other.text && rgb == other.rgb;
}

std::string AdLook::Describe() const
{
    switch (kind) {
    case Kind::None:
        return "no ad";
    case Kind::Text:
        return "text \"" + text + "\"";
    case Kind::Picture: {
        char colour[16];
        // Six uppercase hex digits, e.g. 0x336699 gives "#336699".
        std::snprintf(colour, sizeof colour, "#%06X", static_cast<unsigned>(rgb));
        return std::string("picture ") + colour;
    }
    }
    // Reached only when kind holds a value outside the enum.
    return "?";
}

}  // namespace TavroSoak
