#pragma once
// The platform log. Every entry carries the emitting function's full
// signature and source line, then a printf-style message. Entries at or above
// the threshold go to standard error with a level tag; the threshold comes
// from the environment variable VUNA_LOG_LEVEL (debug, info, exception, none;
// default info). Whoever watches the device sees every entry whatever the
// threshold (vuna/hooks/LogHooks.h).
//
// Secrets registered with AddSecret (the client password) never leave the
// logger: each occurrence, raw or percent-encoded, is replaced by "********"
// before the entry is written or captured.

#include <string>

namespace Osp { namespace Base {

enum class LogLevel { Debug = 0, Info = 1, Exception = 2, None = 3 };

class Log {
public:
    static void Write(LogLevel level, const char* function, int line, const char* format, ...)
        __attribute__((format(printf, 4, 5)));

    // Entries below the threshold are not shown (the device sets it).
    static LogLevel GetThreshold();

    // An empty secret is ignored. Secrets stay registered until removed.
    static void AddSecret(const std::string& secret);
    static void RemoveSecret(const std::string& secret);
    // The text with every registered secret replaced, for callers that must
    // show a text that may hold one (an error message quoting a URL).
    static std::string Redact(const std::string& text);

    Log() = delete;
};

}}  // namespace Osp::Base

#define AppLog(...) ::Osp::Base::Log::Write(::Osp::Base::LogLevel::Info, __PRETTY_FUNCTION__, __LINE__, __VA_ARGS__)
#define AppLogException(...)                                                                                           \
    ::Osp::Base::Log::Write(::Osp::Base::LogLevel::Exception, __PRETTY_FUNCTION__, __LINE__, __VA_ARGS__)
#define AppLogDebug(...)                                                                                               \
    ::Osp::Base::Log::Write(::Osp::Base::LogLevel::Debug, __PRETTY_FUNCTION__, __LINE__, __VA_ARGS__)
