#pragma once
// The screen of the application a hand-off started on the device, shown over
// the app until the user goes back with softkey 1 (its "Back"): "Browser"
// with the address it was given (after "url:"), "Call" with the number
// dialled (after "tel:"), or the application's id with its arguments for any
// other. While it is up it takes every touch and key, so the app and the
// library stay as they were.

#include <string>
#include <vector>

#include "vuna/ui/Window.h"

namespace VunaSim {

class HandoffScreen : public Osp::Ui::Window {
public:
    HandoffScreen(const std::string& appControlId, const std::vector<std::string>& arguments);
    ~HandoffScreen() override;

    // "Browser", "Call", or the id itself.
    static std::string TitleFor(const std::string& appControlId);
    // What the screen shows below its title: the address, the number, or the
    // arguments joined by spaces.
    static std::string SubjectFor(const std::string& appControlId, const std::vector<std::string>& arguments);

    const std::string& GetTitle() const { return m_title; }
    const std::string& GetSubject() const { return m_subject; }
    // The label of its softkey 1, which goes back.
    static const char* BackLabel() { return "Back"; }

    OutsideTouch GetOutsideTouch() const override { return OutsideTouch::Blocked; }
    bool HandleBarKey(Osp::Ui::BarKey key) override;
    void LayOut(const Osp::Graphics::Rectangle& screen) override;
    void Paint(Osp::Graphics::Canvas& screen, const Osp::Graphics::Point& origin) override;
    void DispatchTouch(Osp::Ui::TouchStatus status, const Osp::Graphics::Point& localPosition,
                       const Osp::Ui::TouchEventInfo& info) override;

private:
    // The parts of the screen, in its own coordinates.
    Osp::Graphics::Rectangle TitleBar() const;
    Osp::Graphics::Rectangle SoftkeyBar() const;
    Osp::Graphics::Rectangle BackKey() const;
    int Scale(int highResolutionPixels) const;

    std::string m_title;
    std::string m_subject;
    bool m_isBrowser = false;
    bool m_backPressed = false;  // a finger went down on "Back"
};

}  // namespace VunaSim
