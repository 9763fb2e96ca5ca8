#pragma once
// The library's store and route maps as the view events describe them: the
// zoom level and centre of the one on screen.

#include <string>

namespace Osp { namespace Ui { namespace Controls {
class Frame;
}}}  // namespace Osp::Ui::Controls

namespace VunaSim {

class LibraryMaps {
public:
    // "zoom Z centre LAT,LON" while the library's store or route map is the
    // frame's current form; "" otherwise (no frame, another form).
    static std::string Describe(const Osp::Ui::Controls::Frame* pFrame);

    LibraryMaps() = delete;
};

}  // namespace VunaSim
