/*
 * Shared base of the map forms. Initialisation hooks the form to its own touches and turns, runs
 * the subclass's map step, then takes a canvas over the client area, which OnDraw hands to the
 * subclass's Repaint. Each gesture reaches the map through GetMap and ends in RequestRedraw, so
 * the next OnDraw paints the change. A turn reads the client area again, resizes the map view to
 * it and takes a new canvas over it.
 */
#include "UI/MapForm.h"

#include "QEXService.h"
#include "vuna/base/Log.h"
#include "vuna/locations/services/IMaps.h"

using namespace Osp::Graphics;
using namespace Osp::Ui;
using namespace Osp::Ui::Controls;

namespace Tavro {

MapForm::MapForm(const char* className, const wchar_t* resourceId) : LibraryForm(className, resourceId, BACK_BUTTON) {}

MapForm::~MapForm() = default;

bool MapForm::InitializeControl()
{
    ListenToTouches(*this);
    ListenToOrientation(*this);
    if (!InitializeMapControl()) {
        return false;
    }
    // The client area is read only after the subclass's step; a failing step returns before any
    // canvas is taken.
    m_clientArea = GetClientAreaBounds();
    return TakeCanvas();
}

bool MapForm::TakeCanvas()
{
    // GetCanvasN runs before reset, so the old canvas is deleted only once the new one is held.
    // When GetCanvasN fails, the pointer becomes null and OnDraw then passes null to Repaint.
    m_pCanvas.reset(GetCanvasN(m_clientArea.x, m_clientArea.y, m_clientArea.width, m_clientArea.height));
    if (m_pCanvas == nullptr) {
        AppLogException("Getting Canvas for %s failed.", GetClassName());
        return false;
    }
    return true;
}

result MapForm::OnTerminating()
{
    m_pCanvas.reset();
    return LibraryForm::OnTerminating();
}

void MapForm::OnOrientationChanged(const Control&, OrientationStatus)
{
    Osp::Locations::Services::IMaps* pMap = GetMap();
    if (pMap == nullptr) {
        return;
    }
    m_clientArea = GetClientAreaBounds();
    pMap->SetViewSize(m_clientArea.width, m_clientArea.height, true);
    TakeCanvas();
    RequestRedraw(true);
}

result MapForm::OnDraw()
{
    Repaint(m_pCanvas.get());
    return E_SUCCESS;
}

void MapForm::OnTouchPressed(const Control&, const Point& currentPosition, const TouchEventInfo&)
{
    // The drag's first move is measured from this press point.
    m_lastTouchMovedPosition = currentPosition;
}

void MapForm::OnTouchMoved(const Control&, const Point& currentPosition, const TouchEventInfo&)
{
    Osp::Locations::Services::IMaps* pMap = GetMap();
    if (pMap == nullptr) {
        return;
    }
    // The distance since the previous event, so that the map follows the finger.
    const Point moved(currentPosition.x - m_lastTouchMovedPosition.x, currentPosition.y - m_lastTouchMovedPosition.y);
    // Example: a press at 100, 200 and a move to 110, 190 pan by 10, -10; the next move is then
    // measured from 110, 190.
    pMap->Pan(moved, false);
    m_lastTouchMovedPosition = currentPosition;
    RequestRedraw(true);
}

void MapForm::StepZoom(int step)
{
    Osp::Locations::Services::IMaps* pMap = GetMap();
    const int zoom = m_ZoomValue + step;
    // m_ZoomValue changes only when the map exists and the new level lies within the service's
    // bounds, so a gesture at a bound does nothing.
    if (pMap == nullptr || zoom > QEXService::MAX_ZOOM_LEVEL || zoom < QEXService::MIN_ZOOM_LEVEL) {
        return;
    }
    m_ZoomValue = zoom;
    pMap->SetZoomLevel(static_cast<float>(m_ZoomValue));
    RequestRedraw(true);
}

void MapForm::OnTouchDoublePressed(const Control&, const Point&, const TouchEventInfo&)
{
    StepZoom(+1);
}

void MapForm::OnTouchFocusOut(const Control&, const Point&, const TouchEventInfo&)
{
    StepZoom(+1);
}

void MapForm::OnTouchLongPressed(const Control&, const Point&, const TouchEventInfo&)
{
    StepZoom(-1);
}

void MapForm::OnTouchFocusIn(const Control&, const Point&, const TouchEventInfo&)
{
    StepZoom(-1);
}

void MapForm::OnTouchReleased(const Control&, const Point&, const TouchEventInfo&) {}

}  // namespace Tavro
