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

// Starts an application control with the given argument texts; the result
// says whether the device has that application and it started.
result StartAppControl(const wchar_t* appControlId, const std::vector<String>& arguments)
{
    Collection::ArrayList list;
    list.Construct(10);
    for (const String& argument : arguments) {
        list.Add(new (std::nothrow) String(argument));
    }
    std::unique_ptr<Osp::App::AppControl> pControl(Osp::App::AppManager::FindAppControlN(appControlId, L""));
    const result r = pControl != nullptr ? pControl->Start(&list, nullptr) : E_OBJ_NOT_FOUND;
    list.RemoveAll(true);
    return r;
}

bool IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Whether the word of letters that starts at index announces an extension:
// "x", "ext", "extn" or "extension" in any case. A letter inside a word (as
// in "TAXI") starts nothing.
bool StartsExtension(const std::string& phone, std::size_t index)
{
    if (index > 0 && IsLetter(phone[index - 1])) {
        return false;
    }
    std::size_t end = index;
    std::string word;
    while (end < phone.size() && IsLetter(phone[end])) {
        word += static_cast<char>(phone[end] | 0x20);  // lower case
        ++end;
    }
    return word == "x" || word == "ext" || word == "extn" || word == "extension";
}

// The number to dial for a phone text as people write it: its digits, a "+"
// before them kept (an international number), up to an extension, which the
// phone cannot dial as part of the number. Empty when no digit is left.
std::string DialledNumber(const std::string& phone)
{
    std::string number;
    bool hasDigit = false;
    for (std::size_t i = 0; i < phone.size(); ++i) {
        const char c = phone[i];
        if (c >= '0' && c <= '9') {
            number += c;
            hasDigit = true;
        } else if (c == '+' && number.empty()) {
            number += c;
        } else if (c == ';' || c == ',' || StartsExtension(phone, i)) {
            break;
        }
    }
    return hasDigit ? number : std::string();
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
        ShowLibraryForm(m_pPromoPageForm);
        break;
    case WEBVIEWER_MODE:
        OpenAdAddressInBrowser();
        break;
    case COUPON_MODE:
        ShowLibraryForm(m_pVoucherForm);
        break;
    case ROUTE_MODE:
        if (CanShowMap(ROUTE_MODE)) {
            ShowRouteMap();
        }
        break;
    case LOCATE_MODE:
        if (CanShowMap(LOCATE_MODE)) {
            ShowLibraryForm(m_pStoreMapForm);
        }
        break;
    case MANEUVER_MODE:
        ShowLibraryForm(m_pTurnListForm);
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

void QEXService::ShowLibraryForm(LibraryForm* pForm)
{
    if (pForm == nullptr) {
        return;
    }
    MakeFormCurrent(*pForm);
    pForm->Refresh();
    RedrawFrame();
}

void QEXService::ShowRouteMap()
{
    bool routeAsked = false;
    if (m_pRoute) {
        if (const Osp::Locations::RectangleGeographicArea* pArea = m_pRoute->GetGeographicArea()) {
            UpdateMap(ROUTE_MODE, *pArea);
        }
    } else {
        GetWayPointData();
        if (m_pWaypoints && m_pWaypoints->GetCount() > 1) {
            String countryCode;
            Utility::StringUtil::Utf8ToString(m_countryCode, countryCode);
            routeAsked = !IsFailed(CalculateRoute(m_pWaypoints.get(), countryCode));
        }
    }
    MakeFormCurrent(*m_pRouteMapForm);
    m_pRouteMapForm->Refresh();
    if (!m_pRoute) {
        m_pRouteMapForm->RouteCalculatingPopup();
        if (!routeAsked) {
            // No answer will come to end the wait.
            m_pRouteMapForm->HandleCalculatedRoute(false);
        }
    }
    RedrawFrame();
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

bool QEXService::OpenAdAddressInBrowser()
{
    std::string url = "url:";
    bool hasAddress = false;
    if (m_pEUCheckinRes != nullptr) {
        QEXEndUserCheckinResponse& ad = *m_pEUCheckinRes;
        if (ad.m_responseType == halvex && !ad.m_AdWapURL.empty()) {
            url += ad.m_AdWapURL;
            ad.m_bIsUsingWAPUrl = true;
            hasAddress = true;
        } else if (!ad.m_AdWebURL.empty()) {
            url += ad.m_AdWebURL;
            ad.m_bIsUsingWAPUrl = false;
            hasAddress = true;
        }
    }
    // Without an address the browser still opens, on its start page.
    return !IsFailed(LaunchBrowser(url)) && hasAddress;
}

result QEXService::LaunchBrowser(std::string& url)
{
    String address;
    Utility::StringUtil::Utf8ToString(url, address);
    return StartAppControl(APPCONTROL_BROWSER, {address});
}

bool QEXService::MakeVoiceCall()
{
    if (m_pEUCheckinRes == nullptr) {
        return false;
    }
    const std::string& phone = !m_pEUCheckinRes->m_addressPhone.empty() ? m_pEUCheckinRes->m_addressPhone
                                                                        : m_pEUCheckinRes->m_actionTypePhoneCall;
    const std::string number = DialledNumber(phone);
    if (number.empty()) {
        AppLog("The store's phone text holds no number to call.");
        return false;
    }
    String argument(L"tel:");
    argument.Append(String(std::u16string(number.begin(), number.end())));
    return !IsFailed(StartAppControl(APPCONTROL_CALL, {argument, String(L"type:voice")}));
}

}  // namespace Tavro
