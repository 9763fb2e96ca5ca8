/*
 * Writes events as JSON lines to a file and/or a listener, and turns the per-kind counts into the
 * closing summary text. Counting never depends on Open or a listener: Write only formats and
 * outputs.
 */
#include "EventLog.h"

#include <cerrno>
#include <cstring>

namespace VunaSim {

namespace {

// Example: {"checkin": 2, "config": 1} gives "3 (checkin 2, config 1)", in the map's key order; an
// empty map gives "none".
std::string CountsText(const std::map<std::string, int>& counts)
{
    if (counts.empty()) {
        return "none";
    }
    std::string text;
    int total = 0;
    for (const auto& entry : counts) {
        if (!text.empty()) {
            text += ", ";
        }
        text += entry.first + " " + std::to_string(entry.second);
        total += entry.second;
    }
    return std::to_string(total) + " (" + text + ")";
}

}  // namespace

bool EventLog::Open(const std::string& path, std::string& error)
{
    // Truncates, so an existing file from an earlier run is overwritten.
    m_file.open(path, std::ios::out | std::ios::trunc);
    if (!m_file) {
        error = "cannot write the events file " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

void EventLog::Write(std::int64_t t, const std::string& kind, const JsonLine& fields)
{
    // With neither a file nor a listener, the line is not even formatted.
    if (!m_file.is_open() && !m_onLine) {
        return;
    }
    JsonLine line;
    // "t" and "kind" always come first, followed by the caller's fields in their own order.
    line.Add("t", t).Add("kind", kind).Merge(fields);
    const std::string text = line.ToString();
    if (m_file.is_open()) {
        m_file << text << '\n';
        // A run that ends badly still leaves its events behind.
        m_file.flush();
    }
    if (m_onLine) {
        m_onLine(text);
    }
}

void EventLog::CountFailure(const std::string& server, const std::string& reason)
{
    const std::string key = server + ": " + reason;
    // A pair already counted keeps counting. Once 16 distinct keys exist, new pairs go to one
    // shared key, which can make the map hold 17 entries.
    if (m_failures.size() >= MAX_FAILURE_KINDS && m_failures.count(key) == 0) {
        ++m_failures["other servers or reasons"];
        return;
    }
    ++m_failures[key];
}

std::string EventLog::Summary() const
{
    std::string text = "  requests: " + CountsText(m_requests) + "\n" + "  answers:  " + CountsText(m_answers) + "\n" +
                       "  reports:  " + CountsText(m_reports) + "\n";
    for (const auto& failure : m_failures) {
        text += "  failed:   " + failure.first + " (" + std::to_string(failure.second) +
                (failure.second == 1 ? " exchange)\n" : " exchanges)\n");
    }
    return text;
}

}  // namespace VunaSim
