// Screen changes and hand-offs to the device's browser and phone.

#include <memory>
#include <new>

#include "QEXResponse.h"
#include "QEXService.h"
#include "UI/PromoPageForm.h"
#include "UI/RouteMapForm.h"
#include "UI/StoreMapForm.h"
#include "UI/TurnListForm.h"
#include "UI/VoucherForm.h"
#include "vuna/app/AppControl.h"
#include "vuna/base/ArrayList.h"
#include "vuna/base/Log.h"
#include "vuna/base/StringUtil.h"
#include "vuna/locations/services/Route.h"
#include "vuna/ui/controls/Form.h"
#include "vuna/ui/controls/Frame.h"

using namespace Osp::Base;

namespace Tavro {

namespace {

// Starts an application control with the given argument texts.
void StartAppControl(const wchar_t* appControlId, const std::vector<String>& arguments)
{
    Collection::ArrayList list;
    list.Construct(10);
    for (const String& argument : arguments) {
        list.Add(new (std::nothrow) String(argument));
    }
    std::unique_ptr<Osp::App::AppControl> pControl(Osp::App::AppManager::FindAppControlN(appControlId, L""));
    if (pControl != nullptr) {
        pControl->Start(&list, nullptr);
    }
    list.RemoveAll(true);
}

}  // namespace

bool QEXService::InitializeBrowserForm()
{
    SwitchView(WEBVIEWER_MODE);
    return true;
}

void QEXService::SwitchView(int mode)
{
    switch (mode) {
    case LANDINGPAGE_MODE:
        if (m_pPromoPageForm != nullptr) {
            MakeFormCurrent(*m_pPromoPageForm);
            m_pPromoPageForm->RefreshButtons();
            RedrawFrame();
        }
        break;
    case WEBVIEWER_MODE: {
        std::string url = "url:";
        if (m_pEUCheckinRes != nullptr) {
            QEXEndUserCheckinResponse& ad = *m_pEUCheckinRes;
            if (ad.m_responseType == halvex && !ad.m_AdWapURL.empty()) {
                url += ad.m_AdWapURL;
                ad.m_bIsUsingWAPUrl = true;
            } else if (!ad.m_AdWebURL.empty()) {
                url += ad.m_AdWebURL;
                ad.m_bIsUsingWAPUrl = false;
            }
        }
        LaunchBrowser(url);
        break;
    }
    case COUPON_MODE:
        if (m_pVoucherForm != nullptr) {
            MakeFormCurrent(*m_pVoucherForm);
            m_pVoucherForm->RefreshButton();
            RedrawFrame();
        }
        break;
    case ROUTE_MODE:
        if (m_pRouteMapForm != nullptr && m_pIMapsRoute) {
            if (m_pRoute) {
                if (const Osp::Locations::RectangleGeographicArea* pArea = m_pRoute->GetGeographicArea()) {
                    UpdateMap(ROUTE_MODE, *pArea);
                }
            } else {
                GetWayPointData();
                if (m_pWaypoints && m_pWaypoints->GetCount() > 1) {
                    String countryCode;
                    Utility::StringUtil::Utf8ToString(m_countryCode, countryCode);
                    CalculateRoute(m_pWaypoints.get(), countryCode);
                }
            }
            MakeFormCurrent(*m_pRouteMapForm);
            m_pRouteMapForm->RefreshButton();
            if (!m_pRoute) {
                m_pRouteMapForm->RouteCalculatingPopup();
            }
            RedrawFrame();
        }
        break;
    case LOCATE_MODE:
        if (m_pStoreMapForm != nullptr && m_pIMapsLocate) {
            MakeFormCurrent(*m_pStoreMapForm);
            m_pStoreMapForm->RefreshButton();
            RedrawFrame();
        }
        break;
    case MANEUVER_MODE:
        if (m_pTurnListForm != nullptr) {
            MakeFormCurrent(*m_pTurnListForm);
            m_pTurnListForm->DrawInstructionInfo();
            RedrawFrame();
        }
        break;
    case APPLICATION_MODE:
        if (m_pAppForm != nullptr) {
            MakeFormCurrent(*m_pAppForm);
            RedrawFrame();
        }
        break;
    default:
        AppLog("Undefined mode");
        break;
    }
}

void QEXService::MakeFormCurrent(Osp::Ui::Controls::Form& form)
{
    if (m_pAppFrame != nullptr) {
        m_pAppFrame->SetCurrentForm(form);
    }
}

void QEXService::RedrawFrame()
{
    if (m_pAppFrame != nullptr) {
        m_pAppFrame->RequestRedraw(true);
    }
}

result QEXService::LaunchBrowser(std::string& url)
{
    String address;
    Utility::StringUtil::Utf8ToString(url, address);
    StartAppControl(APPCONTROL_BROWSER, {address});
    return E_SUCCESS;
}

void QEXService::MakeVoiceCall()
{
    if (m_pEUCheckinRes == nullptr) {
        return;
    }
    const std::string& phone = !m_pEUCheckinRes->m_addressPhone.empty() ? m_pEUCheckinRes->m_addressPhone
                                                                        : m_pEUCheckinRes->m_actionTypePhoneCall;
    String number(L"tel:");
    for (char c : phone) {
        if (c >= '0' && c <= '9') {
            number.Append(static_cast<char16_t>(c));
        }
    }
    StartAppControl(APPCONTROL_CALL, {number, String(L"type:voice")});
}

}  // namespace Tavro
