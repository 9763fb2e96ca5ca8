// The closing summary: the counts, and the failed exchanges by server and
// reason, bounded however many servers fail.
#include "EventLog.h"

#include <gtest/gtest.h>

#include <string>

namespace VunaSim { namespace {

// An empty log prints "none" on each count line and no "failed" line; failures with the same
// server and reason fold into one line, whose count reads "1 exchange" in the singular and "2
// exchanges" past one.
TEST(EventLogTest, TheSummaryCountsFailuresByServerAndReason)
{
    EventLog events;
    EXPECT_EQ("  requests: none\n  answers:  none\n  reports:  none\n", events.Summary());
    events.CountRequest("checkin");
    events.CountFailure("http://127.0.0.1:9", "nothing answers there");
    events.CountFailure("http://127.0.0.1:9", "nothing answers there");
    events.CountFailure("http://pictures.example.com", "the host name does not resolve");
    EXPECT_EQ("  requests: 1 (checkin 1)\n  answers:  none\n  reports:  none\n"
              "  failed:   http://127.0.0.1:9: nothing answers there (2 exchanges)\n"
              "  failed:   http://pictures.example.com: the host name does not resolve (1 exchange)\n",
              events.Summary());
}

TEST(EventLogTest, PastItsBoundFailuresAreCountedTogether)
{
    EventLog events;
    // With MAX_FAILURE_KINDS + 5 distinct servers, the first MAX_FAILURE_KINDS each get a line of
    // their own and the 5 beyond share the one "other servers or reasons" line.
    for (std::size_t i = 0; i < EventLog::MAX_FAILURE_KINDS + 5; ++i) {
        events.CountFailure("http://host" + std::to_string(i), "timed out");
    }
    // One already known still counts as itself.
    events.CountFailure("http://host0", "timed out");
    const std::string summary = events.Summary();
    // The shared line counts exactly 5, so the repeat of host0 went to host0's own line and not to
    // the overflow.
    EXPECT_NE(std::string::npos, summary.find("  failed:   other servers or reasons (5 exchanges)\n")) << summary;
    EXPECT_NE(std::string::npos, summary.find("  failed:   http://host0: timed out (2 exchanges)\n")) << summary;
    // host20 is index 20, so this check holds only while MAX_FAILURE_KINDS is at most 20.
    EXPECT_EQ(std::string::npos, summary.find("http://host20")) << summary;
}

}}  // namespace VunaSim
