#pragma once
// A view of web pages, placed on a form like any control. The simulated
// device fetches no pages: the view holds the address it was given and shows
// it in its address bar above a blank page, and keeps the addresses it held
// as a history to go back and forward in. While it has the input focus
// (SetFocus) a blue frame marks it.

#include <vector>

#include "vuna/base/String.h"
#include "vuna/ui/Control.h"

namespace Osp { namespace Web { namespace Controls {

class Web : public Osp::Ui::Control {
public:
    Web() = default;
    ~Web() override;

    // E_INVALID_ARG for a negative size; E_INVALID_STATE when constructed already.
    result Construct(const Osp::Graphics::Rectangle& bounds);

    // Holds the address, which becomes the newest entry of the history
    // (entries one could go forward to are dropped). E_INVALID_ARG for an
    // empty address, E_INVALID_STATE before Construct.
    result LoadUrl(const Osp::Base::String& url);
    // The address held now; empty before the first LoadUrl.
    Osp::Base::String GetUrl() const;
    bool CanGoBack() const { return m_current > 0; }
    bool CanGoForward() const { return m_current + 1 < static_cast<int>(m_history.size()); }
    // To the previous or next address of the history; nothing at its ends.
    void GoBack();
    void GoForward();

    void Paint(Osp::Graphics::Canvas& screen, const Osp::Graphics::Point& origin) override;

private:
    bool m_constructed = false;
    std::vector<Osp::Base::String> m_history;  // oldest first
    int m_current = -1;                        // index of the address held, -1 for none
};

}}}  // namespace Osp::Web::Controls
