/*
 * Tests FormatFatalReport's three-field layout. Each field ends with ".\n", and the system message
 * is inserted verbatim, its own CRLF included. A null message leaves its field empty, and the
 * whole report is cut to one less than kFatalReportBufferSize.
 */
#include "FatalReport.h"

#include <gtest/gtest.h>

#include <string>

namespace javalaunch { namespace {

TEST(FatalReportTest, FormatsApiCodeAndMessage)
{
    EXPECT_EQ(FormatFatalReport("CreateProcess", 2, "The system cannot find the file specified.\r\n"),
              "ERROR: API    = CreateProcess.\n"
              "   error code = 2.\n"
              "   message    = The system cannot find the file specified.\r\n.\n");
}

TEST(FatalReportTest, AMissingMessageLeavesItsFieldEmpty)
{
    EXPECT_EQ(FormatFatalReport("DupliateHandle", 6, nullptr),
              "ERROR: API    = DupliateHandle.\n   error code = 6.\n   message    = .\n");
}

TEST(FatalReportTest, ALongReportIsCutToItsBuffer)
{
    // The 2000-character message overflows, so only the head survives intact and the closing ".\n"
    // is cut along with the rest of the tail.
    const std::string message(2000, 'm');
    const std::string report = FormatFatalReport("ReadFile", 1117, message.c_str());
    const std::string head = "ERROR: API    = ReadFile.\n   error code = 1117.\n   message    = ";
    ASSERT_EQ(report.size(), kFatalReportBufferSize - 1);
    EXPECT_EQ(report.substr(0, head.size()), head);
    EXPECT_EQ(report.substr(head.size()), std::string(report.size() - head.size(), 'm'));
}

TEST(FatalReportTest, AReportThatJustFitsIsKeptWhole)
{
    const std::string head = "ERROR: API    = ReadFile.\n   error code = 5.\n   message    = ";
    const std::string tail = ".\n";
    // Sized so that head, message and tail add up to exactly kFatalReportBufferSize - 1
    // characters, the longest report that is kept whole.
    const std::string message(kFatalReportBufferSize - 1 - head.size() - tail.size(), 'm');
    EXPECT_EQ(FormatFatalReport("ReadFile", 5, message.c_str()), head + message + tail);
}

}}  // namespace javalaunch
