#pragma once

#include <ctime>
#include <string>

namespace adserver {

// Times as the server writes them for people and its records: ISO 8601, UTC.
class UtcTime {
public:
    // "2023-11-14T22:13:20Z".
    static std::string Iso(std::time_t when);
    // "2023-11-14T22:13": the minute the time falls in, as ReportMinute names it.
    static std::string Minute(std::time_t when);
    // The time's year, month, day, hour, minute and second, in this order, through a printf
    // pattern taking six ints ("%04d.%02d.%02d.%02d.%02d.%02d").
    static std::string Format(std::time_t when, const char* pattern);

    UtcTime() = delete;
};

}  // namespace adserver
