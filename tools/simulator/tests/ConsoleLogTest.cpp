// The terminal shows the log at its level, each distinct entry once.
#include "ConsoleLog.h"

#include <gtest/gtest.h>

#include <sstream>

#include "vuna/base/Log.h"

namespace VunaSim { namespace {

TEST(ConsoleLogTest, ShowsEntriesAtItsLevelEachDistinctOneOnce)
{
    std::ostringstream out;
    {
        ConsoleLog console(Osp::Base::LogLevel::Exception, out);
        Osp::Base::Log::Write(Osp::Base::LogLevel::Info, "void F()", 10, "not shown: below the level");
        for (int i = 0; i < 3; ++i) {
            Osp::Base::Log::Write(Osp::Base::LogLevel::Exception, "void F()", 20, "the server at %s failed", "x");
        }
        Osp::Base::Log::Write(Osp::Base::LogLevel::Exception, "void F()", 20, "the server at %s failed", "y");
        Osp::Base::Log::Write(Osp::Base::LogLevel::Exception, "void G()", 20, "the server at %s failed", "x");
        EXPECT_EQ(2u, console.GetRepeats());
    }
    EXPECT_EQ("[EXCEPTION] void F():20: the server at x failed\n"
              "[EXCEPTION] void F():20: the server at y failed\n"
              "[EXCEPTION] void G():20: the server at x failed\n",
              out.str());
    // Once it is gone it shows nothing.
    Osp::Base::Log::Write(Osp::Base::LogLevel::Exception, "void F()", 30, "after");
    EXPECT_EQ(std::string::npos, out.str().find("after"));
}

}}  // namespace VunaSim
