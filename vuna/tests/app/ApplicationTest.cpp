/*
 * Tests the application lifecycle through VunaDevice::Apps::Start, Finish and
 * Application::Execute. SampleApp counts its initialize and terminate calls and builds one frame
 * with two ProbeForms. It also offers an onStart hook for tests that post events or terminate
 * during start-up. The tests check which instance is current, the order of form teardown, and that
 * only one app runs at a time. They also check that a terminate request is cleared by a new start
 * and that Execute runs events until Terminate.
 */
#include "vuna/app/Application.h"

#include <gtest/gtest.h>

#include <functional>

#include "ui/UiTestSupport.h"
#include "vuna/app/AppInfo.h"
#include "vuna/base/EventLoop.h"
#include "vuna/device/Apps.h"

using Osp::App::AppInfo;
using Osp::App::Application;
using Osp::Ui::Controls::Frame;
using VunaTest::ProbeForm;

namespace {

// A host app whose start-up builds a frame with two forms.
class SampleApp : public Application {
public:
    bool OnAppInitializing() override
    {
        ++initializing;
        seenDuringStart = GetInstance();
        // A failed start returns before any frame is built, so the app has nothing to tear down.
        if (!succeed) {
            return false;
        }
        Frame* pFrame = new Frame();
        pFrame->Construct();
        AddFrame(*pFrame);
        pFrame->AddControl(*new ProbeForm(first));
        pFrame->AddControl(*new ProbeForm(second));
        // The hook runs last, once the frame and both forms exist, so it can post events or call
        // Terminate against a complete app.
        if (onStart) {
            onStart(*this);
        }
        return true;
    }
    bool OnAppTerminating() override
    {
        ++terminating;
        // -1 records that no frame was left when termination ran.
        formsAtTermination = GetAppFrame() != nullptr ? GetAppFrame()->GetControlCount() : -1;
        return true;
    }

    bool succeed = true;
    int initializing = 0;
    int terminating = 0;
    int formsAtTermination = -1;
    Application* seenDuringStart = nullptr;
    std::function<void(SampleApp&)> onStart;
    ProbeForm::Log first;
    ProbeForm::Log second;
};

TEST(ApplicationTest, StartAndFinishRunTheAppsLifecycle)
{
    SampleApp app;
    EXPECT_EQ(nullptr, Application::GetInstance());
    ASSERT_EQ(E_SUCCESS, VunaDevice::Apps::Start(app));
    EXPECT_EQ(&app, Application::GetInstance());
    EXPECT_EQ(&app, app.seenDuringStart);
    ASSERT_NE(nullptr, app.GetAppFrame());
    EXPECT_EQ(1, app.first.initialized);

    VunaDevice::Apps::Finish(app);
    EXPECT_EQ(1, app.terminating);
    // Termination is called while the forms still exist, and they are destroyed afterwards.
    EXPECT_EQ(2, app.formsAtTermination) << "the forms are still there for OnAppTerminating";
    EXPECT_EQ(nullptr, app.GetAppFrame());
    EXPECT_EQ(1, app.first.terminated);
    EXPECT_EQ(1, app.second.terminated);
    EXPECT_EQ(1, app.second.destroyed);
    EXPECT_EQ(nullptr, Application::GetInstance());

    // A second Finish on an app that has already finished must not call OnAppTerminating again.
    VunaDevice::Apps::Finish(app);
    EXPECT_EQ(1, app.terminating) << "finishing twice does nothing";
}

TEST(ApplicationTest, DeviceSeesTheAppAskToEndUntilItStartsAgain)
{
    SampleApp app;
    ASSERT_EQ(E_SUCCESS, VunaDevice::Apps::Start(app));
    EXPECT_FALSE(VunaDevice::Apps::IsTerminateRequested(app));
    app.Terminate();
    EXPECT_TRUE(VunaDevice::Apps::IsTerminateRequested(app));
    VunaDevice::Apps::Finish(app);

    ASSERT_EQ(E_SUCCESS, VunaDevice::Apps::Start(app));
    EXPECT_FALSE(VunaDevice::Apps::IsTerminateRequested(app)) << "a new start forgets the old request";
    VunaDevice::Apps::Finish(app);
}

TEST(ApplicationTest, FailedStartLeavesNoRunningApp)
{
    SampleApp app;
    app.succeed = false;
    EXPECT_EQ(E_FAILURE, VunaDevice::Apps::Start(app));
    EXPECT_EQ(nullptr, Application::GetInstance());
    // Finish after a failed start must not call OnAppTerminating, because the app never ran.
    VunaDevice::Apps::Finish(app);
    EXPECT_EQ(0, app.terminating);
}

TEST(ApplicationTest, OnlyOneAppRunsAtATime)
{
    SampleApp running;
    SampleApp other;
    ASSERT_EQ(E_SUCCESS, VunaDevice::Apps::Start(running));
    EXPECT_EQ(E_INVALID_STATE, VunaDevice::Apps::Start(other));
    // The second start is refused before the second app's OnAppInitializing runs.
    EXPECT_EQ(0, other.initializing);
    EXPECT_EQ(&running, Application::GetInstance());
    VunaDevice::Apps::Finish(running);
}

TEST(ApplicationTest, ExecuteRunsTheEventLoopUntilTerminate)
{
    SampleApp app;
    int ran = 0;
    app.onStart = [&ran](SampleApp& self) {
        Osp::Base::Runtime::EventLoop::Post([&ran] { ++ran; });
        // Posted events run in order, so the first event has counted by the time the second calls
        // Terminate and ends Execute; the expected count is 2.
        Osp::Base::Runtime::EventLoop::Post([&ran, &self] {
            ++ran;
            self.Terminate();
        });
    };
    EXPECT_EQ(E_SUCCESS, Application::Execute(app));
    EXPECT_EQ(2, ran);
    EXPECT_EQ(1, app.terminating);
    EXPECT_EQ(nullptr, Application::GetInstance());
    EXPECT_EQ(1, app.first.destroyed);
}

TEST(ApplicationTest, TerminateDuringStartEndsExecuteAtOnce)
{
    SampleApp app;
    app.onStart = [](SampleApp& self) { self.Terminate(); };
    EXPECT_EQ(E_SUCCESS, Application::Execute(app));
    EXPECT_EQ(1, app.terminating);
    // Clears any events left queued by this run, so they cannot run during a later test.
    VunaTest::DrainEvents();
}

TEST(ApplicationTest, KeepsOneFrameAndReadsNameAndVersionFromTheSettings)
{
    VunaTest::TempResources resources;  // sets "UiTest" 1.2.3
    SampleApp app;
    EXPECT_EQ(Osp::Base::String("UiTest"), app.GetAppName());
    EXPECT_EQ(Osp::Base::String("1.2.3"), app.GetAppVersion());

    Frame* pFrame = new Frame();
    ASSERT_EQ(E_SUCCESS, app.AddFrame(*pFrame));
    Frame second;
    // A second frame is refused with E_INVALID_STATE, and the first frame stays the app frame.
    EXPECT_EQ(E_INVALID_STATE, app.AddFrame(second));
    EXPECT_EQ(pFrame, app.GetAppFrame());
}

}  // namespace
