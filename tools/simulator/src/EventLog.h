#pragma once
// The simulator's record of what happened: one JSON object per line, each
// with "t" (simulated milliseconds since the start) and "kind", and the
// counts the closing summary prints.

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <functional>
#include <map>
#include <string>

#include "JsonLine.h"

namespace VunaSim {

class EventLog {
public:
    // Without Open the events are only counted.
    bool Open(const std::string& path, std::string& error);

    void Write(std::int64_t t, const std::string& kind, const JsonLine& fields);
    // Told every line as it is written (with or without a file), on the
    // writer's thread; an empty function stops that.
    typedef std::function<void(const std::string& line)> LineListener;
    void SetLineListener(LineListener listener) { m_onLine = std::move(listener); }

    // Counted by kind of request, type of answer and type of report.
    void CountRequest(const std::string& kind) { ++m_requests[kind]; }
    void CountAnswer(const std::string& type) { ++m_answers[type]; }
    void CountReport(const std::string& action) { ++m_reports[action]; }
    // An exchange that failed, by its server ("http://host:port") and the
    // reason in words; past MAX_FAILURE_KINDS pairs, the rest are counted
    // together.
    void CountFailure(const std::string& server, const std::string& reason);
    static constexpr std::size_t MAX_FAILURE_KINDS = 16;
    const std::map<std::string, int>& GetRequests() const { return m_requests; }
    const std::map<std::string, int>& GetAnswers() const { return m_answers; }
    const std::map<std::string, int>& GetReports() const { return m_reports; }

    // Three lines: requests by kind, answers by type, reports by action;
    // then a line for each server and reason of the failed exchanges.
    std::string Summary() const;

private:
    std::ofstream m_file;
    LineListener m_onLine;
    std::map<std::string, int> m_requests;
    std::map<std::string, int> m_answers;
    std::map<std::string, int> m_reports;
    std::map<std::string, int> m_failures;  // by "server: reason"
};

}  // namespace VunaSim
