/*
 * Fills the request records by plain member assignment, one setter per group of fields; the
 * destructors are defaulted. A check-in request needs both SetCredentialData and
 * SetEndUserCheckinRequest, because neither setter touches the other's fields.
 */
#include "QEXRequest.h"

namespace Tavro {

QEXRequest::~QEXRequest() = default;

// Plain assignment rather than clear-and-append keeps the copy exact even
// when a caller passes one of this record's own fields back in.
void QEXRequest::SetCredentialData(const std::string& clientName, const std::string& clientPassword,
                                   const std::string& url, const std::string& partnerName,
                                   const std::string& deviceSerialNum, const std::string& requestType)
{
    m_clientName = clientName;
    m_clientPassword = clientPassword;
    m_url = url;
    m_partnerName = partnerName;
    m_deviceSerialNum = deviceSerialNum;
    m_requestType = requestType;
}

QEXEndUserCheckinRequest::~QEXEndUserCheckinRequest() = default;

// Only the keyword and the request position change here; the credentials and server address stay
// as the last SetCredentialData left them. The service's setup calls that one first.
void QEXEndUserCheckinRequest::SetEndUserCheckinRequest(const std::string& keyword, double latitude, double longitude)
{
    m_keyword = keyword;
    m_reqLongitude = longitude;
    m_reqLatitude = latitude;
}

QEXEndUserActionRequest::~QEXEndUserActionRequest() = default;

// The position given here is stored as the action's own and kept apart from any request position.
void QEXEndUserActionRequest::SetEndUserActionRequest(const std::string& campaignId, const std::string& storeFrontId,
                                                      std::int32_t endUserId, std::int32_t deviceType, double latitude,
                                                      double longitude, EUserActionType actionType,
                                                      const std::string& timeStamp)
{
    m_campaignId = campaignId;
    m_storeFrontId = storeFrontId;
    m_endUserId = endUserId;
    m_deviceType = deviceType;
    m_actionLatitude = latitude;
    m_actionLongitude = longitude;
    m_actionType = actionType;
    m_timeStamp = timeStamp;
}

}  // namespace Tavro
