#include "UI/RouteMapForm.h"

#include <new>

#include "QEXService.h"
#include "vuna/base/Log.h"
#include "vuna/locations/services/IMaps.h"

using namespace Osp::Graphics;
using namespace Osp::Ui;
using namespace Osp::Ui::Controls;

namespace Tavro {

RouteMapForm::RouteMapForm() = default;

RouteMapForm::~RouteMapForm()
{
    ReleasePixelRoute();
}

bool RouteMapForm::ConstructForm()
{
    if (IsFailed(Construct(L"IDF_ROUTE_MAP_FORM"))) {
        AppLogException("RouteMapForm construct failed.");
        return false;
    }
    SetName(L"IDF_ROUTE_MAP_FORM");
    m_pQEXService = QEXService::getInstance();
    if (m_pQEXService == nullptr) {
        AppLogException("Getting instance of QEXService failed.");
        return false;
    }
    return true;
}

result RouteMapForm::OnInitializing()
{
    return InitializeControl() ? E_SUCCESS : E_FAILURE;
}

bool RouteMapForm::InitializeControl()
{
    SetSoftkeyActionId(SOFTKEY_1, ROUTE_PAGE_BACK_BUTTON);
    AddSoftkeyActionListener(SOFTKEY_1, *this);
    AddTouchEventListener(*this);
    AddOrientationEventListener(*this);
    AddOptionkeyActionListener(*this);
    SetOptionkeyActionId(ROUTE_PAGE_OPTION_MENU);
    m_clientArea = GetClientAreaBounds();
    if (!TakeCanvas()) {
        AppLogException("Getting Canvas for RouteMapForm failed.");
        return false;
    }
    return true;
}

bool RouteMapForm::TakeCanvas()
{
    m_pCanvas.reset(GetCanvasN(m_clientArea.x, m_clientArea.y, m_clientArea.width, m_clientArea.height));
    return m_pCanvas != nullptr;
}

void RouteMapForm::ReleasePixelRoute()
{
    if (m_pPixGeom) {
        m_pPixGeom->RemoveAll(true);
        m_pPixGeom.reset();
    }
}

result RouteMapForm::OnTerminating()
{
    RemoveSoftkeyActionListener(SOFTKEY_1, *this);
    RemoveTouchEventListener(*this);
    RemoveOrientationEventListener(*this);
    RemoveOptionkeyActionListener(*this);
    m_pOptionMenu.reset();
    ReleasePixelRoute();
    m_pCanvas.reset();
    return E_SUCCESS;
}

void RouteMapForm::ShowOptionMenu()
{
    m_pOptionMenu.reset(new (std::nothrow) OptionMenu());
    if (!m_pOptionMenu || IsFailed(m_pOptionMenu->Construct())) {
        AppLogException("The route's option menu could not be made.");
        m_pOptionMenu.reset();
        return;
    }
    m_pOptionMenu->AddActionEventListener(*this);
    m_pOptionMenu->AddItem(L"Show Maneuvers", ROUTE_PAGE_SHOW_MANEUVERS_OPTION);
    m_pOptionMenu->Show();
}

void RouteMapForm::HideOptionMenu()
{
    m_pOptionMenu.reset();
}

void RouteMapForm::OnActionPerformed(const Control&, int actionId)
{
    switch (actionId) {
    case ROUTE_PAGE_BACK_BUTTON:
        HideOptionMenu();
        m_pQEXService->SwitchView(QEXService::LANDINGPAGE_MODE);
        break;
    case ROUTE_PAGE_SHOW_MANEUVERS_OPTION:
        m_pQEXService->SwitchView(QEXService::MANEUVER_MODE);
        break;
    case ROUTE_PAGE_OPTION_MENU:
        ShowOptionMenu();
        break;
    default:
        break;
    }
}

void RouteMapForm::OnOrientationChanged(const Control&, OrientationStatus)
{
    Osp::Locations::Services::IMaps* pMap = m_pQEXService->GetIMapsRoute();
    if (pMap == nullptr) {
        return;
    }
    m_clientArea = GetClientAreaBounds();
    pMap->SetViewSize(m_clientArea.width, m_clientArea.height, true);
    if (!TakeCanvas()) {
        AppLogException("Getting Canvas for RouteMapForm failed.");
    }
    RequestRedraw(true);
}

// Panning and zooming the map by touch are not built yet.
void RouteMapForm::OnTouchPressed(const Control&, const Point& currentPosition, const TouchEventInfo&)
{
    m_lastTouchMovedPosition = currentPosition;
}

void RouteMapForm::OnTouchLongPressed(const Control&, const Point&, const TouchEventInfo&) {}

void RouteMapForm::OnTouchReleased(const Control&, const Point&, const TouchEventInfo&) {}

void RouteMapForm::OnTouchMoved(const Control&, const Point&, const TouchEventInfo&) {}

void RouteMapForm::OnTouchDoublePressed(const Control&, const Point&, const TouchEventInfo&) {}

void RouteMapForm::OnTouchFocusIn(const Control&, const Point&, const TouchEventInfo&) {}

void RouteMapForm::OnTouchFocusOut(const Control&, const Point&, const TouchEventInfo&) {}

}  // namespace Tavro
