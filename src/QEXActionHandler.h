#pragma once
// Reports what the user did with an ad (impressions included) and checks the
// server's answer. Reports go out one at a time, in the order they were made;
// none is repeated: a lost one is only logged.

#include <string>

#include "QEXHttpEngine.h"

namespace Tavro {

class QEXService;

class QEXActionHandler : public QEXHttpEngine {
public:
    QEXActionHandler();
    ~QEXActionHandler() override;

    void SendRequest(const std::string& requestType, const std::string& lat, const std::string& lon, int actionCount,
                     const std::string& cid, const std::string& sid, const std::string& time,
                     const std::string& clickActionType, const std::string& deviceNum, const std::string& partnerName,
                     double ReqLatitude, double ReqLongitude);
    void SendImpressionResponse(const std::string& lat, const std::string& lon, int actionCount, const std::string& cid,
                                const std::string& time, const std::string& deviceNum, const std::string& partnerName,
                                double ReqLatitude, double ReqLongitude);

    void TransactionCompleted(http::Transaction* transaction) override;
    void TransactionFailed(http::Transaction* transaction, const std::string& reason) override;
    void TransactionDataReceived(http::Transaction* transaction, const std::string& data) override;

private:
    QEXService* m_pQEXService;  // the singleton; not owned
};

}  // namespace Tavro
