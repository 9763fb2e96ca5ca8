#pragma once
// What the ad banner on a form shows: its three controls as the library left
// them. Two states compare equal when a person would see the same banner.

#include <string>

#include "JsonLine.h"

namespace Osp { namespace Ui { namespace Controls {
class Form;
}}}  // namespace Osp::Ui::Controls

namespace VunaSim {

class PictureNames;

struct BannerState {
    bool present = false;  // the form carries a banner
    std::string form;
    std::string panelBounds;  // "x,y,w,h" in the form's client area
    std::string panelPicture;
    std::string contentBounds;
    std::string text;
    std::string picture;
    std::string buttonBounds;
    std::string buttonFace;

    // The banner controls of form, found by name as the library names them.
    static BannerState Read(const Osp::Ui::Controls::Form& form, const std::string& formName,
                            const PictureNames& names);

    bool operator==(const BannerState& other) const;
    bool operator!=(const BannerState& other) const { return !(*this == other); }
    void AddTo(JsonLine& line) const;
};

}  // namespace VunaSim
