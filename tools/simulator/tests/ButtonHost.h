#pragma once
// A host app that is not the sample app, for the simulator's own tests: one
// form "ButtonForm" holding a button "Press me", with softkey 0 "Exit" and
// no option key, no banner and no host steps. Its frame takes the screen
// profile the device's settings give.

#include <memory>
#include <string>

#include "HostApp.h"

namespace VunaSim {

class ButtonHost : public HostApp {
public:
    static const int PRESS_ACTION = 1;
    static const int EXIT_ACTION = 2;

    // resourceDir: the app's resource folder (may be empty of pictures).
    explicit ButtonHost(const std::string& resourceDir);
    ~ButtonHost() override;

    void Install() override;
    bool Start(DeviceObserver& observer, std::string& error) override;
    void Finish() override;
    Osp::Ui::Controls::Frame* GetFrame() const override;
    bool IsEnded() const override;

    // How often the button was pressed.
    int GetPresses() const;

private:
    class App;
    std::string m_resourceDir;
    std::unique_ptr<App> m_app;
};

}  // namespace VunaSim
