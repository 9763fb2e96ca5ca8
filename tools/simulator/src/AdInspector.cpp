/*
 * Ties each ad exchange to what the page shows. OnCheckinSent keeps a check-in's device, position
 * and keywords by exchange id; OnCheckinAnswered moves it beside the new answer, reads the
 * answer's fields and resets the server's explanation; OnServerStats then searches the /stats
 * check-in trace for the newest fitting record and stops once one is found. Reports live in a
 * bounded queue that OnReportAnswered and OnExchangeFailed update in place. Handlers call Changed
 * after altering what Message() writes, raising GetVersion.
 */
#include "AdInspector.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "AdRequest.h"
#include "JsonLine.h"
#include "Utf8Text.h"

namespace VunaSim {

namespace {

using nlohmann::json;

// The server keeps a check-in's keywords to this many bytes, escaped
// (AdService::MAX_RECORDED_KEYWORD_BYTES; the device does not link the server).
const std::size_t RECORDED_KEYWORD_BYTES = 256;
// Positions go both ways with six decimals.
const double SAME_DEGREES = 1.5e-6;

// Each new answer starts with this note, until OnServerStats or OnServerStatsFailed replaces it.
const char* const NOT_ASKED = "not told by the server yet (its check-in trace is read from /stats)";

// The first value of the element, for a short message from an error answer.
std::string ElementText(const std::string& body, const std::string& name)
{
    const std::string open = "<" + name + ">";
    const std::size_t start = body.find(open);
    // A missing open tag leaves end at npos, so the result is "", as for a missing close; the text
    // is cut to 200 bytes.
    const std::size_t end = start == std::string::npos ? start : body.find("</" + name + ">", start);
    if (end == std::string::npos) {
        return std::string();
    }
    return body.substr(start + open.size(), std::min<std::size_t>(end - start - open.size(), 200));
}

// Up to limit bytes, not ending inside a UTF-8 sequence.
std::string Prefix(const std::string& text, std::size_t limit)
{
    if (text.size() <= limit) {
        return text;
    }
    // Backs off continuation bytes but adds no mark: a limit of 65536 over a character starting at
    // byte 65535 keeps 65535 bytes.
    std::size_t size = limit;
    while (size > 0 && (static_cast<unsigned char>(text[size]) & 0xC0) == 0x80) {
        --size;
    }
    return text.substr(0, size);
}

// Example: "39.95,-75.16" gives 39.95 and -75.16; an empty geo, no comma right after the latitude,
// or anything after the longitude fails.
bool ParseGeo(const std::string& geo, double& lat, double& lon)
{
    char* end = nullptr;
    lat = std::strtod(geo.c_str(), &end);
    if (end == geo.c_str() || *end != ',') {
        return false;
    }
    const char* rest = end + 1;
    lon = std::strtod(rest, &end);
    return end != rest && *end == '\0';
}

// These three readers give "", 0 or NaN when the key is absent or of another type; a NaN position
// fails the distance test, so such a record never matches.
std::string Text(const json& record, const char* key)
{
    const auto found = record.find(key);
    return found != record.end() && found->is_string() ? found->get<std::string>() : std::string();
}

std::int64_t Number(const json& record, const char* key)
{
    const auto found = record.find(key);
    return found != record.end() && found->is_number_integer() ? found->get<std::int64_t>() : 0;
}

double Degrees(const json& record, const char* key)
{
    const auto found = record.find(key);
    return found != record.end() && found->is_number() ? found->get<double>() : NAN;
}

}  // namespace

void AdInspector::OnCheckinSent(std::uint64_t exchange, std::int64_t t, const AdRequest& request)
{
    // The library sends one request at a time; the oldest unanswered goes first.
    if (m_pendingCheckins.size() >= MAX_PENDING_CHECKINS) {
        m_pendingCheckins.erase(m_pendingCheckins.begin());
    }
    m_pendingCheckins[exchange] = Checkin{t, request.GetDecoded("deviceSerialNum"), request.GetDecoded("geoLocation"),
                                          request.GetDecoded("keywords")};
}

void AdInspector::OnCheckinAnswered(std::uint64_t exchange, std::int64_t t, int status, const std::string& kind,
                                    const std::string& body, std::size_t bodyBytes)
{
    // A check-in evicted or never seen leaves m_checkin empty: OnServerStats then says it was not
    // seen, and Message leaves the check-in out.
    const auto pending = m_pendingCheckins.find(exchange);
    if (pending != m_pendingCheckins.end()) {
        m_checkin = pending->second;
        m_pendingCheckins.erase(pending);
    } else {
        m_checkin = Checkin();
    }
    m_hasAnswer = true;
    m_answerT = t;
    m_status = status;
    m_kind = kind;
    // Takes the larger, so bytes never falls below what was kept and RawMessage's cut flag
    // compares against the real size.
    m_bodyBytes = std::max(bodyBytes, body.size());
    m_raw = Prefix(body, MAX_RAW_BYTES);
    m_fields = AdFields::Read(body);
    // The new answer is explained afresh, and a failure from before it no longer shows.
    m_why = Why();
    m_why.note = NOT_ASKED;
    m_checkinFailed = false;
    ++m_answerNumber;
    Changed();
}

void AdInspector::OnReportSent(std::uint64_t exchange, std::int64_t t, const AdRequest& request)
{
    Report report;
    report.exchange = exchange;
    report.t = t;
    report.action = request.GetDecoded("typ");
    report.cid = request.GetDecoded("cid");
    report.sid = request.GetDecoded("sid");
    report.count = request.GetDecoded("actioncount");
    report.tim = request.GetDecoded("tim");
    report.lat = request.GetDecoded("lat");
    report.lon = request.GetDecoded("lon");
    // Each value is kept to 256 bytes on a UTF-8 boundary.
    for (std::string* value :
         {&report.action, &report.cid, &report.sid, &report.count, &report.tim, &report.lat, &report.lon}) {
        *value = Prefix(*value, 256);
    }
    m_reports.push_back(report);
    // Only the newest MAX_REPORTS stay; a dropped report's later answer finds nothing in
    // FindReport and is ignored.
    if (m_reports.size() > MAX_REPORTS) {
        m_reports.pop_front();
    }
    ++m_reportsSent;
    Changed();
}

AdInspector::Report* AdInspector::FindReport(std::uint64_t exchange)
{
    for (Report& report : m_reports) {
        if (report.exchange == exchange) {
            return &report;
        }
    }
    return nullptr;
}

void AdInspector::OnReportAnswered(std::uint64_t exchange, std::int64_t t, int status, const std::string& body)
{
    Report* pReport = FindReport(exchange);
    if (pReport == nullptr) {
        return;  // one of the reports no longer kept
    }
    pReport->status = status;
    pReport->answeredT = t;
    if (status == 200) {
        pReport->outcome = "answered";
        // A CDATA value loses its first 9 bytes and its last 3: "<![CDATA[42]]>" (14 bytes) gives
        // substr(9, 2), "recorded for end user 42".
        const std::string endUser = ElementText(body, "enduserid");
        pReport->detail = endUser.find("<![CDATA[") == 0 && endUser.size() >= 12
                              ? "recorded for end user " + endUser.substr(9, endUser.size() - 12)
                              : "recorded";
    } else {
        pReport->outcome = "refused";
        const std::string error = ElementText(body, "error");
        pReport->detail = "status " + std::to_string(status) + (error.empty() ? std::string() : ": " + error);
    }
    Changed();
}

void AdInspector::OnExchangeFailed(std::uint64_t exchange, std::int64_t t, const std::string& server,
                                   const std::string& reason)
{
    // Reports are looked up first; an exchange that is neither a kept report nor a pending
    // check-in is ignored.
    if (Report* pReport = FindReport(exchange)) {
        pReport->outcome = "failed";
        pReport->answeredT = t;
        pReport->detail = server + ": " + reason;
        Changed();
        return;
    }
    const auto pending = m_pendingCheckins.find(exchange);
    if (pending == m_pendingCheckins.end()) {
        return;
    }
    m_pendingCheckins.erase(pending);
    // The failure is shown beside the last answer, which stays, until the next answer clears it.
    m_checkinFailed = true;
    m_failureT = t;
    m_failureServer = server;
    m_failureReason = reason;
    Changed();
}

void AdInspector::OnServerStats(const std::string& body, bool cut)
{
    // Nothing to explain before the first answer, and once a record is found, later /stats are
    // ignored until the next answer resets m_why.
    if (!m_hasAnswer || m_why.told) {
        return;
    }
    const Why before = m_why;
    // Parses without exceptions: invalid JSON yields a discarded value, reported below as no
    // trace, or as too long when cut.
    const json stats = json::parse(body, nullptr, false);
    const auto checkins = stats.is_object() ? stats.find("checkins") : stats.end();
    double lat = 0.0;
    double lon = 0.0;
    const bool hasGeo = ParseGeo(m_checkin.geo, lat, lon);
    if (stats.is_discarded() || !stats.is_object() || checkins == stats.end() || !checkins->is_array()) {
        m_why.note = cut ? "not told by the server: its /stats was longer than the simulator reads (1 MiB), and "
                           "its check-in trace lies beyond that"
                         : "not told by the server: its /stats has no check-in trace";
    } else if (!hasGeo || m_checkin.device.empty()) {
        m_why.note = "not told by the server: the check-in this answered was not seen";
    } else {
        const json* pFound = nullptr;
        // Keywords are compared as the server records them: cut to RECORDED_KEYWORD_BYTES, then
        // escaped.
        const std::string keywords = adserver::Utf8Text::Escaped(m_checkin.keywords.substr(0, RECORDED_KEYWORD_BYTES));
        // Expired and empty are Halvex answers too; without a campaign id of their own they match
        // any record that names a campaign.
        const bool isAd =
            m_kind == "text" || m_kind == "image" || m_kind == "halvex" || m_kind == "expired" || m_kind == "empty";
        for (const json& record : *checkins) {
            // A record must be newer than m_lastRecord, from the same device, with the same
            // keywords, and within SAME_DEGREES of the check-in on both axes.
            if (!record.is_object() || Number(record, "id") <= m_lastRecord ||
                Text(record, "device") != m_checkin.device || Text(record, "keywords") != keywords ||
                !(std::fabs(Degrees(record, "lat") - lat) < SAME_DEGREES) ||
                !(std::fabs(Degrees(record, "lon") - lon) < SAME_DEGREES)) {
                continue;
            }
            // An answer that names its campaign matches only that campaign's
            // record; a text or image ad, one of its own kind; no ad, one
            // where nothing matched.
            const std::string campaign = Text(record, "campaignId");
            bool same = campaign.empty();
            if (!m_fields.campaignId.empty()) {
                same = campaign == m_fields.campaignId;
            } else if (m_kind == "text" || m_kind == "image") {
                same = Text(record, "kind") == m_kind;
            } else if (isAd) {
                same = !campaign.empty();
            }
            if (!same) {
                continue;
            }
            // The fitting record with the highest id wins: with records 7 and 9 both fitting, 9 is
            // told.
            if (pFound == nullptr || Number(record, "id") > Number(*pFound, "id")) {
                pFound = &record;
            }
        }
        if (pFound == nullptr) {
            m_why.note = "not told by the server: its check-in trace in /stats has no record of this check-in (a "
                         "server started without --open-stats lists none)";
        } else {
            m_why.told = true;
            m_why.note.clear();
            m_why.record = Number(*pFound, "id");
            m_why.campaign = Prefix(Text(*pFound, "campaignId"), 256);
            m_why.reason = Prefix(Text(*pFound, "reason"), 1024);
            m_why.matching = Number(*pFound, "matching");
            m_why.receivedAt = Prefix(Text(*pFound, "receivedAt"), 64);
            // Remembered so the next answer cannot be matched to this record or an older one.
            m_lastRecord = m_why.record;
        }
    }
    // Calls Changed only when told or the note differs, so polling /stats with the same outcome
    // leaves the version as it is.
    if (m_why.told != before.told || m_why.note != before.note) {
        Changed();
    }
}

void AdInspector::OnServerStatsFailed(const std::string& error)
{
    if (!m_hasAnswer || m_why.told) {
        return;
    }
    const std::string note = "not told by the server: " + Prefix(error, 512);
    // A repeated failure with the same text leaves the version as it is.
    if (note != m_why.note) {
        m_why.note = note;
        Changed();
    }
}

// The "ad" object appears only after an answer; its check-in only when one was seen, and its why
// carries either the record's fields or the note.
std::string AdInspector::Message() const
{
    JsonLine message;
    message.Add("type", "inspector");
    if (m_hasAnswer) {
        JsonLine ad;
        ad.Add("answer", static_cast<std::int64_t>(m_answerNumber))
            .Add("t", m_answerT)
            .Add("status", m_status)
            .Add("kind", m_kind)
            .Add("bytes", static_cast<std::int64_t>(m_bodyBytes));
        if (!m_checkin.geo.empty()) {
            ad.Add("checkin", JsonLine()
                                  .Add("t", m_checkin.t)
                                  .Add("device", m_checkin.device)
                                  .Add("geo", m_checkin.geo)
                                  .Add("keywords", m_checkin.keywords));
        }
        m_fields.AddTo(ad);
        JsonLine why;
        why.Add("told", m_why.told);
        if (m_why.told) {
            why.Add("record", m_why.record)
                .Add("campaign", m_why.campaign)
                .Add("reason", m_why.reason)
                .Add("matching", m_why.matching)
                .Add("receivedAt", m_why.receivedAt);
        } else {
            why.Add("note", m_why.note);
        }
        ad.Add("why", why);
        message.Add("ad", ad);
    }
    if (m_checkinFailed) {
        message.Add("checkinFailure",
                    JsonLine().Add("t", m_failureT).Add("server", m_failureServer).Add("reason", m_failureReason));
    }
    std::vector<JsonLine> reports;
    for (const Report& r : m_reports) {
        JsonLine report;
        report.Add("t", r.t)
            .Add("action", r.action)
            .Add("cid", r.cid)
            .Add("sid", r.sid)
            .Add("count", r.count)
            .Add("tim", r.tim)
            .Add("lat", r.lat)
            .Add("lon", r.lon)
            .Add("outcome", r.outcome);
        if (r.outcome != "pending") {
            report.Add("answeredT", r.answeredT).Add("detail", r.detail);
        }
        // A failed exchange leaves status 0, so only answered or refused reports carry one.
        if (r.status != 0) {
            report.Add("status", r.status);
        }
        reports.push_back(report);
    }
    message.Add("reports", reports).Add("reportsSent", m_reportsSent);
    return message.ToString();
}

// kept may be below bytes: a 100000-byte answer keeps at most its first 65536 bytes, and cut is
// true.
std::string AdInspector::RawMessage() const
{
    return JsonLine()
        .Add("type", "answer-raw")
        .Add("answer", static_cast<std::int64_t>(m_answerNumber))
        .Add("bytes", static_cast<std::int64_t>(m_bodyBytes))
        .Add("kept", static_cast<std::int64_t>(m_raw.size()))
        .Add("cut", m_raw.size() < m_bodyBytes)
        .Add("text", m_raw)
        .ToString();
}

}  // namespace VunaSim
