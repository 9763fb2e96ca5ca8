#include "StatsWriter.h"

#include <cstdio>

namespace adserver {
namespace {

// Length of the well-formed UTF-8 sequence at text[i], or 0 when it is not one.
std::size_t Utf8SequenceLength(const std::string& text, std::size_t i)
{
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    unsigned minimum = 0;
    unsigned value = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        minimum = 0x80;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        minimum = 0x800;
        value = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        minimum = 0x10000;
        value = lead & 0x07;
    } else {
        return 0;
    }
    if (i + length > text.size()) {
        return 0;
    }
    for (std::size_t k = 1; k < length; ++k) {
        const unsigned char next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80) {
            return 0;
        }
        value = value << 6 | (next & 0x3F);
    }
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return 0;
    }
    return length;
}

void AppendField(std::string& out, const char* name, const std::string& value, bool comma = true)
{
    out += StatsWriter::Quote(name);
    out += ':';
    out += StatsWriter::Quote(value);
    if (comma) {
        out += ',';
    }
}

// Six decimals: a tenth of a metre, as the library sends positions.
std::string Degrees(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.6f", value);
    return text;
}

}  // namespace

std::string StatsWriter::Quote(const std::string& text)
{
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            const std::size_t length = Utf8SequenceLength(text, i);
            if (length == 0) {
                out += "\\ufffd";
                ++i;
            } else {
                out.append(text, i, length);
                i += length;
            }
            continue;
        }
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20 || c == 0x7F) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04x", c);
                out += escape;
            } else {
                out += static_cast<char>(c);
            }
        }
        ++i;
    }
    out += '"';
    return out;
}

std::string StatsWriter::Write(const std::vector<Report>& reports, std::int64_t reportCount,
                               const RequestCounts& counts, const std::vector<CheckinRecord>& checkins,
                               std::int64_t checkinCount)
{
    std::string out = "{\"reports\":[";
    bool first = true;
    for (const Report& r : reports) {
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
        AppendField(out, "lat", r.latitude);
        AppendField(out, "lon", r.longitude);
        AppendField(out, "latReq", r.requestLatitude);
        AppendField(out, "lonReq", r.requestLongitude);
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
        out += "\"matching\":" + std::to_string(c.matching) + '}';
    }
    out += "],\"checkinCount\":" + std::to_string(checkinCount) + "}\n";
    return out;
}

}  // namespace adserver
