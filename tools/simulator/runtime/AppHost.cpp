/*
 * Lets any app made by an AppMaker serve as the device's host app. Install registers it under its
 * name with a fixed version and its resource folder. Start makes a fresh app and starts it on the
 * device; Finish ends the app and drops it. The destructor calls Finish, so a running app is ended
 * before it is destroyed. GetFrame and IsEnded report no frame and not ended while no app is held.
 */
#include "AppHost.h"

#include "LibraryMaps.h"
#include "PlatformText.h"
#include "vuna/device/Apps.h"

namespace VunaSim {

namespace {

const char* const APP_VERSION = "1.0.0";

}  // namespace

AppHost::AppHost(AppMaker makeApp, const std::string& name, const std::string& resourceDir)
    : m_makeApp(std::move(makeApp)), m_name(name), m_resourceDir(resourceDir)
{}

AppHost::~AppHost()
{
    Finish();
}

void AppHost::Install()
{
    VunaDevice::Apps::Install(FromUtf8(m_name), APP_VERSION, m_resourceDir);
}

bool AppHost::Start(DeviceObserver&, std::string& error)
{
    // A new app is made on every Start, so a restart begins from fresh state.
    m_app = m_makeApp();
    if (!m_app) {
        error = "the app could not be made";
        return false;
    }
    const result r = VunaDevice::Apps::Start(*m_app);
    // After a failed start the app is dropped, so GetFrame and IsEnded report no app. E_FAILURE
    // gets its own message; any other code is put into words by GetErrorMessage.
    if (IsFailed(r)) {
        m_app.reset();
        error = r == E_FAILURE ? "the app did not start: its OnAppInitializing returned false (the log entries "
                                 "above, and in the events, say why)"
                               : std::string("the app did not start: ") + GetErrorMessage(r);
        return false;
    }
    return true;
}

void AppHost::Finish()
{
    // Finish is also called by the destructor. With no app it does nothing, so a second call does
    // no harm.
    if (!m_app) {
        return;
    }
    VunaDevice::Apps::Finish(*m_app);
    m_app.reset();
}

Osp::Ui::Controls::Frame* AppHost::GetFrame() const
{
    return m_app ? m_app->GetAppFrame() : nullptr;
}

bool AppHost::IsEnded() const
{
    // False while no app is held, even if one ended before.
    return m_app && VunaDevice::Apps::IsTerminateRequested(*m_app);
}

std::string AppHost::DescribeMap() const
{
    return LibraryMaps::Describe(GetFrame());
}

}  // namespace VunaSim
