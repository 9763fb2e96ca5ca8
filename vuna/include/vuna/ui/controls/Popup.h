#pragma once
// A modal window in the middle of the screen: a title over a client area
// that holds the popup's controls (a "Close" button, say). While it shows,
// nothing beneath it gets a touch; the softkeys still reach the form. The
// popup belongs to whoever made it (see Window.h): deleting it, or
// SetShowState(false), takes it off the screen. It belongs to the form that
// was current when it was shown and closes when another form becomes current.

#include "vuna/base/String.h"
#include "vuna/graphics/Geometry.h"
#include "vuna/ui/Window.h"

namespace Osp { namespace Ui { namespace Controls {

class Popup : public Osp::Ui::Window {
public:
    Popup();
    ~Popup() override;

    // hasTitle: a title bar above the client area. E_INVALID_ARG for a side
    // below 1; E_INVALID_STATE when constructed already.
    result Construct(bool hasTitle, const Osp::Graphics::Dimension& dim);
    // E_INVALID_STATE before Construct or without a title bar.
    result SetTitleText(const Osp::Base::String& title);
    Osp::Base::String GetTitleText() const { return m_title; }

    // E_INVALID_STATE before Construct or when the device has no frame.
    result Show() override;

    // Below the title bar, inside the popup's border.
    Osp::Graphics::Rectangle GetClientAreaBounds() const override;
    OutsideTouch GetOutsideTouch() const override { return OutsideTouch::Blocked; }
    bool BelongsToForm() const override { return true; }
    // Centred on the screen, at most as large as the screen.
    void LayOut(const Osp::Graphics::Rectangle& screen) override;
    void Paint(Osp::Graphics::Canvas& screen, const Osp::Graphics::Point& origin) override;

private:
    int GetTitleHeight() const;

    bool m_constructed = false;
    bool m_hasTitle = false;
    Osp::Graphics::Dimension m_size;  // as constructed
    Osp::Base::String m_title;
};

}}}  // namespace Osp::Ui::Controls
