#pragma once
// The record of the ad currently on offer. The response handler writes it
// from each answer; the banner and the library's forms read it. Fields are
// read and written directly; which of them belong to the current ad depends
// on m_responseType.

#include <cstdint>
#include <string>

#include "QEXConstants.h"

namespace Osp { namespace Graphics {
class Bitmap;
}}  // namespace Osp::Graphics

namespace Tavro {

class QEXEndUserCheckinResponse {
public:
    QEXEndUserCheckinResponse() = default;
    // Deletes the pictures the record holds.
    ~QEXEndUserCheckinResponse();
    QEXEndUserCheckinResponse(const QEXEndUserCheckinResponse&) = delete;
    QEXEndUserCheckinResponse& operator=(const QEXEndUserCheckinResponse&) = delete;

    // The store address: line 1, ", " line 2, line feed and city, ", " state,
    // ", " postal code; each separator is written only with its part.
    std::string GetAddress() const;
    // The landing page text: intro, store name, address and a telephone
    // number (the store's own wins over the PHONECALL action's).
    std::string GetAdDetails() const;

    bool m_bNewAd = false;               // stored but not yet taken up by the service
    bool m_bIsLandingPageDrawn = false;  // the library's landing page shows this ad
    bool m_bIsUsingWAPUrl = false;       // open m_AdWapURL rather than m_AdWebURL
    int m_imageAdWidth = 0;
    int m_imageAdHeight = 0;
    EAdType m_responseType = error;
    std::string m_clickActionResponseTypes;  // each offered action followed by " , "
    std::string m_campaignId;
    std::string m_storeFrontId;  // "0" when the ad has none
    std::string m_couponCode;
    std::string m_expiryDate;
    std::string m_advertiserName;  // also a text ad's text and an image ad's alternative text
    std::string m_introText;
    std::string m_mainMessageText;
    std::string m_storeFrontName;
    std::string m_address1;
    std::string m_address2;
    std::string m_addressCity;
    std::string m_addressState;
    std::string m_addressZip;
    std::string m_addressPhone;
    std::string m_latitude;   // as the server sends it; "0" when absent
    std::string m_longitude;  // likewise
    std::string m_addressCountryCode;
    std::string m_bannerImageURL;
    std::string m_landingImageURL;
    std::string m_couponImageURL;
    std::string m_imageAdImageURL;
    std::string m_AdWebURL;
    std::string m_AdWapURL;
    std::string m_actionTypePhoneCall;
    // Owned by the record. Whoever replaces one deletes the old picture first,
    // once nothing on screen still shows it.
    Osp::Graphics::Bitmap* m_pBannerBmp = nullptr;
    Osp::Graphics::Bitmap* m_pLandingPageBmp = nullptr;
    Osp::Graphics::Bitmap* m_pCouponBmp = nullptr;
    Osp::Graphics::Bitmap* m_pIconBmp = nullptr;
};

// Not created by the library; kept as part of the message family.
class QEXResponse {
public:
    QEXResponse() = default;
    virtual ~QEXResponse();

    std::string m_responseCode;
    std::string m_responseMessage;
};

class QEXEndUserActionResponse : public QEXResponse {
public:
    QEXEndUserActionResponse() = default;
    ~QEXEndUserActionResponse() override;

    std::int32_t m_endUserId = 0;
};

}  // namespace Tavro
