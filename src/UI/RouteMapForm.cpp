/*
 * Route map form. Repaint layers the service's route map, then the route's red line from the
 * cached projection, then the pins when a route exists. Popups and the option menu are held in
 * unique pointers, so replacing or resetting them deletes the old control. RouteCalculatingPopup
 * opens the progress popup and HandleCalculatedRoute takes the answer; closing either popup sets a
 * flag that makes later answers leave the screen alone until the next calculation starts.
 */
#include "UI/RouteMapForm.h"

#include <new>

#include "QEXService.h"
#include "UI/RouteLine.h"
#include "vuna/base/Log.h"
#include "vuna/graphics/Canvas.h"
#include "vuna/graphics/Color.h"
#include "vuna/locations/services/IMaps.h"
#include "vuna/locations/services/Route.h"
#include "vuna/ui/controls/Button.h"
#include "vuna/ui/controls/Frame.h"

using namespace Osp::Graphics;
using namespace Osp::Ui;
using namespace Osp::Ui::Controls;

namespace Tavro {

namespace {

const int ROUTE_LINE_WIDTH = 6;

// The popups' size and the place of their "Close" button in the client area.
struct PopupLayout {
    Dimension size;
    Rectangle closeButton;
};

// The service's resolution flag picks the layout; the Close button lies inside the popup's size.
const PopupLayout POPUP_HIGH_RES = {Dimension(270, 200), Rectangle(140, 30, 100, 60)};
const PopupLayout POPUP_LOW_RES = {Dimension(130, 100), Rectangle(70, 15, 50, 30)};

}  // namespace

RouteMapForm::RouteMapForm() : MapForm("RouteMapForm", L"IDF_ROUTE_MAP_FORM") {}

RouteMapForm::~RouteMapForm() = default;

bool RouteMapForm::InitializeMapControl()
{
    ListenToOptionKey(ROUTE_PAGE_OPTION_MENU);
    return true;
}

Osp::Locations::Services::IMaps* RouteMapForm::GetMap() const
{
    // Null without a service, which makes MapForm's gestures and turns do nothing.
    return m_pQEXService != nullptr ? m_pQEXService->GetIMapsRoute() : nullptr;
}

result RouteMapForm::OnTerminating()
{
    // The menu and the popup are deleted before the base form terminates, and the cached line is
    // freed with its points.
    m_pOptionMenu.reset();
    m_pPopup.reset();
    m_pixelRoute.Forget();
    return MapForm::OnTerminating();
}

void RouteMapForm::Repaint(Canvas* pCanvas)
{
    m_pQEXService->DrawMap(QEXService::ROUTE_MODE, pCanvas);
    DrawRouteGeometry(pCanvas);
    if (m_pQEXService->GetCalculatedRoute() != nullptr) {
        m_pQEXService->ShowPinPoint(QEXService::ROUTE_MODE, pCanvas);
    }
}

void RouteMapForm::DrawRouteGeometry(Canvas* pCanvas)
{
    const Osp::Locations::Services::Route* pRoute = m_pQEXService->GetCalculatedRoute();
    Osp::Locations::Services::IMaps* pMap = GetMap();
    if (pRoute == nullptr || pMap == nullptr) {
        return;
    }
    // Projected again whenever the map was panned or zoomed since.
    const Osp::Base::Collection::IList* pLine = m_pixelRoute.Update(*pRoute->GetGeometry(), *pMap);
    if (pCanvas == nullptr) {
        return;
    }
    pCanvas->SetLineWidth(ROUTE_LINE_WIDTH);
    pCanvas->SetForegroundColor(Color::COLOR_RED);
    if (pLine != nullptr) {
        pCanvas->DrawPolyline(*pLine);
    }
}

void RouteMapForm::ShowPopup(const wchar_t* title)
{
    const PopupLayout& layout = m_pQEXService->m_bIsHighResolution ? POPUP_HIGH_RES : POPUP_LOW_RES;
    m_pPopup.reset(new (std::nothrow) Popup());
    std::unique_ptr<Button> pClose(new (std::nothrow) Button());
    // Short-circuit order: each step runs only after the ones before it succeeded, and any failure
    // deletes both the popup and the button.
    if (!m_pPopup || !pClose || IsFailed(m_pPopup->Construct(true, layout.size)) ||
        IsFailed(m_pPopup->SetTitleText(title)) || IsFailed(pClose->Construct(layout.closeButton, L"Close"))) {
        AppLogException("The route popup could not be made.");
        m_pPopup.reset();
        return;
    }
    pClose->SetActionId(ROUTE_PAGE_CLOSE_POPUP_BTN);
    pClose->AddActionEventListener(*this);
    if (IsFailed(m_pPopup->AddControl(*pClose))) {
        AppLogException("The route popup could not be made.");
        m_pPopup.reset();
        return;
    }
    // Released only after AddControl succeeded; on earlier failures pClose still owns the button
    // and deletes it.
    pClose.release();  // the popup's now
    m_pPopup->Show();
}

void RouteMapForm::RouteCalculatingPopup()
{
    // A new calculation undoes an earlier Close, so its answer is handled again.
    m_bRouteCalculationCancelled = false;
    ShowPopup(L"Calculating Route...");
}

void RouteMapForm::HandleCalculatedRoute(bool isSuccess)
{
    // A new route, or none: the line kept is of the one before.
    m_pixelRoute.Forget();
    // After a Close the popup is already gone, and the answer shows nothing.
    if (m_bRouteCalculationCancelled) {
        return;
    }
    // Removes the progress popup before a failure popup may replace it.
    m_pPopup.reset();
    // A user who left the route map (Back) is not stopped on another screen
    // by the route map's failure popup.
    const Frame* pFrame = GetFrame();
    if (!isSuccess && pFrame != nullptr && pFrame->GetCurrentForm() == this) {
        ShowPopup(L"Route Calculation Failed...");
    }
}

void RouteMapForm::ShowOptionMenu()
{
    // reset deletes any menu made before.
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
    m_pPopup.reset();
}

void RouteMapForm::OnActionPerformed(const Control&, int actionId)
{
    switch (actionId) {
    case ROUTE_PAGE_BACK_BUTTON:
        // The menu and the popup go before leaving, so neither stays over the landing page.
        HideOptionMenu();
        m_pQEXService->SwitchView(QEXService::LANDINGPAGE_MODE);
        break;
    case ROUTE_PAGE_SHOW_MANEUVERS_OPTION:
        m_pQEXService->SwitchView(QEXService::MANEUVER_MODE);
        break;
    case ROUTE_PAGE_OPTION_MENU:
        ShowOptionMenu();
        break;
    case ROUTE_PAGE_CLOSE_POPUP_BTN:
        // The popup's own button calls here; the platform lets a listener
        // delete the control whose event it handles.
        m_bRouteCalculationCancelled = true;
        m_pPopup.reset();
        break;
    default:
        break;
    }
}

}  // namespace Tavro
