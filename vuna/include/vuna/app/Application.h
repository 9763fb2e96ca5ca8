#pragma once
// The running host app. A host derives from Application, builds its frame
// and forms in OnAppInitializing, and is run by Application::Execute on the
// event thread until it calls Terminate (or the loop runs out of work).

#include <memory>

#include "vuna/base/String.h"
#include "vuna/ui/controls/Frame.h"

namespace Osp { namespace Hooks {
class AppHooks;
}}  // namespace Osp::Hooks

namespace Osp { namespace App {

class Application {
public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The app being executed (between Start and Finish), or null.
    static Application* GetInstance();

    // Name and version from the host's settings (AppInfo).
    Osp::Base::String GetAppName() const;
    Osp::Base::String GetAppVersion() const;

    // The app's frame; the application owns it. E_INVALID_STATE when it has
    // one (ownership is then not taken).
    result AddFrame(Osp::Ui::Controls::Frame& frame);
    Osp::Ui::Controls::Frame* GetAppFrame() const { return m_frame.get(); }

    virtual bool OnAppInitializing() = 0;
    virtual bool OnAppTerminating() { return true; }

    // Ends Execute's loop after the current event.
    void Terminate();

    // Makes app the running app, calls OnAppInitializing, runs the event loop
    // until Terminate, then finishes as Finish does. E_FAILURE when
    // OnAppInitializing returns false (the frame, if any, is deleted and the
    // app is no longer running); E_INVALID_STATE when another app is running.
    static result Execute(Application& app);

private:
    // The device's drivers run the loop themselves (vuna/hooks/AppHooks.h): the
    // same without running the loop, and the matching end: OnAppTerminating,
    // then the frame is deleted (each form's OnTerminating runs) and the app
    // is no longer the running one. Finish of an app that is not running does
    // nothing.
    friend class Osp::Hooks::AppHooks;
    static result Start(Application& app);
    static void Finish(Application& app);

    std::unique_ptr<Osp::Ui::Controls::Frame> m_frame;
    bool m_terminateRequested = false;  // before the loop runs, Stop alone would be lost
};

}}  // namespace Osp::App
