#pragma once
// Speaks to the ad server: fills the URL of each request, keeps one session
// with the server and runs one transaction at a time. The response handlers
// derive from it and replace the notifications.
//
// Every text value goes into the query percent-encoded, so that a keyword
// holding "&" or "=" cannot rewrite the other parameters; texts made only of
// letters, digits and "-._~" read exactly as given. The server address is
// inserted as it is. The client password never reaches the log.

#include <cstddef>
#include <deque>
#include <string>

#include "Connection.h"
#include "RefPtr.h"
#include "Transaction.h"

// URL layouts; the first %s is the server address.
extern const char* const HOST_AD_URI_HIGH_RES;
extern const char* const HOST_AD_URI_LOW_RES;
extern const char* const HOST_CLICK_URI;
extern const char* const HOST_IMPRESSION_URI;
extern const char* const HOST_GET_CONFIG_URI;
extern const char* const HOST_AD_ADDR;
extern const char* const HOST_AD_URI;
// Complete requests against a local development server, for manual checks.
extern const char* const HOST_TEST_AD_URI;
extern const char* const HOST_TEST_CLICK_URI;

class QEXHttpEngine : public Tavro::http::Transaction::Delegate {
public:
    // What a send does while the engine's transaction still runs.
    enum class WhileRunning {
        Replace,  // the running transaction is dropped: only the newest request counts
        Queue,    // the request waits its turn: every request goes out and ends on its own
    };
    // At most this many requests wait behind a running one; a request beyond
    // them is dropped with a log line.
    static const std::size_t MAX_WAITING_REQUESTS = 32;

    explicit QEXHttpEngine(WhileRunning whileRunning = WhileRunning::Replace);
    virtual ~QEXHttpEngine();
    QEXHttpEngine(const QEXHttpEngine&) = delete;
    QEXHttpEngine& operator=(const QEXHttpEngine&) = delete;

    // Completion and any failure but "Invalid session handle." release the
    // current transaction; that one failure rebuilds the session instead.
    // Either way the next waiting request, if any, goes out.
    void TransactionCompleted(Tavro::http::Transaction* transaction) override;
    void TransactionFailed(Tavro::http::Transaction* transaction, const std::string& reason) override;
    void TransactionDataReceived(Tavro::http::Transaction* transaction, const std::string& data) override;

    // Each send replaces the current transaction (one still running is
    // dropped and reports nothing more), or waits behind it: see WhileRunning.
    // A transaction that outlives the engine reports nothing.
    void SendAdRequestHighRes(const std::string& keyword, double latitude, double longitude,
                              const std::string& partnerName, const std::string& deviceSerialNumber,
                              const std::string& requestType, const std::string& clientName,
                              const std::string& clientPassword, const std::string& serverAddress);
    void SendAdRequestLowRes(const std::string& keyword, double latitude, double longitude,
                             const std::string& partnerName, const std::string& deviceSerialNumber,
                             const std::string& requestType, const std::string& clientName,
                             const std::string& clientPassword, const std::string& serverAddress);
    void SendClickNotification(const std::string& requestType, const std::string& latitude,
                               const std::string& longitude, int actionCount, const std::string& campaignId,
                               const std::string& storeFrontId, const std::string& timeStamp,
                               const std::string& actionType, const std::string& deviceSerialNumber,
                               const std::string& clientName, const std::string& clientPassword,
                               const std::string& serverAddress, const std::string& partnerName, double requestLatitude,
                               double requestLongitude);
    void SendImpressionNotification(const std::string& latitude, const std::string& longitude, int actionCount,
                                    const std::string& campaignId, const std::string& timeStamp,
                                    const std::string& deviceSerialNumber, const std::string& clientName,
                                    const std::string& clientPassword, const std::string& serverAddress,
                                    const std::string& partnerName, double requestLatitude, double requestLongitude);
    void SendConfigurationRequest(const std::string& clientName, const std::string& clientPassword,
                                  const std::string& serverAddress, const std::string& partnerName);

    // Drops the session; the next send builds a new one.
    void ResetConnection();

    bool IsConnectionReady() const { return m_bConnectionReady; }
    const Tavro::http::Connection& GetConnection() const { return m_connection; }
    const Tavro::util::RefPtr<Tavro::http::Transaction>& GetCurrentTransaction() const { return m_pTransaction; }
    std::size_t GetWaitingRequestCount() const { return m_waiting.size(); }

private:
    void SendAdRequest(const char* format, const std::string& keyword, double latitude, double longitude,
                       const std::string& partnerName, const std::string& deviceSerialNumber,
                       const std::string& requestType, const std::string& clientName, const std::string& clientPassword,
                       const std::string& serverAddress);
    void Send(const std::string& url, const std::string& serverAddress);
    void Start(const std::string& url, const std::string& serverAddress);
    // Starts waiting requests until one runs or none is left.
    void SendWaitingRequests();
    // Lets go of the current transaction after making sure it can no longer
    // notify this engine.
    void DropTransaction();

    struct WaitingRequest {
        std::string url;
        std::string serverAddress;
    };

    const WhileRunning m_whileRunning;
    bool m_bConnectionReady = false;
    // The current transaction has been started and has not ended yet.
    bool m_bTransactionRunning = false;
    // SendWaitingRequests is on the stack: a request that fails as it starts
    // must not start the next one from inside that start.
    bool m_bSendingWaiting = false;
    Tavro::http::Connection m_connection;
    Tavro::util::RefPtr<Tavro::http::Transaction> m_pTransaction;
    std::deque<WaitingRequest> m_waiting;
};
