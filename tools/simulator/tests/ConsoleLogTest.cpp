// The terminal shows the log at its level, each distinct entry once: to a
// user without the code's function names, to a developer who chose the
// level with them.
#include "ConsoleLog.h"

#include <gtest/gtest.h>

#include <sstream>

#include "vuna/base/Log.h"

namespace VunaSim { namespace {

// Writes the same entries each time; returns what the console showed.
std::string ShowEntries(bool showPlace, std::size_t& repeats)
{
    std::ostringstream out;
    {
        ConsoleLog console(Osp::Base::LogLevel::Exception, out, showPlace);
        Osp::Base::Log::Write(Osp::Base::LogLevel::Info, "void F()", 10, "not shown: below the level");
        for (int i = 0; i < 3; ++i) {
            Osp::Base::Log::Write(Osp::Base::LogLevel::Exception, "void F()", 20, "the server at %s failed", "x");
        }
        Osp::Base::Log::Write(Osp::Base::LogLevel::Exception, "void F()", 20, "the server at %s failed", "y");
        Osp::Base::Log::Write(Osp::Base::LogLevel::Exception, "void G()", 20, "the server at %s failed", "x");
        repeats = console.GetRepeats();
    }
    // Once it is gone it shows nothing.
    Osp::Base::Log::Write(Osp::Base::LogLevel::Exception, "void F()", 30, "after");
    return out.str();
}

TEST(ConsoleLogTest, ShowsEntriesAtItsLevelEachDistinctOneOnce)
{
    std::size_t repeats = 0;
    EXPECT_EQ("[EXCEPTION] void F():20: the server at x failed\n"
              "[EXCEPTION] void F():20: the server at y failed\n"
              "[EXCEPTION] void G():20: the server at x failed\n",
              ShowEntries(true, repeats));
    EXPECT_EQ(2u, repeats);
}

TEST(ConsoleLogTest, AUserSeesTheMessagesWithoutTheCodesFunctionNames)
{
    std::size_t repeats = 0;
    // The same message from another function is the same to a user.
    EXPECT_EQ("vuna-sim: the server at x failed\n"
              "vuna-sim: the server at y failed\n",
              ShowEntries(false, repeats));
    EXPECT_EQ(3u, repeats);
}

}}  // namespace VunaSim
