/*
 * Tests the logging macros against two sinks. Each AppLog, AppLogDebug or AppLogException call
 * records an entry (level, function signature, line, message) in every LogCapture alive at that
 * moment. The threshold decides only what also reaches standard error. The fixture saves the
 * threshold before each test, then restores it and drops all registered secrets afterwards, so a
 * test that changes either leaves the next one unaffected. Secret masking is checked through
 * Log::Redact and through both sinks. A parameterised suite checks how the level variable in the
 * environment maps to a threshold.
 */
#include "vuna/base/Log.h"
#include "vuna/device/DeviceLog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using Osp::Base::Log;
using VunaDevice::LogCapture;
using VunaDevice::LogEntry;
using Osp::Base::LogLevel;

namespace logtest {

// Emits one entry and tells the line it came from.
int EmitFromHere(int value)
{
    // The entry records the line of this call, and the return below computes it as __LINE__ - 1,
    // so the two statements must stay on adjacent lines or the line check in the first test fails.
    AppLog("value is %d", value);
    return __LINE__ - 1;
}

}  // namespace logtest

namespace {

class LogTest : public testing::Test {
protected:
    // The threshold is read through Log but restored through DeviceLog in TearDown; both must
    // refer to the same setting for the restore to undo a test's change.
    void SetUp() override { m_saved = Log::GetThreshold(); }
    void TearDown() override
    {
        // All tests run in one process, so without this restore and ClearSecrets a threshold or
        // AddSecret from one test would change what later tests see.
        VunaDevice::DeviceLog::SetThreshold(m_saved);
        VunaDevice::DeviceLog::ClearSecrets();
    }

private:
    // The default matters only if SetUp never ran; SetUp overwrites it.
    LogLevel m_saved = LogLevel::Info;
};

TEST_F(LogTest, EntryCarriesSignatureLineAndMessage)
{
    // None keeps standard error quiet while captures still record, as the threshold table below
    // shows.
    VunaDevice::DeviceLog::SetThreshold(LogLevel::None);
    // A capture sees only entries emitted while it exists, so it must be created before the
    // logging call.
    VunaDevice::LogCapture capture;
    const int line = logtest::EmitFromHere(42);
    ASSERT_EQ(1u, capture.Entries().size());
    const VunaDevice::LogEntry& entry = capture.Entries()[0];
    EXPECT_EQ(LogLevel::Info, entry.level);
    // The function field holds the full qualified signature, with return and parameter types, not
    // the bare name.
    EXPECT_EQ("int logtest::EmitFromHere(int)", entry.function);
    EXPECT_EQ(line, entry.line);
    EXPECT_EQ("value is 42", entry.message);
    // Has needs both the level and the whole message to match, so the prefix "value is" fails;
    // Contains matches any substring, so "is 4" is found and "43" is not.
    EXPECT_TRUE(capture.Has(LogLevel::Info, "value is 42"));
    EXPECT_FALSE(capture.Has(LogLevel::Exception, "value is 42"));
    EXPECT_FALSE(capture.Has(LogLevel::Info, "value is"));
    EXPECT_TRUE(capture.Contains("is 4"));
    EXPECT_FALSE(capture.Contains("43"));
}

TEST_F(LogTest, StandardErrorLineHasTagFunctionAndLine)
{
    // Debug is the lowest threshold, so the exception entry is certain to reach standard error.
    VunaDevice::DeviceLog::SetThreshold(LogLevel::Debug);
    VunaDevice::LogCapture capture;
    testing::internal::CaptureStderr();
    AppLogException("failed with %s\n", "E_TIMEOUT");
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_EQ(1u, capture.Entries().size());
    const VunaDevice::LogEntry& entry = capture.Entries()[0];
    // The trailing newline stays in the entry but is not doubled on the console.
    EXPECT_EQ("failed with E_TIMEOUT\n", entry.message);
    // The console line is the bracketed level tag, the function, a colon, the line number, a colon
    // and space, then the message.
    EXPECT_EQ("[EXCEPTION] " + entry.function + ":" + std::to_string(entry.line) + ": failed with E_TIMEOUT\n", err);
}

TEST_F(LogTest, ThresholdFiltersStandardErrorButNotCaptures)
{
    // Levels rank Debug, Info, Exception, None, and an entry is shown when its level is at or
    // above the threshold; for example, at Info the d-entry is hidden while the i-entry and
    // x-entry are shown.
    struct Case {
        LogLevel threshold;
        bool debugShown;
        bool infoShown;
        bool exceptionShown;
    } const cases[] = {
        {LogLevel::Debug, true, true, true},
        {LogLevel::Info, false, true, true},
        {LogLevel::Exception, false, false, true},
        {LogLevel::None, false, false, false},
    };
    for (const Case& c : cases) {
        VunaDevice::DeviceLog::SetThreshold(c.threshold);
        EXPECT_EQ(c.threshold, Log::GetThreshold());
        VunaDevice::LogCapture capture;
        testing::internal::CaptureStderr();
        AppLogDebug("d-entry");
        AppLog("i-entry");
        AppLogException("x-entry");
        const std::string err = testing::internal::GetCapturedStderr();
        // Converted to int so a failing expectation prints the threshold as a number.
        const int threshold = static_cast<int>(c.threshold);
        EXPECT_EQ(c.debugShown, err.find("[DEBUG] ") != std::string::npos) << threshold;
        EXPECT_EQ(c.debugShown, err.find("d-entry") != std::string::npos) << threshold;
        EXPECT_EQ(c.infoShown, err.find("[INFO] ") != std::string::npos) << threshold;
        EXPECT_EQ(c.infoShown, err.find("i-entry") != std::string::npos) << threshold;
        EXPECT_EQ(c.exceptionShown, err.find("[EXCEPTION] ") != std::string::npos) << threshold;
        EXPECT_EQ(c.exceptionShown, err.find("x-entry") != std::string::npos) << threshold;
        // Captures record every entry whatever the threshold, even at None.
        EXPECT_TRUE(capture.Has(LogLevel::Debug, "d-entry"));
        EXPECT_TRUE(capture.Has(LogLevel::Info, "i-entry"));
        EXPECT_TRUE(capture.Has(LogLevel::Exception, "x-entry"));
    }
}

// The inner capture is created after "first", so it holds only "second"; the outer one keeps
// receiving after the inner is destroyed and ends with all three; Clear empties only the capture
// it is called on.
TEST_F(LogTest, NestedCapturesEachSeeEntriesWhileTheyLive)
{
    VunaDevice::DeviceLog::SetThreshold(LogLevel::None);
    VunaDevice::LogCapture outer;
    AppLog("first");
    {
        VunaDevice::LogCapture inner;
        AppLog("second");
        EXPECT_EQ(1u, inner.Entries().size());
        EXPECT_TRUE(inner.Has(LogLevel::Info, "second"));
    }
    AppLog("third");
    ASSERT_EQ(3u, outer.Entries().size());
    EXPECT_EQ("third", outer.Entries()[2].message);
    outer.Clear();
    EXPECT_TRUE(outer.Entries().empty());
}

TEST_F(LogTest, LongMessagesAreKeptWhole)
{
    VunaDevice::DeviceLog::SetThreshold(LogLevel::None);
    VunaDevice::LogCapture capture;
    // Twenty thousand characters show that the message is not cut to a fixed buffer size.
    const std::string longText(20000, 'q');
    AppLog("<%s>", longText.c_str());
    ASSERT_EQ(1u, capture.Entries().size());
    EXPECT_EQ("<" + longText + ">", capture.Entries()[0].message);
}

TEST_F(LogTest, SecretsAreHiddenRawAndPercentEncoded)
{
    VunaDevice::DeviceLog::SetThreshold(LogLevel::Info);
    // The secret is registered before logging; both its raw form and its percent-encoded form are
    // replaced by eight asterisks, in the entry and on standard error alike.
    Log::AddSecret("p@ss word/&1");
    VunaDevice::LogCapture capture;
    testing::internal::CaptureStderr();
    AppLog("GET /checkin?pwd=%s&raw=%s", "p%40ss%20word%2F%261", "p@ss word/&1");
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_EQ(1u, capture.Entries().size());
    EXPECT_EQ("GET /checkin?pwd=********&raw=********", capture.Entries()[0].message);
    // "ss" occurs in both forms of the secret, so its absence shows no fragment of either leaked
    // to the console.
    EXPECT_EQ(std::string::npos, err.find("ss"));
    EXPECT_NE(std::string::npos, err.find("pwd=********&raw=********"));
}

TEST_F(LogTest, LongerSecretIsHiddenWhole)
{
    Log::AddSecret("abc");
    Log::AddSecret("abcdef");
    // If "abc" were masked first, "xabcdefy" would become "x********defy"; the expected text shows
    // the longer secret is matched whole.
    EXPECT_EQ("x********y ********", Log::Redact("xabcdefy abc"));
}

TEST_F(LogTest, RedactLeavesTextWithoutSecretsAlone)
{
    EXPECT_EQ("no secrets yet", Log::Redact("no secrets yet"));
    Log::AddSecret("");  // ignored rather than matching everywhere
    EXPECT_EQ("still plain", Log::Redact("still plain"));
    Log::AddSecret("hunter2");
    EXPECT_EQ("pw ******** and ********", Log::Redact("pw hunter2 and hunter2"));
    // RemoveSecret drops one secret, while ClearSecrets below drops all of them, so "a" and "b" no
    // longer get masked.
    Log::RemoveSecret("hunter2");
    EXPECT_EQ("pw hunter2", Log::Redact("pw hunter2"));
    Log::AddSecret("a");
    Log::AddSecret("b");
    VunaDevice::DeviceLog::ClearSecrets();
    EXPECT_EQ("ab", Log::Redact("ab"));
}

struct EnvironmentCase {
    const char* value;  // null: the variable is unset
    LogLevel expected;
};

class LogEnvironmentTest : public testing::TestWithParam<EnvironmentCase> {};

// The threshold is read from the environment only once per process, so each
// case runs in a fresh child process.
TEST_P(LogEnvironmentTest, ThresholdComesFromTheEnvironment)
{
    // In the threadsafe style the child re-runs the test from its start, so the setenv or unsetenv
    // below happens again in the child before its first log call reads the variable.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const EnvironmentCase c = GetParam();
    if (c.value != nullptr) {
        setenv("VUNA_LOG_LEVEL", c.value, 1);
    } else {
        unsetenv("VUNA_LOG_LEVEL");
    }
    // The child adds 1, 2 or 4 for each of the debug, info and exception entries seen on standard
    // error and exits with the sum, or with 100 if the threshold itself is wrong; so Debug expects
    // 7, Info 6, Exception 4 and None 0.
    EXPECT_EXIT(
        {
            testing::internal::CaptureStderr();
            AppLogDebug("d-entry");
            AppLog("i-entry");
            AppLogException("x-entry");
            const std::string err = testing::internal::GetCapturedStderr();
            const int shown = (err.find("d-entry") != std::string::npos ? 1 : 0) +
                              (err.find("i-entry") != std::string::npos ? 2 : 0) +
                              (err.find("x-entry") != std::string::npos ? 4 : 0);
            std::exit(Log::GetThreshold() == c.expected ? shown : 100);
        },
        testing::ExitedWithCode(c.expected == LogLevel::Debug       ? 7
                                : c.expected == LogLevel::Info      ? 6
                                : c.expected == LogLevel::Exception ? 4
                                                                    : 0),
        "");
    // Unset in the parent so later tests in this process do not inherit the variable.
    unsetenv("VUNA_LOG_LEVEL");
}

// The cases show the level name is matched without regard to case, and an unknown value such as
// "loud", or no variable at all, falls back to Info.
INSTANTIATE_TEST_SUITE_P(
    Levels, LogEnvironmentTest,
    testing::Values(EnvironmentCase{"debug", LogLevel::Debug}, EnvironmentCase{"INFO", LogLevel::Info},
                    EnvironmentCase{"Exception", LogLevel::Exception}, EnvironmentCase{"none", LogLevel::None},
                    EnvironmentCase{"loud", LogLevel::Info}, EnvironmentCase{nullptr, LogLevel::Info}));

}  // namespace
