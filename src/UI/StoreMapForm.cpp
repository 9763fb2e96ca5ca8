#include "UI/StoreMapForm.h"

#include "QEXService.h"
#include "vuna/base/Log.h"
#include "vuna/locations/services/IMaps.h"

using namespace Osp::Graphics;
using namespace Osp::Ui;
using namespace Osp::Ui::Controls;

namespace Tavro {

StoreMapForm::StoreMapForm() = default;

StoreMapForm::~StoreMapForm() = default;

bool StoreMapForm::ConstructForm()
{
    if (IsFailed(Construct(L"IDF_STORE_MAP_FORM"))) {
        AppLogException("StoreMapForm construct failed.");
        return false;
    }
    SetName(L"IDF_STORE_MAP_FORM");
    m_pQEXService = QEXService::getInstance();
    if (m_pQEXService == nullptr) {
        AppLogException("Getting instance of QEXService failed.");
        return false;
    }
    return true;
}

result StoreMapForm::OnInitializing()
{
    return InitializeControl() ? E_SUCCESS : E_FAILURE;
}

bool StoreMapForm::InitializeControl()
{
    SetSoftkeyActionId(SOFTKEY_1, LOCATE_PAGE_BACK_BUTTON);
    AddSoftkeyActionListener(SOFTKEY_1, *this);
    AddTouchEventListener(*this);
    AddOrientationEventListener(*this);
    m_clientArea = GetClientAreaBounds();
    if (!TakeCanvas()) {
        AppLogException("Getting Canvas for StoreMapForm failed.");
        return false;
    }
    return true;
}

bool StoreMapForm::TakeCanvas()
{
    m_pCanvas.reset(GetCanvasN(m_clientArea.x, m_clientArea.y, m_clientArea.width, m_clientArea.height));
    return m_pCanvas != nullptr;
}

result StoreMapForm::OnTerminating()
{
    RemoveSoftkeyActionListener(SOFTKEY_1, *this);
    RemoveTouchEventListener(*this);
    RemoveOrientationEventListener(*this);
    m_pCanvas.reset();
    return E_SUCCESS;
}

void StoreMapForm::OnActionPerformed(const Control&, int actionId)
{
    if (actionId == LOCATE_PAGE_BACK_BUTTON) {
        m_pQEXService->SwitchView(QEXService::LANDINGPAGE_MODE);
    }
}

void StoreMapForm::OnOrientationChanged(const Control&, OrientationStatus)
{
    Osp::Locations::Services::IMaps* pMap = m_pQEXService->GetIMapsLocate();
    if (pMap == nullptr) {
        return;
    }
    m_clientArea = GetClientAreaBounds();
    pMap->SetViewSize(m_clientArea.width, m_clientArea.height, true);
    if (!TakeCanvas()) {
        AppLogException("Getting Canvas for StoreMapForm failed.");
    }
    RequestRedraw(true);
}

// Panning and zooming the map by touch are not built yet.
void StoreMapForm::OnTouchPressed(const Control&, const Point& currentPosition, const TouchEventInfo&)
{
    m_lastTouchMovedPosition = currentPosition;
}

void StoreMapForm::OnTouchLongPressed(const Control&, const Point&, const TouchEventInfo&) {}

void StoreMapForm::OnTouchReleased(const Control&, const Point&, const TouchEventInfo&) {}

void StoreMapForm::OnTouchMoved(const Control&, const Point&, const TouchEventInfo&) {}

void StoreMapForm::OnTouchDoublePressed(const Control&, const Point&, const TouchEventInfo&) {}

void StoreMapForm::OnTouchFocusIn(const Control&, const Point&, const TouchEventInfo&) {}

void StoreMapForm::OnTouchFocusOut(const Control&, const Point&, const TouchEventInfo&) {}

}  // namespace Tavro
