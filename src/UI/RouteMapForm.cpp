#include "UI/RouteMapForm.h"

#include <new>

#include "QEXService.h"
#include "vuna/base/Log.h"

using namespace Osp::Ui;
using namespace Osp::Ui::Controls;

namespace Tavro {

RouteMapForm::RouteMapForm() : MapForm("RouteMapForm", L"IDF_ROUTE_MAP_FORM") {}

RouteMapForm::~RouteMapForm()
{
    ReleasePixelRoute();
}

bool RouteMapForm::InitializeControl()
{
    AddOptionkeyActionListener(*this);
    SetOptionkeyActionId(ROUTE_PAGE_OPTION_MENU);
    return true;
}

Osp::Locations::Services::IMaps* RouteMapForm::GetMap() const
{
    return m_pQEXService != nullptr ? m_pQEXService->GetIMapsRoute() : nullptr;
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
    RemoveOptionkeyActionListener(*this);
    m_pOptionMenu.reset();
    ReleasePixelRoute();
    return MapForm::OnTerminating();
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

}  // namespace Tavro
