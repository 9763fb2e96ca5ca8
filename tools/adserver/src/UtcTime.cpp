/*
 * Writes a time_t as UTC text. Format splits the time with gmtime_r and prints the six fields
 * through the caller's pattern. Iso passes an ISO 8601 pattern, and Minute keeps its first 16
 * characters, dropping ":SS" and "Z".
 */
#include "UtcTime.h"

#include <cstdio>

namespace adserver {

std::string UtcTime::Format(std::time_t when, const char* pattern)
{
    std::tm parts{};
    gmtime_r(&when, &parts);
    char text[128];  // room for any int the compiler can imagine
    std::snprintf(text, sizeof text, pattern, parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour,
                  parts.tm_min, parts.tm_sec);
    return text;
}

std::string UtcTime::Iso(std::time_t when)
{
    return Format(when, "%04d-%02d-%02dT%02d:%02d:%02dZ");
}

std::string UtcTime::Minute(std::time_t when)
{
    return Iso(when).substr(0, 16);
}

}  // namespace adserver
