#pragma once
// A plain container that groups controls in a rectangle of a form, on an
// optional background colour. Its children are placed and clipped within it.

#include "vuna/graphics/Color.h"
#include "vuna/ui/Container.h"

namespace Osp { namespace Ui { namespace Controls {

class Panel : public Container {
public:
    Panel() = default;
    ~Panel() override;

    // E_INVALID_ARG for a negative size; E_INVALID_STATE when constructed already.
    result Construct(const Osp::Graphics::Rectangle& bounds);

    // Alpha 0 (the default) leaves what is behind the panel.
    void SetBackgroundColor(const Osp::Graphics::Color& color) { m_backgroundColor = color; }
    Osp::Graphics::Color GetBackgroundColor() const { return m_backgroundColor; }

    void Paint(Osp::Graphics::Canvas& screen, const Osp::Graphics::Point& origin) override;

protected:
    bool IsConstructed() const { return m_constructed; }

private:
    bool m_constructed = false;
    Osp::Graphics::Color m_backgroundColor = Osp::Graphics::Color(0, 0, 0, 0);
};

}}}  // namespace Osp::Ui::Controls
