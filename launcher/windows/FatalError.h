#pragma once

namespace javalaunch {

// Prints the fatal report for the last error of the named call on standard
// output and ends the process with that error as its exit code. The names are
// the ones developers grep their logs for, misspellings included.
[[noreturn]] void ReportFatalApiError(const char* apiName);

}  // namespace javalaunch
