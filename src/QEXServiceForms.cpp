// The library's own screens on the host's frame: making the set of six,
// putting it on the frame, and taking it off again.

#include <memory>
#include <new>

#include "QEXResponse.h"
#include "QEXService.h"
#include "UI/BrowserForm.h"
#include "UI/PromoPageForm.h"
#include "UI/RouteMapForm.h"
#include "UI/StoreMapForm.h"
#include "UI/TurnListForm.h"
#include "UI/VoucherForm.h"
#include "vuna/app/Application.h"
#include "vuna/base/Log.h"
#include "vuna/ui/controls/Frame.h"

using namespace Osp::Ui::Controls;

namespace Tavro {

namespace {

// What is logged when one screen cannot be made, put on the frame or taken
// off it. A screen that cannot be built says so itself (ConstructForm).
struct FormMessages {
    const char* creation;
    const char* adding;
    const char* removal;
};

const FormMessages PROMO_PAGE_FORM = {"Creating new PromoPageForm failed.", "PromoPageForm as control failed.",
                                      "Removing PromoPageForm as control failed."};
const FormMessages BROWSER_FORM = {"Creating new BrowserForm failed.", "BrowserForm as control failed.",
                                   "Removing BrowserForm as control failed."};
const FormMessages VOUCHER_FORM = {"Creating new VoucherForm failed.", "VoucherForm as control failed.",
                                   "Removing VoucherForm as control failed."};
const FormMessages ROUTE_MAP_FORM = {"Creating new RouteMapForm failed.", "RouteMapForm as control failed.",
                                     "Removing RouteMapForm as control failed."};
const FormMessages STORE_MAP_FORM = {"Creating new StoreMapForm failed.", "StoreMapForm as control failed.",
                                     "Removing StoreMapForm as control failed."};
const FormMessages TURN_LIST_FORM = {"Creating new TurnListForm failed.", "TurnListForm as control failed.",
                                     "Removing TurnListForm as control failed."};

bool IsOnFrame(const Frame& frame, const Form* pForm)
{
    for (int i = 0; i < frame.GetControlCount(); ++i) {
        if (frame.GetControl(i) == pForm) {
            return true;
        }
    }
    return false;
}

// Makes one screen, builds it and puts it on the frame. field observes the
// screen from the moment the frame holds it, also when the frame holds it
// after its initialisation failed (it is then removed like the others). A
// screen that never reached the frame is deleted here.
template <typename FormType>
bool AddLibraryForm(Frame& frame, FormType*& field, const FormMessages& messages)
{
    std::unique_ptr<FormType> pForm(new (std::nothrow) FormType());
    if (!pForm) {
        AppLogException("%s", messages.creation);
        return false;
    }
    // The form logs its own construction failure.
    if (!pForm->ConstructForm()) {
        return false;
    }
    const result r = frame.AddControl(*pForm);
    if (IsOnFrame(frame, pForm.get())) {
        field = pForm.release();
    }
    if (IsFailed(r)) {
        AppLogException("%s", messages.adding);
        return false;
    }
    return true;
}

// Takes one screen off the frame; field no longer observes it afterwards,
// whatever the frame answered (a screen the frame does not hold is not the
// service's to reach any more).
template <typename FormType>
bool RemoveLibraryForm(Frame& frame, FormType*& field, const FormMessages& messages)
{
    if (field == nullptr) {
        return true;
    }
    FormType& form = *field;
    field = nullptr;
    if (IsFailed(frame.RemoveControl(form))) {
        AppLogException("%s", messages.removal);
        return false;
    }
    return true;
}

}  // namespace

bool QEXService::InitializeUIForms()
{
    if (m_pAppFrame == nullptr) {
        AppLogException("The service is not set up; call Constructor first.");
        return false;
    }
    // A set still on the frame (the host brought its form back without the
    // landing page's Back) would otherwise stay there for good.
    RemoveUIForm();
    // The landing page about to be made has drawn nothing of the current ad.
    if (m_pEUCheckinRes != nullptr) {
        m_pEUCheckinRes->m_bIsLandingPageDrawn = false;
    }

    Frame& frame = *m_pAppFrame;
    const bool added = AddLibraryForm(frame, m_pPromoPageForm, PROMO_PAGE_FORM) &&
                       AddLibraryForm(frame, m_pBrowserForm, BROWSER_FORM) &&
                       AddLibraryForm(frame, m_pVoucherForm, VOUCHER_FORM) &&
                       AddLibraryForm(frame, m_pRouteMapForm, ROUTE_MAP_FORM) &&
                       AddLibraryForm(frame, m_pStoreMapForm, STORE_MAP_FORM) &&
                       AddLibraryForm(frame, m_pTurnListForm, TURN_LIST_FORM);
    if (!added) {
        RemoveUIForm();
        return false;
    }
    return true;
}

bool QEXService::RemoveUIForm()
{
    if (m_pAppFrame == nullptr) {
        return true;  // nothing can have been put on a frame
    }
    Frame& frame = *m_pAppFrame;
    return RemoveLibraryForm(frame, m_pPromoPageForm, PROMO_PAGE_FORM) &&
           RemoveLibraryForm(frame, m_pBrowserForm, BROWSER_FORM) &&
           RemoveLibraryForm(frame, m_pVoucherForm, VOUCHER_FORM) &&
           RemoveLibraryForm(frame, m_pRouteMapForm, ROUTE_MAP_FORM) &&
           RemoveLibraryForm(frame, m_pStoreMapForm, STORE_MAP_FORM) &&
           RemoveLibraryForm(frame, m_pTurnListForm, TURN_LIST_FORM);
}

void QEXService::RemoveUIFormsAtRelease()
{
    // The screens hold the service; they must not outlive it on screen. When
    // the app has ended, its frame has deleted them already.
    Osp::App::Application* pApp = Osp::App::Application::GetInstance();
    Frame* pFrame = pApp != nullptr ? pApp->GetAppFrame() : nullptr;
    if (pFrame != nullptr && pFrame == m_pAppFrame) {
        const Form* pCurrent = pFrame->GetCurrentForm();
        const bool libraryFormShows =
            pCurrent != nullptr &&
            (pCurrent == m_pPromoPageForm || pCurrent == m_pBrowserForm || pCurrent == m_pVoucherForm ||
             pCurrent == m_pRouteMapForm || pCurrent == m_pStoreMapForm || pCurrent == m_pTurnListForm);
        if (libraryFormShows && m_pAppForm != nullptr && IsOnFrame(*pFrame, m_pAppForm)) {
            pFrame->SetCurrentForm(*m_pAppForm);
            pFrame->RequestRedraw(true);
        }
        RemoveUIForm();
    }
    m_pPromoPageForm = nullptr;
    m_pBrowserForm = nullptr;
    m_pVoucherForm = nullptr;
    m_pRouteMapForm = nullptr;
    m_pStoreMapForm = nullptr;
    m_pTurnListForm = nullptr;
}

}  // namespace Tavro
