#pragma once
// A panel whose content may be taller than the panel. Children are placed in
// the content's coordinates (bounds relative to the content's top-left
// corner) and found by index in the order added, as in any container. When
// the content is taller than the panel, the user drags it up and down: a
// drag that begins on a child (a button, say) becomes a scroll once the
// finger has moved far enough, and the child is let go without acting (see
// Frame.h). A thin bar at the right edge then shows which part is in view.

#include "vuna/ui/controls/Panel.h"

namespace Osp { namespace Ui { namespace Controls {

class ScrollPanel : public Panel {
public:
    ScrollPanel() = default;
    ~ScrollPanel() override;

    // The lowest bottom edge of the shown children (0 without any).
    int GetContentHeight() const;
    // How far the content can scroll: its height less the panel's, at least 0.
    int GetScrollRange() const;
    // The content's y at the panel's top edge, within 0..range (also after
    // the content shrank).
    int GetScrollPosition() const;
    // Cut to 0..range.
    void SetScrollPosition(int position);

    void Paint(Osp::Graphics::Canvas& screen, const Osp::Graphics::Point& origin) override;

protected:
    Osp::Graphics::Point GetScrollOffset() const override;

private:
    int m_scrollPosition = 0;  // as set; read through GetScrollPosition, which keeps it in range
};

}}}  // namespace Osp::Ui::Controls
