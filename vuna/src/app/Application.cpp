/*
 * Runs one application at a time. Execute calls Start, which registers the app as the one
 * GetInstance returns and calls OnAppInitializing. It then runs the event loop until Terminate
 * stops it, and Finish calls OnAppTerminating and drops the frame and the registration.
 */
#include "vuna/app/Application.h"

#include "base/LastResult.h"
#include "vuna/app/AppInfo.h"
#include "vuna/base/EventLoop.h"
#include "vuna/base/Log.h"

namespace Osp { namespace App {

namespace {

Application* g_pRunning = nullptr;  // not owned; the event thread's app

}  // namespace

Application::Application() = default;

Application::~Application()
{
    // Clears the registration only when this app holds it, so GetInstance does not return this
    // destroyed application.
    if (g_pRunning == this) {
        g_pRunning = nullptr;
    }
}

Application* Application::GetInstance()
{
    return g_pRunning;
}

Osp::Base::String Application::GetAppName() const
{
    return AppInfo::GetName();
}

Osp::Base::String Application::GetAppVersion() const
{
    return AppInfo::GetVersion();
}

result Application::AddFrame(Osp::Ui::Controls::Frame& frame)
{
    // A frame can be added once; a second call fails and keeps the first.
    if (m_frame) {
        return Recorded(E_INVALID_STATE);
    }
    m_frame.reset(&frame);
    return Recorded(E_SUCCESS);
}

void Application::Terminate()
{
    m_terminateRequested = true;
    Osp::Base::Runtime::EventLoop::Stop();
}

result Application::Start(Application& app)
{
    if (g_pRunning != nullptr) {
        AppLogException("Another application is running already.");
        return Recorded(E_INVALID_STATE);
    }
    // Registered before OnAppInitializing so that GetInstance already works inside it.
    g_pRunning = &app;
    app.m_terminateRequested = false;
    if (!app.OnAppInitializing()) {
        AppLogException("The application failed to initialize.");
        app.m_frame.reset();
        g_pRunning = nullptr;
        return Recorded(E_FAILURE);
    }
    return Recorded(E_SUCCESS);
}

void Application::Finish(Application& app)
{
    if (g_pRunning != &app) {
        return;
    }
    if (!app.OnAppTerminating()) {
        AppLog("The application reported a problem while terminating.");
    }
    app.m_frame.reset();
    g_pRunning = nullptr;
}

result Application::Execute(Application& app)
{
    const result r = Start(app);
    if (IsFailed(r)) {
        return r;
    }
    // A Terminate called during initializing has set the flag, so the loop is skipped and the app
    // finishes at once.
    if (!app.m_terminateRequested) {
        Osp::Base::Runtime::EventLoop::Run();
    }
    Finish(app);
    return Recorded(E_SUCCESS);
}

}}  // namespace Osp::App
