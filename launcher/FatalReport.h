#pragma once

#include <cstddef>
#include <string>

namespace javalaunch {

// The fatal report is formatted into a buffer of this size, terminator included.
constexpr std::size_t kFatalReportBufferSize = 512;

// "ERROR: API    = <api>.\n   error code = <code>.\n   message    = <message>.\n"
// A report that does not fit is cut to its first 511 bytes; the system message
// is the only part that can grow that long.
std::string FormatFatalReport(const char* apiName, int errorCode, const char* message);

}  // namespace javalaunch
