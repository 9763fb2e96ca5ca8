/*
 * Adapts the sample app to the HostApp interface the simulator drives. Install registers the app
 * and its resource folder with the device; Start builds the app from SimOptions and the server
 * address, connects its walk to the device's GPS and to the observer, and starts it; Finish stops
 * it and drops it. The other methods act on m_app and give a neutral answer or an error while it
 * is null, before Start or after Finish.
 */
#include "SampleHost.h"

#include <iostream>

#include "DeviceObserver.h"
#include "JsonLine.h"
#include "LibraryMaps.h"
#include "ProgramName.h"
#include "SampleApp.h"
#include "vuna/base/Log.h"
#include "vuna/device/Apps.h"
#include "vuna/device/Gps.h"
#include "vuna/ui/controls/Frame.h"

namespace VunaSim {

using Osp::Ui::Controls::Frame;

SampleHost::SampleHost(const SimOptions& options, const std::string& serverUrl, const std::string& resourceDir)
    : m_options(options), m_serverUrl(serverUrl), m_resourceDir(resourceDir)
{}

SampleHost::~SampleHost()
{
    // A host destroyed without Finish still stops its app; a second Finish does nothing because
    // m_app is then null.
    Finish();
}

HostAppFactory SampleHost::Factory(const std::string& serverUrl, const std::string& resourceDir)
{
    // The server and folder are captured by value, so the factory does not depend on the strings
    // it was made from.
    return [serverUrl, resourceDir](const SimOptions& options) {
        return std::unique_ptr<HostApp>(new SampleHost(options, serverUrl, resourceDir));
    };
}

void SampleHost::Install()
{
    VunaDevice::Apps::Install(TavroSample::SAMPLE_APP_NAME, TavroSample::SAMPLE_APP_VERSION, m_resourceDir);
    Osp::Base::Log::AddSecret(m_options.clientPassword);
}

bool SampleHost::Start(DeviceObserver& observer, std::string& error)
{
    TavroSample::SampleSettings settings;
    settings.latitude = m_options.latitude;
    settings.longitude = m_options.longitude;
    settings.keyword = m_options.keyword;
    settings.appId = m_options.appId;
    settings.clientName = m_options.clientName;
    settings.clientPassword = m_options.clientPassword;
    settings.serverUrl = m_serverUrl;
    settings.countryCode = m_options.countryCode;
    m_app.reset(new TavroSample::SampleApp(settings));
    m_app->GetWalk().SetGpsSource([](double& latitude, double& longitude) {
        // The device also reports altitude; the walk takes only latitude and longitude.
        float altitude = 0.0f;
        return VunaDevice::Gps::GetPosition(latitude, longitude, altitude);
    });
    // observer is captured by reference, so it must outlive m_app.
    m_app->GetWalk().SetAnswerObserver([&observer](double latitude, double longitude, const std::string& keyword) {
        // fix is false only at exactly 0,0, which is taken as no position.
        observer.Record("location", JsonLine()
                                        .Add("lat", latitude)
                                        .Add("lon", longitude)
                                        .Add("keyword", keyword)
                                        .Add("fix", latitude != 0 || longitude != 0));
    });

    const result r = VunaDevice::Apps::Start(*m_app);
    if (IsFailed(r)) {
        error = std::string("the sample app did not start: ") + GetErrorMessage(r);
        return false;
    }
    // An app whose library failed to set up still counts as started; host steps are then refused
    // and the map description is empty.
    if (!m_app->HasAds()) {
        std::cerr << GetProgramName() << ": the library could not be set up; the app runs without ads\n";
    }
    return true;
}

void SampleHost::Finish()
{
    if (!m_app) {
        return;
    }
    VunaDevice::Apps::Finish(*m_app);
    m_app.reset();
}

Frame* SampleHost::GetFrame() const
{
    return m_app ? m_app->GetAppFrame() : nullptr;
}

bool SampleHost::IsEnded() const
{
    return m_app && m_app->IsExitRequested();
}

AppAbilities SampleHost::GetAbilities() const
{
    AppAbilities abilities;
    abilities.switchesForms = true;
    abilities.hostSteps = true;
    return abilities;
}

result SampleHost::ShowForm(HostForm form)
{
    if (!m_app) {
        return E_INVALID_STATE;
    }
    // Any form other than Second shows the main screen.
    return m_app->ShowScreen(form == HostForm::Second ? TavroSample::SampleScreen::Second
                                                      : TavroSample::SampleScreen::Main);
}

HostForm SampleHost::GetShownForm() const
{
    const Frame* pFrame = GetFrame();
    // With no frame or no current form the answer is Main.
    const bool second = pFrame != nullptr && pFrame->GetCurrentForm() != nullptr &&
                        pFrame->GetCurrentForm() == m_app->GetSecondForm();
    return second ? HostForm::Second : HostForm::Main;
}

bool SampleHost::RunHostStep(const ScriptStep& step, std::string& error)
{
    // Checked before the step kind, so even a step that is not a host step reports the missing
    // library first.
    if (!m_app || !m_app->HasAds()) {
        error = "the app has no ads: the library was not set up";
        return false;
    }
    switch (step.kind) {
    case StepKind::HostCheckin:
        m_app->CheckIn(step.latitude, step.longitude, step.keyword);
        return true;
    case StepKind::HostPersist:
        // Persist is the only host step that can fail; the others succeed once called.
        if (!m_app->Persist(step.latitude, step.longitude, step.keyword)) {
            error = "the library could not restart its timer";
            return false;
        }
        return true;
    case StepKind::HostPersistTimer:
        m_app->SetPersistTimer(step.milliseconds);
        return true;
    case StepKind::HostStopPersist:
        m_app->StopPersist();
        return true;
    case StepKind::HostRelease:
        m_app->ReleaseAds();
        return true;
    default:
        error = "not a host step";
        return false;
    }
}

std::string SampleHost::DescribeMap() const
{
    // "" when the library is not set up, so view events carry no map.
    return m_app && m_app->HasAds() ? LibraryMaps::Describe(GetFrame()) : std::string();
}

}  // namespace VunaSim
