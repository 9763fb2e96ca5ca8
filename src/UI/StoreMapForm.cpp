/*
 * Drives the store map through the service's locate mode: the service supplies the map, paints it
 * with both pins and fits the zoom.
 */
#include "UI/StoreMapForm.h"

#include "QEXService.h"

namespace Tavro {

StoreMapForm::StoreMapForm() : MapForm("StoreMapForm", L"IDF_STORE_MAP_FORM") {}

StoreMapForm::~StoreMapForm() = default;

Osp::Locations::Services::IMaps* StoreMapForm::GetMap() const
{
    // Without a service there is no map to hand out.
    return m_pQEXService != nullptr ? m_pQEXService->GetIMapsLocate() : nullptr;
}

void StoreMapForm::Repaint(Osp::Graphics::Canvas* pCanvas)
{
    m_pQEXService->DrawMap(QEXService::LOCATE_MODE, pCanvas);
    m_pQEXService->ShowPinPoint(QEXService::LOCATE_MODE, pCanvas);
}

void StoreMapForm::Refresh()
{
    m_ZoomValue = m_pQEXService->ShowStoreFrontLocation(QEXService::LOCATE_MODE, GetCanvas());
}

void StoreMapForm::OnActionPerformed(const Osp::Ui::Control&, int actionId)
{
    if (actionId == LOCATE_PAGE_BACK_BUTTON) {
        // Back leads to the landing page; any other action is ignored.
        m_pQEXService->SwitchView(QEXService::LANDINGPAGE_MODE);
    }
}

}  // namespace Tavro
