// The console front-end on the button app, its standard input a pipe the
// test writes the typed lines into.
#include "ConsoleFrontEnd.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <iostream>
#include <sstream>
#include <string>

#include "ButtonSession.h"

namespace VunaSim { namespace {

using ConsoleFrontEndTest = ButtonSession;

TEST_F(ConsoleFrontEndTest, TypedStepsRunAndBadOnesAreReportedUntilTheAppEnds)
{
    ButtonHost* pHost = StartButtonSession();
    ASSERT_NE(nullptr, pHost);
    int fds[2];
    ASSERT_EQ(0, pipe(fds));
    const std::string typed = "tap Press me\n# a note\njump 3\ntap 900 900\ntap Press me\nkey softkey0\ntap Press me\n";
    ASSERT_EQ(static_cast<ssize_t>(typed.size()), write(fds[1], typed.data(), typed.size()));
    close(fds[1]);
    const int savedStdin = dup(STDIN_FILENO);
    ASSERT_EQ(STDIN_FILENO, dup2(fds[0], STDIN_FILENO));
    close(fds[0]);

    std::ostringstream errText;
    std::streambuf* savedErr = std::cerr.rdbuf(errText.rdbuf());
    const volatile std::sig_atomic_t stop = 0;
    // Ends when the app does: Exit on softkey 0 (the lines after it in the
    // same read still run, into an app that has ended).
    ConsoleFrontEnd(m_session->GetDriver(), m_session->GetRunner()).Run(stop);
    std::cerr.rdbuf(savedErr);
    dup2(savedStdin, STDIN_FILENO);
    close(savedStdin);

    EXPECT_TRUE(m_session->GetDriver().IsAppEnded());
    EXPECT_EQ(3, pHost->GetPresses());
    const std::string err = errText.str();
    EXPECT_NE(std::string::npos, err.find("vuna-sim: unknown step \"jump\"\n")) << err;
    EXPECT_NE(std::string::npos, err.find("vuna-sim: tap 900 900: the point 900,900 is not on the 480x800 screen\n"))
        << err;
}

}}  // namespace VunaSim
