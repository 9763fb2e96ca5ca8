/*
 * Route and RouteSegment keep their geometry as ArrayLists of owned Coordinates copies and delete
 * them in their destructors. AddCopy and AddSegment hand an object to a list only when Add
 * succeeds; otherwise a unique_ptr deletes it. The segment list is created on the first
 * AddSegment. Instruction texts are keyed by format in a map, and the bounding box and area are
 * stored as copies.
 */
#include "vuna/locations/services/Route.h"

#include <new>

namespace Osp { namespace Locations { namespace Services {

namespace {

result AddCopy(Osp::Base::Collection::ArrayList& list, const Coordinates& point)
{
    try {
        // The unique_ptr owns the copy until the list accepts it. On a failed Add the copy is
        // deleted when the function returns.
        std::unique_ptr<Coordinates> copy(new Coordinates(point));
        const result r = list.Add(copy.get());
        if (!IsFailed(r)) {
            copy.release();
        }
        return r;
    } catch (const std::bad_alloc&) {
        return E_OUT_OF_MEMORY;
    }
}

}  // namespace

RouteSegment::RouteSegment() = default;

RouteSegment::~RouteSegment()
{
    // Passing true deletes the Coordinates copies the list owns.
    m_geometry.RemoveAll(true);
}

const Osp::Base::String* RouteSegment::GetInstructionItem(const Osp::Base::String& format) const
{
    const auto it = m_instructions.find(format);
    // Points into this segment's own map, or is null when no text is stored for the format.
    return it == m_instructions.end() ? nullptr : &it->second;
}

void RouteSegment::SetInstructionItem(const Osp::Base::String& format, const Osp::Base::String& text)
{
    // Setting the same format again replaces the earlier text.
    m_instructions[format] = text;
}

result RouteSegment::AddGeometryPoint(const Coordinates& point)
{
    return AddCopy(m_geometry, point);
}

void RouteSegment::SetBoundingBox(const RectangleGeographicArea& area)
{
    m_pBoundingBox.reset(new RectangleGeographicArea(area));
}

Route::Route() = default;

Route::~Route()
{
    m_geometry.RemoveAll(true);
    // The segment list exists only after AddSegment has been called at least once.
    if (m_pSegments) {
        m_pSegments->RemoveAll(true);
    }
}

void Route::SetGeographicArea(const RectangleGeographicArea& area)
{
    m_pArea.reset(new RectangleGeographicArea(area));
}

result Route::AddGeometryPoint(const Coordinates& point)
{
    return AddCopy(m_geometry, point);
}

result Route::AddSegment(RouteSegment* pSegment)
{
    // Ownership is taken at once, so the segment is deleted if it is not added, including when Add
    // fails or allocation throws. A null pointer gives E_INVALID_ARG.
    std::unique_ptr<RouteSegment> segment(pSegment);
    if (!segment) {
        return E_INVALID_ARG;
    }
    try {
        if (!m_pSegments) {
            m_pSegments.reset(new Osp::Base::Collection::ArrayList());
        }
        const result r = m_pSegments->Add(segment.get());
        if (!IsFailed(r)) {
            segment.release();
        }
        return r;
    } catch (const std::bad_alloc&) {
        return E_OUT_OF_MEMORY;
    }
}

}}}  // namespace Osp::Locations::Services
