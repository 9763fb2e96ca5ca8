// Sessions ended and made again in one process, on the other screen profile:
// the button app, and the sample app with the library against the reference
// ad server.
#include "Simulator.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "AdServerProcess.h"
#include "ButtonSession.h"
#include "SampleHost.h"
#include "SimScreens.h"

namespace VunaSim { namespace {

using SimulatorTest = ButtonSession;

const Profile PROFILES[] = {{"high", 480, 800}, {"low", 240, 400}};

ScreenChoice ChoiceOf(const Profile& profile)
{
    return profile.width == 480 ? ScreenChoice::High : ScreenChoice::Low;
}

// The width in a banner event's "x,y,w,h"; -1 when there is none.
int WidthOf(const std::string& bounds)
{
    int x = 0, y = 0, w = -1, h = 0;
    return std::sscanf(bounds.c_str(), "%d,%d,%d,%d", &x, &y, &w, &h) == 4 ? w : -1;
}

TEST_F(SimulatorTest, TheButtonAppRestartsOnTheOtherProfile)
{
    // high, low, high again: each session finds the device as set up for it.
    const Profile order[] = {PROFILES[0], PROFILES[1], PROFILES[0]};
    for (const Profile& profile : order) {
        m_options.screen = ChoiceOf(profile);
        ButtonHost* pHost = StartButtonSession();
        ASSERT_NE(nullptr, pHost);
        const Osp::Graphics::Rectangle screen = m_session->GetDriver().GetScreenBounds();
        EXPECT_EQ(profile.width, screen.width) << profile.screen;
        EXPECT_EQ(profile.height, screen.height) << profile.screen;
        EXPECT_EQ("", Run("tap Press me"));
        EXPECT_EQ(1, pHost->GetPresses()) << "a new session starts a new app";
    }
}

class SampleRestartTest : public ButtonSession {
protected:
    void SetUp() override
    {
        ButtonSession::SetUp();
        std::string error;
        ASSERT_TRUE(m_server.Start(TAVRO_ADSERVER_PATH, 15000, error)) << error;
    }
    void TearDown() override
    {
        ButtonSession::TearDown();
        m_server.Stop();
    }

    bool StartSampleSession()
    {
        m_session.reset();
        m_session.reset(new Simulator(
            m_options, SampleHost::Factory(m_server.GetUrl(), TAVRO_SAMPLE_RES_DIR)(m_options), m_events));
        std::string error;
        const bool started = m_session->Start(error);
        EXPECT_TRUE(started) << error;
        return started;
    }

    adserver::AdServerProcess m_server;
};

TEST_F(SampleRestartTest, TheSampleAppAndItsLibraryRestartOnTheOtherProfile)
{
    for (const Profile& profile : PROFILES) {
        m_options.screen = ChoiceOf(profile);
        const std::size_t eventsBefore = m_folder.ReadEvents().size();
        ASSERT_TRUE(StartSampleSession()) << profile.screen;
        EXPECT_EQ(profile.width, m_session->GetDriver().GetScreenBounds().width);
        EXPECT_EQ("", Run("wait 31"));
        // The library's banner sits on the new frame, across its width.
        EXPECT_EQ("", Run("tap banner")) << profile.screen;

        int checkins = 0;
        int bannersOnScreen = 0;
        const std::vector<SimEvent> events = m_folder.ReadEvents();
        for (std::size_t i = eventsBefore; i < events.size(); ++i) {
            const SimEvent& e = events[i];
            checkins += e.kind == "request" && e.Get("type") == "checkin";
            bannersOnScreen += e.kind == "banner" && WidthOf(e.Get("panel")) == profile.width;
        }
        EXPECT_GE(checkins, 2) << profile.screen;
        EXPECT_GT(bannersOnScreen, 0) << profile.screen;
        m_session->Finish();
    }
}

}}  // namespace VunaSim
