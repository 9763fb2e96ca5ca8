// The script front-end on the button app: where a script stops, and what it
// says then.
#include "ScriptFrontEnd.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <iostream>
#include <sstream>

#include "ButtonSession.h"

namespace VunaSim { namespace {

// Standard output and error, caught while it lives.
class CaughtOutput {
public:
    // m_outText and m_errText are declared before the saved pointers, so they already exist when
    // their rdbuf is taken here. The old buffers are kept so they can be put back.
    CaughtOutput() : m_out(std::cout.rdbuf(m_outText.rdbuf())), m_err(std::cerr.rdbuf(m_errText.rdbuf())) {}
    // Restores the original buffers before the string streams are destroyed, so later output never
    // goes to a freed buffer.
    ~CaughtOutput()
    {
        std::cout.rdbuf(m_out);
        std::cerr.rdbuf(m_err);
    }
    std::string Out() const { return m_outText.str(); }
    std::string Err() const { return m_errText.str(); }

private:
    std::ostringstream m_outText;
    std::ostringstream m_errText;
    std::streambuf* m_out;
    std::streambuf* m_err;
};

class ScriptFrontEndTest : public ButtonSession {
protected:
    std::string WriteScript(const std::string& text)
    {
        // Each call overwrites the same file in the fixture's folder. The ofstream temporary
        // flushes and closes at the end of its statement, so Load reads the full text.
        const std::string path = m_folder.Folder() + "/run.script";
        std::ofstream(path) << text;
        return path;
    }
};

TEST_F(ScriptFrontEndTest, AScriptRunsUntilItsEndAFailingStepOrTheAppEnding)
{
    const struct {
        const char* script;
        volatile std::sig_atomic_t stop;
        int status;
        int presses;
        const char* out;  // what standard output says, "" for nothing
        const char* err;  // what standard error says after the script's path, "" for nothing
    } cases[] = {
        {"tap Press me\n\n# twice\ntap Press me\n", 0, 0, 2, "", ""},
        {"tap Press me\nkey softkey0\ntap Press me\n", 0, 0, 1, "vuna-sim: the app ended before line 3\n", ""},
        {"tap Press me\ntap 900 900\ntap Press me\n", 0, 1, 1, "",
         ": line 2: tap 900 900: the point 900,900 is not on the 480x800 screen\n"},
        {"tap Press me\n", 1, 1, 0, "", ""},
    };
    for (const auto& c : cases) {
        const std::string path = WriteScript(c.script);
        ScriptFrontEnd script;
        std::string error;
        ASSERT_TRUE(script.Load(path, error)) << error;
        ButtonHost* pHost = StartButtonSession();
        ASSERT_NE(nullptr, pHost);
        // Capture starts only after the session is up, so only what Run prints is compared.
        CaughtOutput output;
        EXPECT_EQ(c.status, script.Run(m_session->GetDriver(), m_session->GetRunner(), c.stop)) << c.script;
        EXPECT_EQ(c.presses, pHost->GetPresses()) << c.script;
        EXPECT_EQ(c.out, output.Out()) << c.script;
        if (c.stop != 0) {
            EXPECT_EQ("vuna-sim: stopped at line 1\n", output.Err());
        } else {
            EXPECT_EQ(std::string(c.err).empty() ? "" : "vuna-sim: " + path + c.err, output.Err()) << c.script;
        }
    }
}

TEST_F(ScriptFrontEndTest, AScriptThatCannotBeReadOrHasNoStepIsRefusedWhole)
{
    ScriptFrontEnd script;
    std::string error;
    EXPECT_FALSE(script.Load(m_folder.Folder() + "/none.script", error));
    EXPECT_EQ("cannot read " + m_folder.Folder() + "/none.script", error);

    const std::string path = WriteScript("tap Press me\njump 3\n");
    EXPECT_FALSE(script.Load(path, error));
    EXPECT_EQ(0u, error.find(path + ": ")) << error;
    EXPECT_NE(std::string::npos, error.find("line 2")) << error;
    EXPECT_TRUE(script.GetSteps().empty());
}

}}  // namespace VunaSim
