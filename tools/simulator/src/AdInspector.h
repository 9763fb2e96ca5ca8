#pragma once
// The device page's ad inspector: the answer the last check-in brought (the
// ad's fields as AdFields reads them, the check-in it answered, and why the
// server chose it when the server's check-in trace in /stats says), each
// report the app sent with whether the server answered it, and the answer's
// raw text. DeviceObserver feeds it as the traffic passes; the browser
// front-end feeds it the server's /stats and sends its two messages to the
// pages when they change. Everything runs on the device's event thread.
//
// Bounded whatever the app or the server send: the last MAX_REPORTS
// reports, MAX_PENDING_CHECKINS check-ins awaiting an answer, the raw
// answer's first MAX_RAW_BYTES, and AdFields' caps on every value.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <string>

#include "AdFields.h"

namespace VunaSim {

struct AdRequest;

class AdInspector {
public:
    static constexpr std::size_t MAX_REPORTS = 20;
    static constexpr std::size_t MAX_PENDING_CHECKINS = 8;
    static constexpr std::size_t MAX_RAW_BYTES = 64 * 1024;

    // exchange: the platform's id of the exchange; t: the device's
    // milliseconds, as the events count them.
    void OnCheckinSent(std::uint64_t exchange, std::int64_t t, const AdRequest& request);
    // kind: as AdAnswer names the answer. body: the answer's start as the
    // device kept it; bodyBytes: the whole answer's size.
    void OnCheckinAnswered(std::uint64_t exchange, std::int64_t t, int status, const std::string& kind,
                           const std::string& body, std::size_t bodyBytes);
    void OnReportSent(std::uint64_t exchange, std::int64_t t, const AdRequest& request);
    void OnReportAnswered(std::uint64_t exchange, std::int64_t t, int status, const std::string& body);
    // Any exchange that failed or was cancelled: server is its origin, reason in words.
    void OnExchangeFailed(std::uint64_t exchange, std::int64_t t, const std::string& server, const std::string& reason);
    // The server's /stats (cut: only its start): its check-in trace tells
    // which campaign answered the check-in and why.
    void OnServerStats(const std::string& body, bool cut);
    // /stats could not be fetched (error in words).
    void OnServerStatsFailed(const std::string& error);

    // Goes up with every change of Message(); GetAnswerNumber with every new
    // answer, that is with every change of RawMessage().
    std::uint64_t GetVersion() const { return m_version; }
    std::uint64_t GetAnswerNumber() const { return m_answerNumber; }
    // {"type":"inspector","ad":{...},"reports":[...],...} for the page.
    std::string Message() const;
    // {"type":"answer-raw","answer":N,"bytes":B,"kept":K,"cut":C,"text":T}.
    std::string RawMessage() const;

private:
    struct Checkin {
        std::int64_t t = 0;
        std::string device;
        std::string geo;
        std::string keywords;
    };
    struct Why {
        bool told = false;
        std::string note;  // when not told: why not
        std::int64_t record = 0;
        std::string campaign;
        std::string reason;
        std::int64_t matching = 0;
        std::string receivedAt;
    };
    struct Report {
        std::uint64_t exchange = 0;
        std::int64_t t = 0;
        std::string action;
        std::string cid;
        std::string sid;
        std::string count;
        std::string tim;
        std::string lat;
        std::string lon;
        std::string outcome = "pending";  // answered, refused, failed
        int status = 0;
        std::string detail;
        std::int64_t answeredT = 0;
    };

    Report* FindReport(std::uint64_t exchange);
    void Changed() { ++m_version; }

    std::uint64_t m_version = 0;
    std::uint64_t m_answerNumber = 0;
    std::map<std::uint64_t, Checkin> m_pendingCheckins;  // by exchange
    // The last answer to a check-in.
    bool m_hasAnswer = false;
    std::int64_t m_answerT = 0;
    int m_status = 0;
    std::string m_kind;
    std::size_t m_bodyBytes = 0;
    std::string m_raw;  // at most MAX_RAW_BYTES
    Checkin m_checkin;  // the one it answered
    AdFields m_fields;
    Why m_why;
    // The trace record matched to the answer before: a later answer is
    // matched only to a later record.
    std::int64_t m_lastRecord = 0;
    // The last check-in that failed after the last answer (the banner keeps what it had).
    bool m_checkinFailed = false;
    std::int64_t m_failureT = 0;
    std::string m_failureServer;
    std::string m_failureReason;
    std::deque<Report> m_reports;  // oldest first
    std::int64_t m_reportsSent = 0;
};

}  // namespace VunaSim
