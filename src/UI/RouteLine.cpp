#include "UI/RouteLine.h"

#include <new>

#include "vuna/graphics/Geometry.h"
#include "vuna/locations/Coordinates.h"
#include "vuna/locations/services/IMaps.h"

using Osp::Graphics::Point;

namespace Tavro {

namespace {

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
    Point previous(0, 0);
    for (int i = 0; i < geometry.GetCount(); ++i) {
        const auto* pCoordinates = dynamic_cast<const Osp::Locations::Coordinates*>(geometry.GetAt(i));
        Point point(0, 0);
        if (pCoordinates != nullptr) {
            map.ConvertToScreen(*pCoordinates, point);
        }
        if (point == previous) {
            continue;
        }
        Point* pPoint = new (std::nothrow) Point(point);
        if (pPoint == nullptr || IsFailed(pLine->Add(pPoint))) {
            delete pPoint;
            return nullptr;
        }
        previous = point;
    }
    if (pLine->GetCount() <= 1) {
        return nullptr;
    }
    return std::unique_ptr<Osp::Base::Collection::ArrayList>(pLine.release());
}

}  // namespace Tavro
