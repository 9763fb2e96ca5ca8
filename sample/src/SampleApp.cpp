/*
 * Builds the app's frame and two forms from resources, shows the main form, and then sets up the
 * ad service, which needs the frame and the main form's client area. The service gets the walk as
 * its position listener and the banner's top-left corner for each orientation. m_bAdsReady records
 * whether setup succeeded, and every later call into the service checks it (screen switches,
 * check-in, persistence), so a failed setup leaves a working app without ads. Softkey actions
 * switch forms or end the app. OnAppTerminating and ReleaseAds release the service and clear the
 * flag.
 */
#include "SampleApp.h"

#include "QEXService.h"
#include "vuna/base/Log.h"
#include "vuna/base/StringUtil.h"
#include "vuna/ui/controls/Frame.h"

namespace TavroSample {

const char* const SAMPLE_APP_NAME = "TavroSample";
const char* const SAMPLE_APP_VERSION = "1.0.0";

using Osp::Base::String;
using Osp::Graphics::Point;
using Osp::Graphics::Rectangle;
using Osp::Ui::Controls::Form;
using Osp::Ui::Controls::Frame;
using Tavro::QEXService;

namespace {

// The banner's height on each screen, as the library draws it.
const int BANNER_HEIGHT_HIGH = 80;
// Screens with the low profile get the 40-high banner; all others get 80.
const int BANNER_HEIGHT_LOW = 40;

// An invalid UTF-8 text is logged and becomes an empty String, so the caller always gets a value.
String ToString(const std::string& utf8)
{
    String text;
    if (IsFailed(Osp::Base::Utility::StringUtil::Utf8ToString(utf8, text))) {
        AppLogException("The text \"%s\" is not UTF-8; using an empty text.", utf8.c_str());
        text.Clear();
    }
    return text;
}

}  // namespace

SampleApp::SampleApp(const SampleSettings& settings)
    : m_settings(settings), m_walk(settings.latitude, settings.longitude, settings.keyword)
{}

SampleApp::~SampleApp() = default;

bool SampleApp::OnAppInitializing()
{
    // The unique_ptr deletes the frame if Construct or AddFrame fails. It lets go only after
    // AddFrame succeeds, and from then on this code no longer deletes the frame.
    std::unique_ptr<Frame> frame(new Frame);
    result r = frame->Construct();  // the device's screen
    if (IsFailed(r)) {
        AppLogException("The frame could not be built: %s", GetErrorMessage(r));
        return false;
    }
    r = AddFrame(*frame);
    if (IsFailed(r)) {
        AppLogException("The app already has a frame: %s", GetErrorMessage(r));
        return false;
    }
    Frame& appFrame = *frame.release();

    // Both forms must build; if either fails, initialisation returns false.
    m_pMainForm = AddForm(appFrame, L"IDF_MAIN_FORM");
    m_pSecondForm = AddForm(appFrame, L"IDF_SECOND_FORM");
    if (m_pMainForm == nullptr || m_pSecondForm == nullptr) {
        return false;
    }
    // The main form is made current before SetUpAds, which measures that form's client area.
    appFrame.SetCurrentForm(*m_pMainForm);

    // Without ads the app still works; the library has logged why.
    m_bAdsReady = SetUpAds(appFrame);
    m_pMainForm->RequestRedraw(true);
    return true;
}

bool SampleApp::OnAppTerminating()
{
    ReleaseAds();
    return true;
}

// Clearing the flag makes the later screen switches and library calls skip the released service
// instead of asking for its instance again.
void SampleApp::ReleaseAds()
{
    QEXService::releaseInstance();
    m_bAdsReady = false;
}

Form* SampleApp::AddForm(Frame& frame, const wchar_t* resourceId)
{
    // The unique_ptr deletes the form if Construct or AddControl fails. Both softkeys of every
    // form report to this app's OnActionPerformed.
    std::unique_ptr<Form> form(new Form);
    result r = form->Construct(resourceId);
    if (IsFailed(r)) {
        AppLogException("The form %ls could not be built: %s", resourceId, GetErrorMessage(r));
        return nullptr;
    }
    form->SetName(resourceId);
    form->AddSoftkeyActionListener(Osp::Ui::Controls::SOFTKEY_0, *this);
    form->AddSoftkeyActionListener(Osp::Ui::Controls::SOFTKEY_1, *this);
    r = frame.AddControl(*form);
    if (IsFailed(r)) {
        AppLogException("The form %ls could not be put on the frame: %s", resourceId, GetErrorMessage(r));
        return nullptr;
    }
    return form.release();
}

bool SampleApp::SetUpAds(Frame& frame)
{
    // The library reads the frame's size to choose its banner sizes, so it
    // is asked for only now that the frame exists.
    QEXService* pService = QEXService::getInstance();
    if (pService == nullptr) {
        return false;
    }

    // The banner sits at the bottom of the client area in both orientations;
    // the title and softkey bars keep their height when the device turns.
    const int bannerHeight =
        frame.GetScreenProfile() == Osp::Ui::Controls::SCREEN_PROFILE_LOW ? BANNER_HEIGHT_LOW : BANNER_HEIGHT_HIGH;
    const Rectangle screen = frame.GetCanvasBounds();
    const Rectangle client = m_pMainForm->GetClientAreaBounds();
    // The bar height is the screen height minus the client height. With an 800-high screen and a
    // 680-high client area, the bars take 120. The portrait corner is then at y = 680 - 80 = 600.
    // The landscape client area is 480 - 120 = 360 high on a 480-wide screen, so that corner is at
    // y = 280.
    const int barsHeight = screen.height - client.height;
    const Point portraitCorner(0, client.height - bannerHeight);
    const Point landscapeCorner(0, screen.width - barsHeight - bannerHeight);

    // The walk is passed by the address of a member, so it lives as long as the app.
    const result r = pService->Constructor(
        &m_walk, &frame, m_pMainForm, m_settings.latitude, m_settings.longitude, ToString(m_settings.appId),
        ToString(m_settings.clientName), ToString(m_settings.clientPassword), ToString(m_settings.serverUrl),
        ToString(m_settings.countryCode), ToString(m_settings.keyword), portraitCorner, landscapeCorner);
    if (IsFailed(r)) {
        AppLogException("Ads are not available: %s", GetErrorMessage(r));
        // A failed constructor releases the instance, so no half-built service remains.
        QEXService::releaseInstance();
        return false;
    }
    // Failing to add the second form is only logged; ads still count as ready for the main form.
    if (!pService->AddFormForAdBanner(m_pSecondForm)) {
        AppLogException("The second screen gets no banner.");
    }
    return true;
}

void SampleApp::OnActionPerformed(const Osp::Ui::Control&, int actionId)
{
    // Unknown action ids are ignored. The exit flag is set before Terminate so that whoever runs
    // the loop can see it.
    switch (actionId) {
    case ACTION_EXIT:
        m_bExitRequested = true;
        Terminate();
        break;
    case ACTION_NEXT:
        ShowScreen(SampleScreen::Second);
        break;
    case ACTION_BACK:
        ShowScreen(SampleScreen::Main);
        break;
    default:
        break;
    }
}

// Returns E_INVALID_STATE when there is no frame or the chosen form was never built. The banner
// moves only after the frame has switched forms successfully.
result SampleApp::ShowScreen(SampleScreen screen)
{
    Frame* pFrame = GetAppFrame();
    Form* pForm = screen == SampleScreen::Main ? m_pMainForm : m_pSecondForm;
    if (pFrame == nullptr || pForm == nullptr) {
        return E_INVALID_STATE;
    }
    const result r = pFrame->SetCurrentForm(*pForm);
    if (IsFailed(r)) {
        return r;
    }
    if (m_bAdsReady) {
        QEXService::getInstance()->SwitchForm(pForm);
    }
    pForm->RequestRedraw(true);
    return E_SUCCESS;
}

// Without ads, a check-in does nothing.
void SampleApp::CheckIn(double latitude, double longitude, const std::string& keyword)
{
    if (m_bAdsReady) {
        QEXService::getInstance()->SendEndUserCheckinRequest(latitude, longitude, ToString(keyword));
    }
}

// Returns false without ads; the && keeps getInstance from being called then.
bool SampleApp::Persist(double latitude, double longitude, const std::string& keyword)
{
    return m_bAdsReady && QEXService::getInstance()->SetPersistenceMode(latitude, longitude, ToString(keyword));
}

void SampleApp::SetPersistTimer(int milliseconds)
{
    if (m_bAdsReady) {
        QEXService::getInstance()->SetPersistenceModeTimer(milliseconds);
    }
}

bool SampleApp::StopPersist()
{
    // False when there are no ads, as in Persist.
    return m_bAdsReady && QEXService::getInstance()->StopPersistenceMode();
}

}  // namespace TavroSample
