#pragma once
// The sample app (sample/) as the simulator's host app: made from the
// command line's position, keyword and account, its walk taking its GPS
// position from the device and reporting each answer as a "location" event,
// its host steps calling into the library, and the library's store and route
// maps described for the view events. The only part of the simulator that
// knows the sample app or the library.

#include <memory>
#include <string>

#include "HostApp.h"
#include "SimOptions.h"

namespace TavroSample {
class SampleApp;
}

namespace VunaSim {

class SampleHost : public HostApp {
public:
    // serverUrl: the ad server the app is given; resourceDir: its resource
    // folder ("" for the platform's default: VUNA_APP_RES_DIR, else ./Res).
    SampleHost(const SimOptions& options, const std::string& serverUrl, const std::string& resourceDir);
    ~SampleHost() override;
    SampleHost(const SampleHost&) = delete;
    SampleHost& operator=(const SampleHost&) = delete;

    // Makes sample hosts against serverUrl, for a front-end that restarts its session.
    static HostAppFactory Factory(const std::string& serverUrl, const std::string& resourceDir);

    void Install() override;
    bool Start(DeviceObserver& observer, std::string& error) override;
    void Finish() override;
    Osp::Ui::Controls::Frame* GetFrame() const override;
    bool IsEnded() const override;
    // Both: its two forms switch, and it has host steps.
    AppAbilities GetAbilities() const override;
    result ShowForm(HostForm form) override;
    HostForm GetShownForm() const override;
    // Refused while the library is not set up (or after host release).
    bool RunHostStep(const ScriptStep& step, std::string& error) override;
    std::string DescribeMap() const override;

private:
    SimOptions m_options;
    std::string m_serverUrl;
    std::string m_resourceDir;
    std::unique_ptr<TavroSample::SampleApp> m_app;
};

}  // namespace VunaSim
