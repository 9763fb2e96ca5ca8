/*
 * Reads an ad banner off a form into strings: it finds the panel, content and button controls by
 * name, records each one's bounds and the name PictureNames gives its bitmap, and takes the
 * content's text. Comparison covers every field, so a changed picture, text or position makes two
 * states differ. AddTo writes the same fields, except present, into a JSON event line.
 */
#include "BannerState.h"

#include "PictureNames.h"
#include "PlatformText.h"
#include "vuna/ui/controls/Button.h"
#include "vuna/ui/controls/Form.h"
#include "vuna/ui/controls/Label.h"

namespace VunaSim {

namespace {

// Bounds as "x,y,w,h", e.g. "0,350,240,50".
std::string BoundsText(const Osp::Ui::Control& control)
{
    const Osp::Graphics::Rectangle b = control.GetBounds();
    return std::to_string(b.x) + "," + std::to_string(b.y) + "," + std::to_string(b.width) + "," +
           std::to_string(b.height);
}

}  // namespace

BannerState BannerState::Read(const Osp::Ui::Controls::Form& form, const std::string& formName,
                              const PictureNames& names)
{
    using Osp::Ui::Controls::Button;
    using Osp::Ui::Controls::Label;
    BannerState state;
    state.form = formName;
    // dynamic_cast yields null both for a missing control and for one of another type, so either
    // counts as absent.
    const auto* pPanel = dynamic_cast<const Label*>(form.GetControl(L"MainBannerControl", false));
    const auto* pContent = dynamic_cast<const Label*>(form.GetControl(L"BannerImageControl", false));
    const auto* pButton = dynamic_cast<const Button*>(form.GetControl(L"BannerButtonControl", false));
    // With none of the three found, present stays false and only the form name is set.
    if (pPanel == nullptr && pContent == nullptr && pButton == nullptr) {
        return state;
    }
    state.present = true;
    // Each control that is found fills its own fields; an absent one leaves them empty, so a
    // partial banner still reads as present.
    if (pPanel != nullptr) {
        state.panelBounds = BoundsText(*pPanel);
        state.panelPicture = names.Describe(pPanel->GetBackgroundBitmap());
    }
    if (pContent != nullptr) {
        state.contentBounds = BoundsText(*pContent);
        state.text = ToUtf8(pContent->GetText());
        state.picture = names.Describe(pContent->GetBackgroundBitmap());
    }
    if (pButton != nullptr) {
        state.buttonBounds = BoundsText(*pButton);
        state.buttonFace = names.Describe(pButton->GetNormalBackgroundBitmap());
    }
    return state;
}

bool BannerState::operator==(const BannerState& o) const
{
    return present == o.present && form == o.form && panelBounds == o.panelBounds && panelPicture == o.panelPicture &&
           contentBounds == o.contentBounds && text == o.text && picture == o.picture &&
           buttonBounds == o.buttonBounds && buttonFace == o.buttonFace;
}

void BannerState::AddTo(JsonLine& line) const
{
    // The fields go into the line in this fixed order, each under its own key.
    line.Add("form", form)
        .Add("text", text)
        .Add("picture", picture)
        .Add("content", contentBounds)
        .Add("panel", panelBounds)
        .Add("panelPicture", panelPicture)
        .Add("button", buttonBounds)
        .Add("buttonFace", buttonFace);
}

}  // namespace VunaSim
