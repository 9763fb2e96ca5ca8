// The browser's device on the simulator, with the button app on the virtual
// clock: input, the screen's state and picture, restarts on the other
// profile, and what the listener hears.
#include "SimulatorDevice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ButtonHost.h"
#include "ButtonSession.h"
#include "vuna/app/AppControl.h"
#include "vuna/base/ArrayList.h"

namespace VunaSim { namespace {

class RecordingDeviceListener : public LiveDevice::Listener {
public:
    void OnEventLine(const std::string& line) override { lines.push_back(line); }
    void OnHandoff(const std::string& app, const std::vector<std::string>& arguments) override
    {
        handoffs.push_back(app);
        for (const std::string& argument : arguments) {
            handoffs.push_back(argument);
        }
    }
    bool Heard(const std::string& part) const
    {
        for (const std::string& line : lines) {
            if (line.find(part) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    std::vector<std::string> lines;
    std::vector<std::string> handoffs;
};

class SimulatorDeviceTest : public ButtonSession {
protected:
    void SetUp() override
    {
        ButtonSession::SetUp();
        device.reset(new SimulatorDevice(
            m_options,
            [this](const SimOptions&) {
                std::unique_ptr<ButtonHost> host(new ButtonHost(m_folder.Folder()));
                pHost = host.get();
                return std::unique_ptr<HostApp>(std::move(host));
            },
            m_events));
        device->SetListener(&listener);
        std::string error;
        ASSERT_TRUE(device->Start(error)) << error;
    }
    void TearDown() override
    {
        device->SetListener(nullptr);
        device.reset();
        ButtonSession::TearDown();
    }

    // Presses and releases at the centre of what the name stands for.
    void TouchCentreOf(const std::string& name)
    {
        LocatedArea area;
        std::string error;
        ASSERT_TRUE(device->Locate(name, area, error)) << error;
        const int x = area.x + area.width / 2;
        const int y = area.y + area.height / 2;
        ASSERT_TRUE(device->Touch(TouchPhase::Pressed, x, y, error)) << error;
        ASSERT_TRUE(device->Touch(TouchPhase::Released, x, y, error)) << error;
    }

    RecordingDeviceListener listener;
    ButtonHost* pHost = nullptr;  // the app of the session now; owned by it
    std::unique_ptr<SimulatorDevice> device;
};

TEST_F(SimulatorDeviceTest, TouchesReachTheAppWhereTheNamedControlIs)
{
    TouchCentreOf("Press me");
    EXPECT_EQ(1, pHost->GetPresses());

    std::string error;
    EXPECT_FALSE(device->Touch(TouchPhase::Pressed, 480, 10, error));
    EXPECT_EQ("the point 480,10 is not on the 480x800 screen", error);
    LocatedArea area;
    EXPECT_FALSE(device->Locate("Nothing like it", area, error));
    EXPECT_NE(std::string::npos, error.find("nothing named or labelled \"Nothing like it\"")) << error;
    EXPECT_EQ(1, pHost->GetPresses());
}

TEST_F(SimulatorDeviceTest, StepsAndControlsShowInTheStateAndTheEvents)
{
    DeviceState state = device->GetState();
    EXPECT_EQ(ScreenChoice::High, state.profile);
    EXPECT_EQ(480, state.width);
    EXPECT_FALSE(state.landscape);
    EXPECT_FALSE(state.secondForm);

    std::string error;
    ASSERT_TRUE(device->Rotate(error)) << error;
    state = device->GetState();
    EXPECT_TRUE(state.landscape);
    EXPECT_EQ(800, state.width);
    EXPECT_EQ(480, state.height);
    EXPECT_TRUE(listener.Heard(R"("kind":"step","line":1,"text":"rotate landscape")"));

    ASSERT_TRUE(device->RunStepLine("tap Press me", error)) << error;
    EXPECT_EQ(1, pHost->GetPresses());
    EXPECT_TRUE(listener.Heard(R"("kind":"step","line":2,"text":"tap Press me")"));
    EXPECT_FALSE(device->RunStepLine("jump", error));
    // A wait would stop the pages for as long; the speed control is the way.
    EXPECT_FALSE(device->RunStepLine("wait 3600", error));
    EXPECT_NE(std::string::npos, error.find("speed control")) << error;
    EXPECT_FALSE(listener.Heard(R"("text":"wait 3600")"));
    // The button app has no forms to switch: the page is told so, and a
    // switch is refused with the reason.
    EXPECT_FALSE(device->GetState().switchesForms);
    EXPECT_FALSE(device->SwitchForm(error));
    EXPECT_NE(std::string::npos, error.find("this app switches its own")) << error;
    EXPECT_FALSE(device->GetState().secondForm);
}

TEST_F(SimulatorDeviceTest, TheScreenIsAPngOfItsCurrentSize)
{
    std::string png;
    ASSERT_TRUE(device->EncodeScreen(png));
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(std::string("\x89PNG\r\n\x1a\n", 8), png.substr(0, 8));
    // The header's width and height, big-endian after "IHDR".
    auto readInt = [&png](std::size_t at) {
        return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
               (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
    };
    EXPECT_EQ(480, readInt(16));
    EXPECT_EQ(800, readInt(20));
}

TEST_F(SimulatorDeviceTest, AProfileChangeStartsANewAppOnTheOtherScreen)
{
    TouchCentreOf("Press me");
    std::string error;
    ASSERT_TRUE(device->SetProfile(ScreenChoice::Low, error)) << error;
    // A new app: it has not been pressed yet.
    EXPECT_EQ(0, pHost->GetPresses());
    const DeviceState state = device->GetState();
    EXPECT_EQ(ScreenChoice::Low, state.profile);
    EXPECT_EQ(240, state.width);
    EXPECT_EQ(400, state.height);
    TouchCentreOf("Press me");
    EXPECT_EQ(1, pHost->GetPresses());
}

TEST_F(SimulatorDeviceTest, TheDevicesTimeCountsEverySessionNotOnlyTheLast)
{
    // The fixture's clock is virtual: it moves only when told.
    VunaDevice::DeviceClock::Advance(30000);
    EXPECT_DOUBLE_EQ(30.0, device->GetElapsedSeconds());
    std::string error;
    ASSERT_TRUE(device->SetProfile(ScreenChoice::Low, error)) << error;
    VunaDevice::DeviceClock::Advance(12500);
    ASSERT_TRUE(device->SetProfile(ScreenChoice::High, error)) << error;
    VunaDevice::DeviceClock::Advance(500);
    EXPECT_DOUBLE_EQ(43.0, device->GetElapsedSeconds());
    // The summary is read as the run ends: an ended session still counts.
    device->Finish();
    EXPECT_DOUBLE_EQ(43.0, device->GetElapsedSeconds());
}

TEST_F(SimulatorDeviceTest, TheExitSoftkeyEndsTheApp)
{
    LocatedArea area;
    std::string error;
    ASSERT_TRUE(device->Locate("Exit", area, error)) << error;
    // Softkey 0 sits at the bottom left.
    EXPECT_EQ(0, area.x);
    EXPECT_EQ(800, area.y + area.height);
    EXPECT_FALSE(device->IsAppEnded());
    ASSERT_TRUE(device->PressKey(StepKey::Softkey0, error)) << error;
    EXPECT_TRUE(device->IsAppEnded());
}

// The page's key buttons carry the screen's labels, and each runs its own
// key: softkey 0 is the left one (the button app's Exit).
TEST_F(SimulatorDeviceTest, TheStateCarriesTheKeysLabelsAsTheScreenShowsThemAndEachButtonRunsItsKey)
{
    DeviceState state = device->GetState();
    EXPECT_EQ("Exit", state.softkey0Label);
    EXPECT_EQ("", state.softkey1Label);
    EXPECT_EQ("", state.optionLabel);

    // A hand-off's screen takes every key; its right softkey goes back.
    Osp::Base::Collection::ArrayList arguments;
    arguments.Construct(1);
    arguments.Add(new Osp::Base::String(L"tel:5550100"));
    std::unique_ptr<Osp::App::AppControl> call(Osp::App::AppManager::FindAppControlN(APPCONTROL_CALL, L""));
    ASSERT_NE(nullptr, call);
    ASSERT_FALSE(IsFailed(call->Start(&arguments, nullptr)));
    arguments.RemoveAll(true);
    state = device->GetState();
    EXPECT_EQ("", state.softkey0Label);
    EXPECT_EQ("Back", state.softkey1Label);

    std::string error;
    ASSERT_TRUE(device->PressKey(StepKey::Softkey1, error)) << error;
    EXPECT_TRUE(listener.Heard(R"("kind":"step","line":1,"text":"key softkey1")"));
    EXPECT_EQ("Exit", device->GetState().softkey0Label) << "back in the app";
    EXPECT_FALSE(device->IsAppEnded());
    ASSERT_TRUE(device->PressKey(StepKey::Softkey0, error)) << error;
    EXPECT_TRUE(listener.Heard(R"("kind":"step","line":2,"text":"key softkey0")"));
    EXPECT_TRUE(device->IsAppEnded());
}

TEST_F(SimulatorDeviceTest, AHandoffInTheEventsIsToldWithItsScreensTitle)
{
    m_events.Write(5, "app-control",
                   JsonLine().Add("id", "osp.appcontrol.CALL").Add("args", std::vector<std::string>{"tel:5550100"}));
    m_events.Write(6, "view", JsonLine().Add("form", "ButtonForm"));
    EXPECT_EQ((std::vector<std::string>{"Call", "tel:5550100"}), listener.handoffs);
    EXPECT_TRUE(listener.Heard(R"({"t":6,"kind":"view","form":"ButtonForm"})"));
}

}}  // namespace VunaSim
