#pragma once
// The route's line on a map view: its geographic points projected to screen
// pixels, a point on the pixel of the one kept before it (the first one
// compared with 0, 0) dropped.

#include <memory>

#include "vuna/base/ArrayList.h"
#include "vuna/graphics/Geometry.h"

namespace Osp { namespace Locations { namespace Services {
class IMaps;
}}}  // namespace Osp::Locations::Services

namespace Tavro {

// A list of heap Points (deleted with the list by RemoveAll(true)), or null
// when fewer than two points remain (nothing to draw) or memory ran out.
std::unique_ptr<Osp::Base::Collection::ArrayList> ProjectRouteLine(const Osp::Base::Collection::IList& geometry,
                                                                   const Osp::Locations::Services::IMaps& map);

// A route's line as last projected, kept while the map's view (its centre,
// zoom level and size) and the geometry stay the same: a map screen paints
// the same line at every frame until the user pans or zooms. Forget it when
// the route changes.
class ProjectedRouteLine {
public:
    ProjectedRouteLine();
    ~ProjectedRouteLine();
    ProjectedRouteLine(const ProjectedRouteLine&) = delete;
    ProjectedRouteLine& operator=(const ProjectedRouteLine&) = delete;

    // The line of geometry on map as ProjectRouteLine makes it (null when
    // there is nothing to draw): the kept one when it is of the same
    // geometry and view, else projected anew and kept.
    const Osp::Base::Collection::IList* Update(const Osp::Base::Collection::IList& geometry,
                                               const Osp::Locations::Services::IMaps& map);
    // The line kept, or null.
    const Osp::Base::Collection::IList* Get() const { return m_pLine.get(); }
    // Drops the line kept: the next Update projects.
    void Forget();

private:
    struct View {
        const Osp::Base::Collection::IList* pGeometry = nullptr;
        double latitude = 0;
        double longitude = 0;
        float zoom = 0;
        Osp::Graphics::Dimension size;
    };
    static View ViewOf(const Osp::Base::Collection::IList& geometry, const Osp::Locations::Services::IMaps& map);
    static bool IsSame(const View& a, const View& b);

    std::unique_ptr<Osp::Base::Collection::ArrayList> m_pLine;  // heap Points, deleted with it
    View m_view;          // what m_pLine was projected for
    bool m_kept = false;  // m_pLine (null or not) is of m_view
};

}  // namespace Tavro
