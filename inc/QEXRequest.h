#pragma once
// What the library sends to the ad server besides the per-request values:
// credentials, server address, and the keyword and position of the last
// check-in. The service owns one check-in and one action request.

#include <cstdint>
#include <string>

#include "QEXAdPref.h"
#include "QEXConstants.h"

namespace Tavro {

class QEXRequest {
public:
    QEXRequest() = default;
    virtual ~QEXRequest();

    // Replaces the six fields below with exact copies of the arguments.
    void SetCredentialData(const std::string& clientName, const std::string& clientPassword, const std::string& url,
                           const std::string& partnerName, const std::string& deviceSerialNum,
                           const std::string& requestType);

    std::string m_clientName;
    std::string m_clientPassword;
    std::string m_url;  // base of every request URL
    std::string m_partnerName;
    std::string m_deviceSerialNum;
    std::string m_requestType;
};

class QEXEndUserCheckinRequest : public QEXRequest {
public:
    QEXEndUserCheckinRequest() = default;
    ~QEXEndUserCheckinRequest() override;

    void SetEndUserCheckinRequest(const std::string& keyword, double latitude, double longitude);

    std::string m_keyword;
    // Carried for the protocol's sake; the request URLs spell out their own codes.
    ESizesTypeCode m_iconSizes = ICON_SIZES;
    ESizesTypeCode m_bannerSizes = BANNER_SIZES;
    ESizesTypeCode m_imageSizes = IMAGE_SIZES;
    ESizesTypeCode m_couponSizes = COUPON_SIZES;
    ESizesTypeCode m_audioType = AUDIO_TYPE;
    std::string m_locale = "en-us";
    EImageType m_imageType = IMAGE_TYPE;
    double m_reqLongitude = 0;  // degrees
    double m_reqLatitude = 0;   // degrees
};

// Kept by the service for completeness; action reports take their values as
// arguments, so nothing fills or reads these fields.
class QEXEndUserActionRequest : public QEXRequest {
public:
    QEXEndUserActionRequest() = default;
    ~QEXEndUserActionRequest() override;

    void SetEndUserActionRequest(const std::string& campaignId, const std::string& storeFrontId, std::int32_t endUserId,
                                 std::int32_t deviceType, double latitude, double longitude, EUserActionType actionType,
                                 const std::string& timeStamp);

    std::string m_campaignId;
    std::string m_storeFrontId;
    std::int32_t m_endUserId = 0;
    std::int32_t m_deviceType = 0;
    double m_actionLatitude = 0;
    double m_actionLongitude = 0;
    EUserActionType m_actionType = UNKNOWN;
    std::string m_timeStamp;
};

}  // namespace Tavro
