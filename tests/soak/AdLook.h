#pragma once
// What the banner's content shows of an ad: nothing yet, a text ad's text, or
// a picture (every picture the soak's server sends is of one colour, its ad's
// own). The banner on a form is read back into the same shape.

#include <cstdint>
#include <string>

namespace Osp { namespace Ui { namespace Controls {
class Form;
}}}  // namespace Osp::Ui::Controls

namespace TavroSoak {

struct AdLook {
    enum class Kind { None, Text, Picture };

    Kind kind = Kind::None;
    std::string text;
    std::uint32_t rgb = 0;

    static AdLook Text(const std::string& text);
    static AdLook Picture(std::uint32_t rgb);
    // The content label of the banner on form; None when the form has no banner.
    static AdLook ReadBanner(const Osp::Ui::Controls::Form& form);

    bool operator==(const AdLook& other) const;
    bool operator!=(const AdLook& other) const { return !(*this == other); }
    std::string Describe() const;
};

}  // namespace TavroSoak
