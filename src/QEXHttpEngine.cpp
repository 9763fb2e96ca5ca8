/*
 * Builds the ad server's request URLs from printf-style templates, percent-encoding each text
 * value, and runs them one transaction at a time over a single connection. Send either starts a
 * request at once or, for an engine that queues, holds it in a bounded waiting list.
 * TransactionCompleted and TransactionFailed clear the running state and call SendWaitingRequests,
 * which starts waiting requests in the order they came. Start initializes the connection when it
 * is not ready, replaces any previous transaction and becomes the new one's delegate. Passwords
 * are handed to the log as secrets and masked in every URL this file logs.
 */
#include "QEXHttpEngine.h"

#include <exception>

#include <boost/format.hpp>

#include "vuna/base/Log.h"

using Tavro::http::Transaction;
using Tavro::util::RefPtr;

namespace {
// Also the text of HOST_AD_URI.
const char AD_URI_HIGH_RES_TEXT[] =
    "%s/rest/ad/xml?siteId=2158&keywords=%s&geoLocation=%f,%f&partnerName=%s&deviceSerialNum=%s&a=%s"
    "&clientName=%s&clientPassword=%s&bannerSizes=104&imageSizes=203&couponSizes=303&iconsizes=4&imageType=binary";
}  // namespace

// The high- and low-resolution templates differ only in the bannerSizes, imageSizes, couponSizes
// and iconsizes values. Both take, in order: server, keyword, latitude, longitude, partner, serial
// number, request type, client name and password.
const char* const HOST_AD_URI_HIGH_RES = AD_URI_HIGH_RES_TEXT;
const char* const HOST_AD_URI_LOW_RES =
    "%s/rest/ad/xml?siteId=2158&keywords=%s&geoLocation=%f,%f&partnerName=%s&deviceSerialNum=%s&a=%s"
    "&clientName=%s&clientPassword=%s&bannerSizes=103&imageSizes=202&couponSizes=302&iconsizes=3&imageType=binary";
// Fifteen arguments: lon comes before lat, actioncount is the one %d, and the two request
// coordinates are the %f values at the end.
const char* const HOST_CLICK_URI =
    "%s/rest/ad/xml?a=%s&lon=%s&lat=%s&actioncount=%d&cid=%s&sid=%s&tim=%s&typ=%s&prm=here&deviceSerialNum=%s"
    "&clientName=%s&clientPassword=%s&partnerName=%s&lat_req=%f&lon_req=%f";
// Like the click template without the a, sid and typ values, since the action and type are fixed
// here: twelve arguments.
const char* const HOST_IMPRESSION_URI =
    "%s/rest/ad/xml?a=enduseractions&lon=%s&lat=%s&actioncount=%d&cid=%s&tim=%s&typ=IMPRESSION&prm=here"
    "&deviceSerialNum=%s&clientName=%s&clientPassword=%s&partnerName=%s&lat_req=%f&lon_req=%f";
const char* const HOST_GET_CONFIG_URI = "%s/rest/ad/xml?a=sdkconfigxml&clientName=%s&clientPassword=%s&partnerName=%s";
const char* const HOST_AD_ADDR = "%s/openls";
const char* const HOST_AD_URI = AD_URI_HIGH_RES_TEXT;
// Complete URLs at the local host with fixed values; they take no format arguments.
const char* const HOST_TEST_AD_URI =
    "http://127.0.0.1:8080/rest/ad/xml?siteId=2158&keywords=coffee&geoLocation=40.500000,-75.250000"
    "&partnerName=tavrotest&deviceSerialNum=000000000000000&a=endusercheckin&clientName=testclient"
    "&clientPassword=testpass&bannerSizes=104&imageSizes=203&couponSizes=303&iconsizes=4&imageType=binary";
