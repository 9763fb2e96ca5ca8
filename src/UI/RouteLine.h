#pragma once
// The route's line on a map view: its geographic points projected to screen
// pixels, a point on the pixel of the one kept before it (the first one
// compared with 0, 0) dropped.

#include <memory>

#include "vuna/base/ArrayList.h"

namespace Osp { namespace Locations { namespace Services {
class IMaps;
}}}  // namespace Osp::Locations::Services

namespace Tavro {

// A list of heap Points (deleted with the list by RemoveAll(true)), or null
// when fewer than two points remain (nothing to draw) or memory ran out.
std::unique_ptr<Osp::Base::Collection::ArrayList> ProjectRouteLine(const Osp::Base::Collection::IList& geometry,
                                                                   const Osp::Locations::Services::IMaps& map);

}  // namespace Tavro
