/*
 * Projects a route's geographic points to screen pixels and keeps the result between paints.
 * ProjectRouteLine builds a new list of heap Points, dropping each point that lands on the pixel
 * of the one kept before it. ProjectedRouteLine holds that list together with the view it was made
 * for, and projects again only when the geometry, or the map's centre, zoom or size, differ.
 */
#include "UI/RouteLine.h"

#include <new>
#include <typeinfo>

#include "vuna/locations/Coordinates.h"
#include "vuna/locations/services/IMaps.h"

using Osp::Graphics::Point;

namespace Tavro {

namespace {

// The coordinates an entry of the geometry is, or null. Told apart by their
// exact type first, which costs less than a dynamic_cast over a route's
// thousands of points.
const Osp::Locations::Coordinates* AsCoordinates(const Osp::Base::Object* pObject)
{
    if (pObject != nullptr && typeid(*pObject) == typeid(Osp::Locations::Coordinates)) {
        return static_cast<const Osp::Locations::Coordinates*>(pObject);
    }
    return dynamic_cast<const Osp::Locations::Coordinates*>(pObject);
}

// Deleter for the list under construction: each early return frees the points added so far along
// with the list.
struct DeleteWithPoints {
    void operator()(Osp::Base::Collection::ArrayList* pList) const
    {
        pList->RemoveAll(true);
        delete pList;
    }
};

}  // namespace

std::unique_ptr<Osp::Base::Collection::ArrayList> ProjectRouteLine(const Osp::Base::Collection::IList& geometry,
                                                                   const Osp::Locations::Services::IMaps& map)
{
    std::unique_ptr<Osp::Base::Collection::ArrayList, DeleteWithPoints> pLine(new (std::nothrow)
                                                                                  Osp::Base::Collection::ArrayList());
    if (!pLine) {
        return nullptr;
    }
    // Starts at 0, 0, so a first point that projects there is dropped.
    Point previous(0, 0);
    for (int i = 0; i < geometry.GetCount(); ++i) {
        const auto* pCoordinates = AsCoordinates(geometry.GetAt(i));
        // An entry that is not coordinates stays at 0, 0 and is kept unless the point before it is
        // also 0, 0.
        Point point(0, 0);
        if (pCoordinates != nullptr) {
            map.ConvertToScreen(*pCoordinates, point);
        }
        // Example: pixels 5,5 then 5,5 then 6,5 keep only 5,5 and 6,5.
        if (point == previous) {
            continue;
        }
        Point* pPoint = new (std::nothrow) Point(point);
        // The point is not the list's until Add succeeds, so it is deleted here; the deleter frees
        // the rest.
        if (pPoint == nullptr || IsFailed(pLine->Add(pPoint))) {
            delete pPoint;
            return nullptr;
        }
        previous = point;
    }
    if (pLine->GetCount() <= 1) {
        return nullptr;
    }
    // The returned pointer's default deleter frees only the list, so its holder must call
    // RemoveAll(true) first, as Forget does.
    return std::unique_ptr<Osp::Base::Collection::ArrayList>(pLine.release());
}

ProjectedRouteLine::ProjectedRouteLine() = default;

ProjectedRouteLine::~ProjectedRouteLine()
{
    Forget();
}

void ProjectedRouteLine::Forget()
{
    if (m_pLine) {
        m_pLine->RemoveAll(true);
        m_pLine.reset();
    }
    m_kept = false;
}

ProjectedRouteLine::View ProjectedRouteLine::ViewOf(const Osp::Base::Collection::IList& geometry,
                                                    const Osp::Locations::Services::IMaps& map)
{
    View view;
    view.pGeometry = &geometry;
    const Osp::Locations::Coordinates center = map.GetCenter();
    view.latitude = center.GetLatitude();
    view.longitude = center.GetLongitude();
    view.zoom = map.GetZoomLevel();
    view.size = map.GetViewSize();
    return view;
}

bool ProjectedRouteLine::IsSame(const View& a, const View& b)
{
    // Exact comparison: any change of centre reprojects, and the geometry counts as the same only
    // at the same address.
    return a.pGeometry == b.pGeometry && a.latitude == b.latitude && a.longitude == b.longitude && a.zoom == b.zoom &&
           a.size == b.size;
}

const Osp::Base::Collection::IList* ProjectedRouteLine::Update(const Osp::Base::Collection::IList& geometry,
                                                               const Osp::Locations::Services::IMaps& map)
{
    const View view = ViewOf(geometry, map);
    if (m_kept && IsSame(view, m_view)) {
        return m_pLine.get();
    }
    Forget();
    m_pLine = ProjectRouteLine(geometry, map);
    m_view = view;
    // Nothing to draw may be a memory shortage: tried again at the next paint.
    m_kept = m_pLine != nullptr;
    return m_pLine.get();
}

}  // namespace Tavro
