#pragma once
// A fixture for the simulator's parts in this process: sessions of the
// button app (ButtonHost) on the virtual clock, with the events and shots in
// a folder of the test's own, and script lines parsed into steps.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ButtonHost.h"
#include "EventLog.h"
#include "ScriptParser.h"
#include "SimOptions.h"
#include "SimRun.h"
#include "Simulator.h"
#include "vuna/device/DeviceClock.h"

namespace VunaSim {

class ButtonSession : public testing::Test {
protected:
    void SetUp() override
    {
        m_options.clock = ClockChoice::Virtual;
        m_options.shotsDir = m_folder.Folder() + "/shots";
        std::string error;
        ASSERT_TRUE(m_events.Open(m_folder.Folder() + "/events.jsonl", error)) << error;
    }
    void TearDown() override
    {
        m_session.reset();
        VunaDevice::DeviceClock::Reset();
    }

    // Ends the session running (if any) and starts the button app in a new
    // one with the options as they are now; null when it does not start.
    ButtonHost* StartButtonSession()
    {
        m_session.reset();
        std::unique_ptr<ButtonHost> host(new ButtonHost(m_folder.Folder()));
        ButtonHost* pHost = host.get();
        m_session.reset(new Simulator(m_options, std::move(host), m_events));
        std::string error;
        if (!m_session->Start(error)) {
            ADD_FAILURE() << error;
            return nullptr;
        }
        return pHost;
    }

    // A script line as a step; an empty step when it is none.
    static ScriptStep Step(const std::string& line)
    {
        ScriptStep step;
        std::string error;
        EXPECT_TRUE(ScriptParser::ParseLine(line, step, error)) << line << ": " << error;
        return step;
    }

    // Runs the line in the session; "" when it ran, else its error.
    std::string Run(const std::string& line)
    {
        std::string error;
        return m_session->GetRunner().RunStep(Step(line), error) ? std::string() : error;
    }

    SimRun m_folder;  // the folder; its ReadEvents reads events.jsonl there
    SimOptions m_options;
    EventLog m_events;
    std::unique_ptr<Simulator> m_session;
};

}  // namespace VunaSim
