/*
 * Sends action and impression reports through the queuing HTTP engine. The client name, password
 * and server address come from the service's current check-in request; everything else comes from
 * the caller. Completion and failure go to the base engine, which releases the transaction and
 * starts the next waiting report; a failure is logged first. An answer is judged only by one node
 * value read from it. An empty value is logged as a failure, and nothing is retried.
 */
#include "QEXActionHandler.h"

#include "QEXConstants.h"
#include "QEXRequest.h"
#include "QEXService.h"
#include "QEXUtil.h"
#include "vuna/base/Log.h"

namespace Tavro {

// Reports are what advertisers pay for: one made while another is on its way
// waits its turn instead of cutting the other off.
QEXActionHandler::QEXActionHandler() : QEXHttpEngine(WhileRunning::Queue), m_pQEXService(QEXService::getInstance()) {}

QEXActionHandler::~QEXActionHandler() = default;

void QEXActionHandler::SendRequest(const std::string& requestType, const std::string& lat, const std::string& lon,
                                   int actionCount, const std::string& cid, const std::string& sid,
                                   const std::string& time, const std::string& clickActionType,
                                   const std::string& deviceNum, const std::string& partnerName, double ReqLatitude,
                                   double ReqLongitude)
{
    // With no check-in request there are no credentials or server address to send, so the report
    // is dropped rather than kept for later.
    const QEXEndUserCheckinRequest* pReq = m_pQEXService->m_EUCheckinReq.get();
    if (pReq == nullptr) {
        return;
    }
    SendClickNotification(requestType, lat, lon, actionCount, cid, sid, time, clickActionType, deviceNum,
                          pReq->m_clientName, pReq->m_clientPassword, pReq->m_url, partnerName, ReqLatitude,
                          ReqLongitude);
}

void QEXActionHandler::SendImpressionResponse(const std::string& lat, const std::string& lon, int actionCount,
                                              const std::string& cid, const std::string& time,
                                              const std::string& deviceNum, const std::string& partnerName,
                                              double ReqLatitude, double ReqLongitude)
{
    const QEXEndUserCheckinRequest* pReq = m_pQEXService->m_EUCheckinReq.get();
    if (pReq == nullptr) {
        return;
    }
    SendImpressionNotification(lat, lon, actionCount, cid, time, deviceNum, pReq->m_clientName, pReq->m_clientPassword,
                               pReq->m_url, partnerName, ReqLatitude, ReqLongitude);
}

// Nothing of its own: the base clears the running state and sends whatever report waits next.
void QEXActionHandler::TransactionCompleted(http::Transaction* transaction)
{
    QEXHttpEngine::TransactionCompleted(transaction);
}

void QEXActionHandler::TransactionFailed(http::Transaction* transaction, const std::string& reason)
{
    AppLog("TransactionFailed");
    QEXHttpEngine::TransactionFailed(transaction, reason);
}

void QEXActionHandler::TransactionDataReceived(http::Transaction*, const std::string& data)
{
    // The node name comes from the parser's name table; a missing node and an empty value both
    // come back empty here and log the same way.
    const std::string endUserId = QEXUtil::GetHalvexAdNodeDataFromXML(data, enHalvexXmlParserNodeNameParameterType[17]);
    if (endUserId.empty()) {
        AppLog("***** Failure Response Message *****");
    }
}

}  // namespace Tavro
