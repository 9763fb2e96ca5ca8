/*
 * Forwards to AppInfo and Application so outside code can set the application's name, version and
 * resource directory, start and finish an application, and read its terminate-request flag.
 */
#include "vuna/hooks/AppHooks.h"

#include "vuna/app/AppInfo.h"
#include "vuna/app/Application.h"

namespace Osp { namespace Hooks {

using Osp::App::Application;

void AppHooks::Install(const Osp::Base::String& name, const Osp::Base::String& version, const std::string& resourceDir)
{
    Osp::App::AppInfo::Set(name, version, resourceDir);
}

result AppHooks::Start(Application& app)
{
    return Application::Start(app);
}

void AppHooks::Finish(Application& app)
{
    Application::Finish(app);
}

bool AppHooks::IsTerminateRequested(const Application& app)
{
    return app.m_terminateRequested;
}

}}  // namespace Osp::Hooks
