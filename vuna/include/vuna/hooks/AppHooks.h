#pragma once
// Installing and running an app, for drivers that run the event loop
// themselves (a real app is run by Application::Execute). Part of the
// device's side of the platform: drivers and tests use it, an app never does.

#include <string>

#include "vuna/base/Result.h"
#include "vuna/base/String.h"

namespace Osp { namespace App {
class Application;
}}  // namespace Osp::App

namespace Osp { namespace Hooks {

class AppHooks {
public:
    // What the app's manifest says (its name and version, as the platform
    // reports them) and where its resources are: "/Res/x" names x in that
    // folder. An empty folder selects the default: the environment variable
    // VUNA_APP_RES_DIR when set, else "./Res".
    static void Install(const Osp::Base::String& name, const Osp::Base::String& version,
                        const std::string& resourceDir);
    // Makes app the running app and calls its OnAppInitializing, without
    // running the loop. E_FAILURE when OnAppInitializing returns false (the
    // frame, if any, is deleted and the app is not running); E_INVALID_STATE
    // when another app is running.
    static result Start(Osp::App::Application& app);
    // OnAppTerminating, then the frame is deleted (each form's OnTerminating
    // runs) and the app is no longer the running one. Nothing for an app
    // that is not running.
    static void Finish(Osp::App::Application& app);
    // The app asked to end (Application::Terminate) since it last started;
    // whoever runs the loop then finishes it.
    static bool IsTerminateRequested(const Osp::App::Application& app);

    AppHooks() = delete;
};

}}  // namespace Osp::Hooks
