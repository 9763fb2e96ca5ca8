/*
 * Checks the assert reporter: one call writes exactly four Debug log lines naming the failed
 * expression, file, function and line, in that order, and then returns; the format text and its
 * arguments never reach the log. Null texts are written as "(null)" rather than read.
 */
#include <gtest/gtest.h>

#include "QEXUtil.h"
#include "vuna/base/Log.h"
#include "vuna/device/DeviceLog.h"

// Declared again with C linkage in a namespace of its own: this only links
// when the library exports the undecorated name.
namespace undecorated {
extern "C" void assertfAdInternal(const char* file, const char* function, int line, const char* expression,
                                  const char* format, ...);
}

namespace {

using VunaDevice::LogCapture;
using Osp::Base::LogLevel;

TEST(QEXUtilAssertTest, WritesFourDebugLinesAndReturns)
{
    VunaDevice::LogCapture capture;
    undecorated::assertfAdInternal("QEXService.cpp", "void Tavro::QEXService::Draw()", 212, "m_pForm != null",
                                   "form %d missing", 3);
    const char* const expected[] = {
        "Assert failed: m_pForm != null\n",
        "File: QEXService.cpp\n",
        "Function: void Tavro::QEXService::Draw()\n",
        "Line: 212\n",
    };
    ASSERT_EQ(4u, capture.Entries().size());
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(LogLevel::Debug, capture.Entries()[i].level) << i;
        EXPECT_EQ(expected[i], capture.Entries()[i].message) << i;
    }
    EXPECT_FALSE(capture.Contains("form 3 missing")) << "the format text is not used";
}

TEST(QEXUtilAssertTest, NullTextsAreReportedNotDereferenced)
{
    VunaDevice::LogCapture capture;
    // Every pointer is null and the line is negative: four lines still come out, with the line
    // number printed as given.
    assertfAdInternal(nullptr, nullptr, -1, nullptr, nullptr);
    ASSERT_EQ(4u, capture.Entries().size());
    EXPECT_EQ("Assert failed: (null)\n", capture.Entries()[0].message);
    EXPECT_EQ("Line: -1\n", capture.Entries()[3].message);
}

}  // namespace
