// The step runner and the device driver running an app that is not the
// sample app: the button app, built in the test.
#include "StepRunner.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ButtonSession.h"
#include "ScreenTapper.h"
#include "SimScreens.h"
#include "vuna/ui/controls/Form.h"
#include "vuna/ui/controls/Frame.h"

namespace VunaSim { namespace {

// Returns the file's whole contents as raw bytes, or an empty string when the file cannot be
// opened.
std::string ReadBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

using StepRunnerTest = ButtonSession;

TEST_F(StepRunnerTest, TapsWaitsAndShotsWorkOnAnyHostApp)
{
    ButtonHost* pHost = StartButtonSession();
    ASSERT_NE(nullptr, pHost);
    DeviceDriver& driver = m_session->GetDriver();

    // The first press taps the control by its label and the second taps its centre by coordinates,
    // so two presses are counted.
    EXPECT_EQ("", Run("tap Press me"));
    const Osp::Ui::Control* pButton = driver.GetFrame()->GetCurrentForm()->GetControl(L"pressButton", false);
    ASSERT_NE(nullptr, pButton);
    const Osp::Graphics::Point centre = ScreenTapper::CentreOf(*pButton);
    EXPECT_EQ("", Run("tap " + std::to_string(centre.x) + " " + std::to_string(centre.y)));
    EXPECT_EQ(2, pHost->GetPresses());

    const std::int64_t before = driver.GetElapsedMs();
    EXPECT_EQ("", Run("wait 5"));
    // A wait moves the session's clock on by exactly 5 s × 1000 ms.
    EXPECT_EQ(before + 5000, driver.GetElapsedMs());

    EXPECT_EQ("", Run("shot first The button"));
    const std::string png = ReadBytes(m_options.shotsDir + "/first.png");
    std::string encoded;
    ASSERT_EQ(E_SUCCESS, driver.EncodeScreen(encoded));
    // The PNG written by "shot" must be byte for byte what EncodeScreen produces for the same
    // screen.
    EXPECT_EQ(png, encoded) << "the saved shot and the encoded screen differ";
    std::unique_ptr<Osp::Graphics::Bitmap> shot = ReadShot(m_options.shotsDir + "/first.png");
    ASSERT_TRUE(shot);
    // The session runs on the default options, so the shot has the high profile's 480x800 size.
    EXPECT_EQ(480, shot->GetWidth());
    EXPECT_EQ(800, shot->GetHeight());
    // Each shot adds one line to the index: the file name, a tab, then the caption.
    EXPECT_EQ("first.png\tThe button\n", ReadBytes(m_options.shotsDir + "/shots.tsv"));

    // The events: each step as it starts, and the app's form on screen.
    std::vector<std::string> steps;
    bool sawForm = false;
    for (const SimEvent& event : m_folder.ReadEvents()) {
        if (event.kind == "step") {
            steps.push_back(event.Get("text"));
        }
        sawForm = sawForm || (event.kind == "view" && event.Get("form") == "ButtonForm");
    }
    EXPECT_TRUE(sawForm);
    // There are four steps: a tap by label, a tap by coordinates, the wait and the shot. Index 1
    // is not checked because its coordinates come from the layout.
    ASSERT_EQ(4u, steps.size());
    EXPECT_EQ("tap Press me", steps[0]);
    EXPECT_EQ("wait 5", steps[2]);
}

// A caption (a page may send any text) cannot forge lines or columns in the
// shots index that the contact sheet reads.
TEST_F(StepRunnerTest, AShotsCaptionStaysOnItsOwnLineAndColumn)
{
    ASSERT_NE(nullptr, StartButtonSession());
    DeviceDriver& driver = m_session->GetDriver();
    std::string error;
    // In the expected index line, the newline becomes \n, the tab becomes a space, and CR and ESC
    // become \r and \x1b. Only the one real tab and the final newline remain.
    ASSERT_TRUE(driver.SaveShot("one", "A\ncaption\tforged.png\r\x1b[2J", error)) << error;
    EXPECT_EQ("one.png\tA\\ncaption forged.png\\r\\x1b[2J\n", ReadBytes(m_options.shotsDir + "/shots.tsv"));
}

TEST_F(StepRunnerTest, StepsTheAppCannotTakeAreRefusedWithTheirReason)
{
    ButtonHost* pHost = StartButtonSession();
    ASSERT_NE(nullptr, pHost);
    const struct {
        const char* line;
        const char* error;
    } cases[] = {
        {"host checkin 39.95 -75.16 coffee", "`host ...` steps make the sample app's calls into the library"},
        {"host persist-timer 1000", "`host ...` steps make the sample app's calls into the library"},
        {"host release", "`host ...` steps make the sample app's calls into the library"},
        {"key option", "the form on screen has no option key"},
        {"tap banner", "the form on screen has no banner"},
        {"tap 480 10", "the point 480,10 is not on the 480x800 screen"},
        {"drag 10 10 10 800", "the point 10,800 is not on the 480x800 screen"},
        {"double 480 5", "the point 480,5 is not on the 480x800 screen"},
        {"tap Press you", "nothing named or labelled \"Press you\" is on screen"},
        {"form second", "`form main|second` switches the sample app's forms; this app switches its own"},
        {"form main", "`form main|second` switches the sample app's forms; this app switches its own"},
    };
    // Run returns an empty string on success and the reason otherwise. Each reason must begin with
    // the expected text, so find must return 0.
    for (const auto& c : cases) {
        const std::string error = Run(c.line);
        EXPECT_EQ(0u, error.find(c.error)) << c.line << ": " << error;
    }
    // None of the refused steps pressed the button or ended the app.
    EXPECT_EQ(0, pHost->GetPresses());
    EXPECT_FALSE(m_session->GetDriver().IsAppEnded());

    // Exit on softkey 0 ends the app; once the session is over no step runs.
    EXPECT_EQ("", Run("key softkey0"));
    EXPECT_TRUE(m_session->GetDriver().IsAppEnded());
    m_session->Finish();
    // After Finish, every step is refused with this exact text.
    EXPECT_EQ("the app is not running", Run("tap Press me"));
}

}}  // namespace VunaSim
