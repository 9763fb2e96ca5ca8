/*
 * Drives the host application's lifecycle for the device: Install records name, version and
 * resource folder through AppInfo, then Start and Finish bracket the app's run without an event
 * loop of their own.
 */
#include "vuna/device/Apps.h"

#include "vuna/app/AppInfo.h"

namespace VunaDevice {

void Apps::Install(const Osp::Base::String& name, const Osp::Base::String& version, const std::string& resourceDir)
{
    Osp::App::AppInfo::Set(name, version, resourceDir);
}

result Apps::Start(Osp::App::Application& app)
{
    return Osp::App::Application::Start(app);
}

void Apps::Finish(Osp::App::Application& app)
{
    Osp::App::Application::Finish(app);
}

// Read straight from the app, since Start runs no loop that would end by itself when Terminate is
// called.
bool Apps::IsTerminateRequested(const Osp::App::Application& app)
{
    return app.m_terminateRequested;
}

}  // namespace VunaDevice
