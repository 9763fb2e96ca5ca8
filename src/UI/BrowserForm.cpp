/*
 * Builds the browser screen's two buttons and a web view whose bounds depend on the screen profile
 * and the orientation, then moves the view whenever the orientation changes. InitializeControl
 * works out the starting orientation from the forward button's width in the resource.
 * OnOrientationChanged reads the same four rectangles through WebBounds, so the first layout and
 * later ones agree.
 */
#include "UI/BrowserForm.h"

#include <memory>
#include <new>

#include "QEXService.h"
#include "vuna/base/Log.h"
#include "vuna/ui/controls/Button.h"
#include "vuna/web/controls/Web.h"

using namespace Osp::Graphics;
using namespace Osp::Ui;
using namespace Osp::Ui::Controls;

namespace Tavro {

namespace {

// Where the web view goes, by screen profile and orientation.
const Rectangle WEB_BOUNDS_HIGH_PORTRAIT(0, 90, 480, 580);
const Rectangle WEB_BOUNDS_HIGH_LANDSCAPE(150, 90, 500, 340);
const Rectangle WEB_BOUNDS_LOW_PORTRAIT(10, 60, 220, 250);
const Rectangle WEB_BOUNDS_LOW_LANDSCAPE(10, 60, 380, 180);
// A forward button wider than this belongs to a landscape layout.
const int PORTRAIT_BUTTON_MAX_WIDTH_HIGH = 299;
const int PORTRAIT_BUTTON_MAX_WIDTH_LOW = 119;

// Maps the two flags to one of four fixed rectangles; for example, high resolution in landscape
// gives x 150, y 90, 500 wide and 340 high.
Rectangle WebBounds(bool isHighResolution, bool isLandscape)
{
    if (isHighResolution) {
        return isLandscape ? WEB_BOUNDS_HIGH_LANDSCAPE : WEB_BOUNDS_HIGH_PORTRAIT;
    }
    return isLandscape ? WEB_BOUNDS_LOW_LANDSCAPE : WEB_BOUNDS_LOW_PORTRAIT;
}

}  // namespace

BrowserForm::BrowserForm() : LibraryForm("BrowserForm", L"IDF_BROWSER_FORM", WEB_PAGE_SOFTKEY_BACK_BUTTON) {}

BrowserForm::~BrowserForm() = default;

bool BrowserForm::InitializeControl()
{
    m_pButtonBack = FindButton(L"IDF_BUTTON_BACK");
    if (m_pButtonBack == nullptr) {
        return false;
    }
    m_pButtonBack->SetEnabled(true);
    ListenToButton(*m_pButtonBack, WEB_PAGE_BACK_BUTTON);

    m_pButtonForward = FindButton(L"IDF_BUTTON_FORWARD");
    if (m_pButtonForward == nullptr) {
        return false;
    }
    m_pButtonForward->SetEnabled(true);
    ListenToButton(*m_pButtonForward, WEB_PAGE_FORWARD_BUTTON);

    const bool isHighResolution = m_pQEXService->m_bIsHighResolution;
    const int portraitMaxWidth = isHighResolution ? PORTRAIT_BUTTON_MAX_WIDTH_HIGH : PORTRAIT_BUTTON_MAX_WIDTH_LOW;
    // On a high-resolution screen a 300-pixel forward button exceeds 299, so the landscape
    // rectangle is used; at 299 pixels or less, portrait is used.
    const bool isLandscape = m_pButtonForward->GetSize().width > portraitMaxWidth;
    // unique_ptr owns the view until AddControl succeeds, so each early return deletes it; nothrow
    // turns an allocation failure into the null check below.
    std::unique_ptr<Osp::Web::Controls::Web> pWeb(new (std::nothrow) Osp::Web::Controls::Web());
    if (!pWeb || IsFailed(pWeb->Construct(WebBounds(isHighResolution, isLandscape)))) {
        AppLogException("The web view of BrowserForm could not be made.");
        return false;
    }
    if (IsFailed(AddControl(*pWeb))) {
        AppLogException("The web view could not be put on BrowserForm.");
        return false;
    }
    // Released only once the form has accepted the view, which the form holds from then on.
    m_pWeb = pWeb.release();
    m_pWeb->SetFocus();

    // Registered through the base, so OnTerminating removes it again.
    ListenToOrientation(*this);
    return true;
}

void BrowserForm::OnOrientationChanged(const Control&, OrientationStatus orientationStatus)
{
    // Ignores events that arrive before InitializeControl made the view or after it failed to.
    if (m_pWeb == nullptr) {
        return;
    }
    const bool isHighResolution = m_pQEXService->m_bIsHighResolution;
    switch (orientationStatus) {
    case ORIENTATION_STATUS_PORTRAIT:
    case ORIENTATION_STATUS_PORTRAIT_REVERSE:
        m_pWeb->SetBounds(WebBounds(isHighResolution, false));
        break;
    case ORIENTATION_STATUS_LANDSCAPE:
    case ORIENTATION_STATUS_LANDSCAPE_REVERSE:
        m_pWeb->SetBounds(WebBounds(isHighResolution, true));
        break;
    // Any other status leaves the bounds as they are.
    default:
        break;
    }
}

void BrowserForm::OnActionPerformed(const Control&, int) {}

}  // namespace Tavro
