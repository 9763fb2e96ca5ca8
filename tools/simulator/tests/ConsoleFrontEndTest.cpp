// The console front-end on the button app, its standard input a pipe the
// test writes the typed lines into.
#include "ConsoleFrontEnd.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <iostream>
#include <sstream>
#include <string>

#include "ButtonSession.h"

namespace VunaSim { namespace {

volatile std::sig_atomic_t g_guardFired = 0;

void OnGuard(int)
{
    g_guardFired = 1;
}

class ConsoleFrontEndTest : public ButtonSession {
protected:
    // Runs the console on the session with typed (then the end of input) as
    // its standard input; returns what it wrote to standard error.
    std::string RunTyped(const std::string& typed)
    {
        int fds[2];
        if (pipe(fds) != 0) {
            ADD_FAILURE() << "no pipe";
            return "";
        }
        // Within the pipe's buffer, so that the write never blocks.
        EXPECT_EQ(static_cast<ssize_t>(typed.size()), write(fds[1], typed.data(), typed.size()));
        close(fds[1]);
        return RunOnInput(fds[0]);
    }

    // Runs the console with input (closed here) as its standard input; a
    // run that would not end is stopped by an alarm after a minute.
    std::string RunOnInput(int input)
    {
        const int savedStdin = dup(STDIN_FILENO);
        EXPECT_EQ(STDIN_FILENO, dup2(input, STDIN_FILENO));
        close(input);
        std::ostringstream errText;
        std::streambuf* savedErr = std::cerr.rdbuf(errText.rdbuf());
        g_guardFired = 0;
        const auto savedHandler = std::signal(SIGALRM, OnGuard);
        alarm(60);
        ConsoleFrontEnd(m_session->GetDriver(), m_session->GetRunner()).Run(g_guardFired);
        alarm(0);
        std::signal(SIGALRM, savedHandler);
        std::cerr.rdbuf(savedErr);
        dup2(savedStdin, STDIN_FILENO);
        close(savedStdin);
        EXPECT_EQ(0, g_guardFired) << "the run did not end by itself";
        return errText.str();
    }
};

TEST_F(ConsoleFrontEndTest, TypedStepsRunAndBadOnesAreReportedUntilTheAppEnds)
{
    ButtonHost* pHost = StartButtonSession();
    ASSERT_NE(nullptr, pHost);
    // Ends when the app does: Exit on softkey 0 (the lines after it in the
    // same read still run, into an app that has ended).
    const std::string err =
        RunTyped("tap Press me\n# a note\njump 3\ntap 900 900\ntap Press me\nkey softkey0\ntap Press me\n");

    EXPECT_TRUE(m_session->GetDriver().IsAppEnded());
    EXPECT_EQ(3, pHost->GetPresses());
    EXPECT_NE(std::string::npos, err.find("vuna-sim: unknown step \"jump\"\n")) << err;
    EXPECT_NE(std::string::npos, err.find("vuna-sim: tap 900 900: the point 900,900 is not on the 480x800 screen\n"))
        << err;
}

TEST_F(ConsoleFrontEndTest, TheRunEndsWithItsInputAndTheLastLineRunsWithoutALineBreak)
{
    // The session is on the virtual clock, where the device gives the loop
    // nothing to wait on: the front-end waits on the input, and its end ends
    // the run with the app still running.
    const struct {
        const char* typed;
        int presses;
    } cases[] = {
        {"", 0},
        {"tap Press me\n", 1},
        {"tap Press me\ntap Press me", 2},
        {"wait 5\n# a note\n\ntap Press me\n", 1},
    };
    for (const auto& c : cases) {
        ButtonHost* pHost = StartButtonSession();
        ASSERT_NE(nullptr, pHost);
        const std::string err = RunTyped(c.typed);
        EXPECT_EQ("", err) << c.typed;
        EXPECT_FALSE(m_session->GetDriver().IsAppEnded()) << c.typed;
        EXPECT_EQ(c.presses, pHost->GetPresses()) << c.typed;
    }
}

TEST_F(ConsoleFrontEndTest, ALineTooLongToBeAStepIsSkippedWholeAndTheNextOneRuns)
{
    ButtonHost* pHost = StartButtonSession();
    ASSERT_NE(nullptr, pHost);
    // Longer than the pipe's buffer: written from a child process so that the
    // test never blocks on it.
    const std::string typed = "tap " + std::string(70 * 1024, 'x') + "\ntap Press me\n";
    int fds[2];
    ASSERT_EQ(0, pipe(fds));
    const pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        close(fds[0]);
        std::size_t done = 0;
        while (done < typed.size()) {
            const ssize_t n = write(fds[1], typed.data() + done, typed.size() - done);
            if (n <= 0) {
                _exit(1);
            }
            done += static_cast<std::size_t>(n);
        }
        _exit(0);
    }
    close(fds[1]);
    const std::string err = RunOnInput(fds[0]);
    int status = 0;
    waitpid(writer, &status, 0);

    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(1, pHost->GetPresses());
    EXPECT_EQ("vuna-sim: a line longer than 64 KiB is no step; it is skipped\n", err);
}

}}  // namespace VunaSim
