#include "FatalReport.h"

#include <cstdio>

namespace javalaunch {

std::string FormatFatalReport(const char* apiName, int errorCode, const char* message)
{
    char buffer[kFatalReportBufferSize];
    const int written =
        std::snprintf(buffer, sizeof buffer, "ERROR: API    = %s.\n   error code = %d.\n   message    = %s.\n",
                      apiName != nullptr ? apiName : "", errorCode, message != nullptr ? message : "");
    if (written < 0) {
        return std::string();
    }
    // snprintf has already cut the text and terminated it; only the length
    // it reports must be clamped to what the buffer holds.
    const std::size_t length =
        static_cast<std::size_t>(written) < sizeof buffer ? static_cast<std::size_t>(written) : sizeof buffer - 1;
    return std::string(buffer, length);
}

}  // namespace javalaunch
