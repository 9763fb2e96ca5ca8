#pragma once
// Any app as the device's host app: made anew for each session by its
// maker, installed under its program's name with its resource folder, and
// ended when it asks (Application::Terminate). It has no sample steps (no
// forms for the device to switch, no host steps); the library's maps are
// described for the view events.

#include <memory>
#include <string>

#include "HostApp.h"
#include "vuna-sim/RunApp.h"

namespace VunaSim {

class AppHost : public HostApp {
public:
    AppHost(AppMaker makeApp, const std::string& name, const std::string& resourceDir);
    ~AppHost() override;
    AppHost(const AppHost&) = delete;
    AppHost& operator=(const AppHost&) = delete;

    void Install() override;
    bool Start(DeviceObserver& observer, std::string& error) override;
    void Finish() override;
    Osp::Ui::Controls::Frame* GetFrame() const override;
    bool IsEnded() const override;
    std::string DescribeMap() const override;

private:
    AppMaker m_makeApp;
    std::string m_name;
    std::string m_resourceDir;
    std::unique_ptr<Osp::App::Application> m_app;  // while it runs
};

}  // namespace VunaSim