const char* const HOST_TEST_CLICK_URI =
    "http://127.0.0.1:8080/rest/ad/xml?a=enduseractions&lon=-75.250000&lat=40.500000&actioncount=1&cid=1001"
    "&sid=2001&tim=2011.04.03.17.08.52&typ=IMPRESSION&prm=here&deviceSerialNum=000000000000000"
    "&clientName=testclient&clientPassword=testpass&partnerName=tavrotest";

namespace {

// Compared for exact equality with a failure reason; only this text resets the connection.
const char* const INVALID_SESSION_MESSAGE = "Invalid session handle.";
const char* const PASSWORD_PARAMETER = "clientPassword=";
const char* const REDACTED = "********";

// A query value by the standard rules: unreserved characters stay, every
// other byte becomes %XX.
std::string Encode(const std::string& text)
{
    // For example, "a b/c" becomes "a%20b%2Fc". Each byte of a multi-byte UTF-8 character becomes
    // its own %XX, so the result can be three times the input size despite the reserve.
    static const char HEX_DIGITS[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(text.size());
    for (const char ch : text) {
        const unsigned char byte = static_cast<unsigned char>(ch);
        const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                                (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
                                byte == '~';
        if (unreserved) {
            encoded += ch;
        } else {
            encoded += '%';
            encoded += HEX_DIGITS[byte >> 4];
            encoded += HEX_DIGITS[byte & 0x0F];
        }
    }
    return encoded;
}

// The URL as it may be shown: the password parameter's value masked.
std::string WithoutPassword(const std::string& url)
{
    std::string shown(url);
    // Masks every occurrence, empty values included. The search resumes at the inserted mask,
    // which holds no parameter name, so it cannot loop. For example,
    // "&clientPassword=pw&partnerName=x" becomes "&clientPassword=********&partnerName=x"; a value
    // with no following '&' is masked to the end.
    std::string::size_type start = shown.find(PASSWORD_PARAMETER);
    while (start != std::string::npos) {
        start += std::char_traits<char>::length(PASSWORD_PARAMETER);
        const std::string::size_type end = shown.find('&', start);
        shown.replace(start, end == std::string::npos ? std::string::npos : end - start, REDACTED);
        start = shown.find(PASSWORD_PARAMETER, start);
    }
    return shown;
}

}  // namespace

QEXHttpEngine::QEXHttpEngine(WhileRunning whileRunning) : m_whileRunning(whileRunning) {}

QEXHttpEngine::~QEXHttpEngine()
{
    // The transaction goes before the connection it runs on.
    DropTransaction();
}

void QEXHttpEngine::DropTransaction()
{
    // Someone else may still hold the transaction (it holds itself while it
    // delivers an event): from now on it reports to nobody.
    if (m_pTransaction) {
        m_pTransaction->SetDelegate(nullptr);
    }
    m_pTransaction.reset();
    // With the flag cleared, the next Send starts its request at once instead of queueing it.
    m_bTransactionRunning = false;
}

void QEXHttpEngine::TransactionCompleted(Transaction* /*transaction*/)
{
    // Released before the next waiting request starts, so the Start that follows has no old
    // transaction to detach.
    m_pTransaction.reset();
    m_bTransactionRunning = false;
    SendWaitingRequests();
}

void QEXHttpEngine::TransactionFailed(Transaction* /*transaction*/, const std::string& reason)
{
    AppLogDebug("Request failed: %s", reason.c_str());
    // Only this exact text keeps the transaction. Either way the queue goes on, and the failed
    // request itself is never sent again from here.
    if (reason == INVALID_SESSION_MESSAGE) {
        // The transaction stays, detached from the session that is gone.
        ResetConnection();
    } else {
        m_pTransaction.reset();
    }
    m_bTransactionRunning = false;
    SendWaitingRequests();
}

void QEXHttpEngine::TransactionDataReceived(Transaction* /*transaction*/, const std::string& /*data*/) {}

void QEXHttpEngine::SendAdRequestHighRes(const std::string& keyword, double latitude, double longitude,
                                         const std::string& partnerName, const std::string& deviceSerialNumber,
                                         const std::string& requestType, const std::string& clientName,
                                         const std::string& clientPassword, const std::string& serverAddress)
{
    SendAdRequest(HOST_AD_URI_HIGH_RES, keyword, latitude, longitude, partnerName, deviceSerialNumber, requestType,
                  clientName, clientPassword, serverAddress);
}

void QEXHttpEngine::SendAdRequestLowRes(const std::string& keyword, double latitude, double longitude,
                                        const std::string& partnerName, const std::string& deviceSerialNumber,
                                        const std::string& requestType, const std::string& clientName,
                                        const std::string& clientPassword, const std::string& serverAddress)
{
    SendAdRequest(HOST_AD_URI_LOW_RES, keyword, latitude, longitude, partnerName, deviceSerialNumber, requestType,
                  clientName, clientPassword, serverAddress);
}

void QEXHttpEngine::SendAdRequest(const char* format, const std::string& keyword, double latitude, double longitude,
                                  const std::string& partnerName, const std::string& deviceSerialNumber,
                                  const std::string& requestType, const std::string& clientName,
                                  const std::string& clientPassword, const std::string& serverAddress)
{
    Osp::Base::Log::AddSecret(clientPassword);
    try {
        // boost::format throws when the arguments do not match the placeholders; the catch logs it
        // and nothing is sent. Coordinates go through %f with six decimals, so 40.5 becomes
        // 40.500000.
        const std::string url = boost::str(boost::format(format) % serverAddress % Encode(keyword) % latitude %
                                           longitude % Encode(partnerName) % Encode(deviceSerialNumber) %
                                           Encode(requestType) % Encode(clientName) % Encode(clientPassword));
        Send(url, serverAddress);
    } catch (const std::exception& e) {
        AppLogException("Building the ad request failed: %s", e.what());
    }
}

void QEXHttpEngine::SendClickNotification(const std::string& requestType, const std::string& latitude,
                                          const std::string& longitude, int actionCount, const std::string& campaignId,
                                          const std::string& storeFrontId, const std::string& timeStamp,
                                          const std::string& actionType, const std::string& deviceSerialNumber,
                                          const std::string& clientName, const std::string& clientPassword,
                                          const std::string& serverAddress, const std::string& partnerName,
                                          double requestLatitude, double requestLongitude)
{
    Osp::Base::Log::AddSecret(clientPassword);
    try {
        // Longitude is passed before latitude to match the lon=...&lat= order of the template.
        const std::string url =
            boost::str(boost::format(HOST_CLICK_URI) % serverAddress % Encode(requestType) % Encode(longitude) %
                       Encode(latitude) % actionCount % Encode(campaignId) % Encode(storeFrontId) % Encode(timeStamp) %
                       Encode(actionType) % Encode(deviceSerialNumber) % Encode(clientName) % Encode(clientPassword) %
                       Encode(partnerName) % requestLatitude % requestLongitude);
        Send(url, serverAddress);
    } catch (const std::exception& e) {
        AppLogException("Building the action notification failed: %s", e.what());
    }
}

void QEXHttpEngine::SendImpressionNotification(const std::string& latitude, const std::string& longitude,
                                               int actionCount, const std::string& campaignId,
                                               const std::string& timeStamp, const std::string& deviceSerialNumber,
                                               const std::string& clientName, const std::string& clientPassword,
                                               const std::string& serverAddress, const std::string& partnerName,
                                               double requestLatitude, double requestLongitude)
{
    Osp::Base::Log::AddSecret(clientPassword);
    try {
        const std::string url = boost::str(boost::format(HOST_IMPRESSION_URI) % serverAddress % Encode(longitude) %
                                           Encode(latitude) % actionCount % Encode(campaignId) % Encode(timeStamp) %
                                           Encode(deviceSerialNumber) % Encode(clientName) % Encode(clientPassword) %
                                           Encode(partnerName) % requestLatitude % requestLongitude);
        Send(url, serverAddress);
    } catch (const std::exception& e) {
        AppLogException("Building the impression notification failed: %s", e.what());
    }
}

void QEXHttpEngine::SendConfigurationRequest(const std::string& clientName, const std::string& clientPassword,
                                             const std::string& serverAddress, const std::string& partnerName)
{
    Osp::Base::Log::AddSecret(clientPassword);
    try {
        const std::string url = boost::str(boost::format(HOST_GET_CONFIG_URI) % serverAddress % Encode(clientName) %
                                           Encode(clientPassword) % Encode(partnerName));
        Send(url, serverAddress);
    } catch (const std::exception& e) {
        AppLogException("Building the configuration request failed: %s", e.what());
    }
}

// The next Start re-initializes the connection because the ready flag is false. The transaction
// pointer is kept; the next Start or the destructor drops and detaches it.
void QEXHttpEngine::ResetConnection()
{
    m_bConnectionReady = false;
    // The current transaction, if any, reports nothing more.
    m_bTransactionRunning = false;
    m_connection.Reset();
}

void QEXHttpEngine::Send(const std::string& url, const std::string& serverAddress)
{
    // Only a queuing engine waits; any other replaces, and so cancels, the running transaction. A
    // request also waits while others are queued and none runs, so it cannot jump ahead of them.
    if (m_whileRunning == WhileRunning::Queue && (m_bTransactionRunning || !m_waiting.empty())) {
        // At the limit, the newest request is the one dropped; those already waiting keep their
        // places.
        if (m_waiting.size() >= MAX_WAITING_REQUESTS) {
            AppLogException("%u requests wait already; dropped %s", static_cast<unsigned>(m_waiting.size()),
                            WithoutPassword(url).c_str());
            return;
        }
        AppLogDebug("Waiting to send %s", WithoutPassword(url).c_str());
        m_waiting.push_back(WaitingRequest{url, serverAddress});
        return;
    }
    Start(url, serverAddress);
}

void QEXHttpEngine::SendWaitingRequests()
{
    if (m_bSendingWaiting) {
        return;  // the loop below, further up the stack, goes on
    }
    m_bSendingWaiting = true;
    // A loop, because Start may end without a running transaction: Open gave nothing, or a failure
    // was delivered inside Start. That nested failure returns at the guard above, and this loop
    // tries the next waiting request.
    while (!m_bTransactionRunning && !m_waiting.empty()) {
        // Copied out before pop_front, since Start takes its arguments by reference.
        const WaitingRequest next = m_waiting.front();
        m_waiting.pop_front();
        Start(next.url, next.serverAddress);
    }
    m_bSendingWaiting = false;
}

void QEXHttpEngine::Start(const std::string& url, const std::string& serverAddress)
{
    AppLogDebug("Sending %s", WithoutPassword(url).c_str());
    // The connection takes the server address of the first request sent while it is not ready;
    // later requests to another server reuse it.
    if (!m_bConnectionReady) {
        m_bConnectionReady = true;
        if (IsFailed(m_connection.Init(boost::str(boost::format(HOST_AD_ADDR) % serverAddress)))) {
            // Try again at the next send rather than fail every request from now on.
            m_bConnectionReady = false;
        }
    }

    const RefPtr<Transaction> transaction = m_connection.Open(url);
    // The transaction being replaced may still be running; dropping our
    // reference cancels it.
    DropTransaction();
    m_pTransaction = transaction;
    // With no transaction the running flag stays false, as DropTransaction left it, so a waiting
    // request is tried next.
    if (!m_pTransaction) {
        return;
    }
    // The delegate is set before Start, so a failure found as it starts reaches this engine and
    // its queue.
    m_pTransaction->SetDelegate(this);
    m_bTransactionRunning = true;
    // A failure found as it starts is reported (and ends the run) before Start returns.
    m_pTransaction->Start(false);
}
