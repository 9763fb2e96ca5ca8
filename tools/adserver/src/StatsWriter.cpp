/*
 * Builds the JSON body of the stats answer by hand. It writes the reports array, the total report
 * count, the request counters and the check-ins array, then closes with the check-in count and a
 * newline. String fields go through JsonText::Quote, counts and ids through std::to_string, and
 * check-in positions through Degrees.
 */
#include "StatsWriter.h"

#include "JsonText.h"

#include <cstdio>

namespace adserver {
namespace {

void AppendField(std::string& out, const char* name, const std::string& value, bool comma = true)
{
    // The field name is quoted in the same way as the value.
    out += ToolsText::JsonText::Quote(name);
    out += ':';
    out += ToolsText::JsonText::Quote(value);
    if (comma) {
        out += ',';
    }
}

// Six decimals: a tenth of a metre, as the library sends positions.
std::string Degrees(double value)
{
    char text[64];
    // For example, 39.95 is written as "39.950000".
    std::snprintf(text, sizeof text, "%.6f", value);
    return text;
}

}  // namespace

std::string StatsWriter::Write(const std::vector<Report>& reports, std::int64_t reportCount,
                               const RequestCounts& counts, const std::vector<CheckinRecord>& checkins,
                               std::int64_t checkinCount)
{
    std::string out = "{\"reports\":[";
    bool first = true;
    for (const Report& r : reports) {
        // The first flag puts commas between objects only, never before the first one.
        if (!first) {
            out += ',';
        }
        first = false;
        out += "{\"id\":" + std::to_string(r.id) + ',';
        AppendField(out, "kind", r.kind);
        AppendField(out, "actionType", r.actionType);
        AppendField(out, "campaignId", r.campaignId);
        AppendField(out, "storeFrontId", r.storeFrontId);
        AppendField(out, "timeStamp", r.timeStamp);
        AppendField(out, "device", r.device);
        AppendField(out, "partner", r.partner);
        out += "\"actionCount\":" + std::to_string(r.actionCount) + ',';
        // Report positions are strings and are written quoted as received, whereas check-in
        // positions below are bare numbers.
        AppendField(out, "lat", r.latitude);
        AppendField(out, "lon", r.longitude);
        AppendField(out, "latReq", r.requestLatitude);
        AppendField(out, "lonReq", r.requestLongitude);
        // The last field passes comma = false, so no comma comes before the closing brace.
        AppendField(out, "receivedAt", r.receivedAt, false);
        out += '}';
    }
    out += "],\"reportCount\":" + std::to_string(reportCount);
    out += ",\"requests\":{\"config\":" + std::to_string(counts.config) +
           ",\"checkin\":" + std::to_string(counts.checkin) + ",\"actions\":" + std::to_string(counts.actions) + "}";
    out += ",\"checkins\":[";
    first = true;
    for (const CheckinRecord& c : checkins) {
        if (!first) {
            out += ',';
        }
        first = false;
        out += "{\"id\":" + std::to_string(c.id) + ',';
        AppendField(out, "receivedAt", c.receivedAt);
        AppendField(out, "device", c.device);
        AppendField(out, "account", c.account);
        AppendField(out, "keywords", c.keywords);
        out += "\"lat\":" + Degrees(c.latitude) + ",\"lon\":" + Degrees(c.longitude) + ',';
        AppendField(out, "campaignId", c.campaignId);
        AppendField(out, "kind", c.kind);
        AppendField(out, "reason", c.reason);
        // matching is written last and closes its object directly.
        out += "\"matching\":" + std::to_string(c.matching) + '}';
    }
    out += "],\"checkinCount\":" + std::to_string(checkinCount) + "}\n";
    return out;
}

}  // namespace adserver
