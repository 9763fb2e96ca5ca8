#pragma once
// The running host app. A host derives from Application, builds its frame
// and forms in OnAppInitializing, and is run by Application::Execute on the
// event thread until it calls Terminate (or the loop runs out of work).

#include <memory>

#include "vuna/base/String.h"
#include "vuna/ui/controls/Frame.h"

namespace Osp { namespace App {

class Application {
public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The app being executed, or null.
    static Application* GetInstance();

    // Name and version from the host's settings (AppInfo).
    Osp::Base::String GetAppName() const;
    Osp::Base::String GetAppVersion() const;

    // The app's frame; the application owns it. E_INVALID_STATE when it has one.
    result AddFrame(Osp::Ui::Controls::Frame& frame);
    Osp::Ui::Controls::Frame* GetAppFrame() const { return m_frame.get(); }

    virtual bool OnAppInitializing() = 0;
    virtual bool OnAppTerminating() { return true; }

    // Ends Execute's loop after the current event.
    void Terminate();

    // Makes app the running app, calls OnAppInitializing, runs the event loop
    // until Terminate, then OnAppTerminating, and deletes the frame (and so
    // its forms). E_FAILURE when OnAppInitializing returns false.
    static result Execute(Application& app);
    // For tests and the simulator, which drive the loop themselves: the same
    // without running the loop, and the matching end.
    static result Start(Application& app);
    static void Finish(Application& app);

private:
    std::unique_ptr<Osp::Ui::Controls::Frame> m_frame;
};

}}  // namespace Osp::App
