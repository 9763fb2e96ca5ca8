#include "QEXRequestHandler.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include <rapidxml/rapidxml.hpp>

#include "QEXBase64.h"
#include "QEXConstants.h"
#include "QEXRequest.h"
#include "QEXResponse.h"
#include "QEXService.h"
#include "QEXUtil.h"
#include "Transaction.h"
#include "XMLUtil.h"
#include "vuna/base/Integer.h"
#include "vuna/base/Log.h"
#include "vuna/base/StringUtil.h"
#include "vuna/ui/controls/Form.h"
#include "xmlguard/XMLNestingDepth.h"

using namespace Osp::Base;

namespace Tavro {

namespace {

// The server writes the ad type as the first attribute of the root: <ad type="halvex">.
const std::string OPEN_TAG = "<ad type=\"";
const std::string CLOSE_TAG = "\">";
const std::string CONFIG_OPEN_TAG = "<HalVexQexConfig>";
const std::string CONFIG_CLOSE_TAG = "</HalVexQexConfig>";
const std::string TIMER_CONFIG_OPEN_TAG = "<TimeIntervalToShowAd>";
const std::string TIMER_CONFIG_CLOSE_TAG = "</TimeIntervalToShowAd>";

// The text between the first open marker and the first close marker after it.
bool Span(const std::string& data, const std::string& open, const std::string& close, std::string& out)
{
    const std::size_t openPos = data.find(open);
    if (openPos == std::string::npos) {
        return false;
    }
    const std::size_t closePos = data.find(close, openPos);
    if (closePos == std::string::npos) {
        return false;
    }
    const std::size_t start = openPos + open.size();
    out = closePos >= start ? data.substr(start, closePos - start) : std::string();
    return true;
}

// The interval in seconds read by atoi's rules (leading blanks, optional
// sign, digits), in milliseconds. A number beyond int, where atoi has no
// defined result, and a product beyond int are clamped to int's range.
int IntervalMilliseconds(const std::string& text)
{
    const long long seconds = std::strtoll(text.c_str(), nullptr, 10);  // saturates on overflow
    if (seconds > INT_MAX / 1000) {
        return INT_MAX;
    }
    if (seconds < INT_MIN / 1000) {
        return INT_MIN;
    }
    return static_cast<int>(seconds * 1000);
}

}  // namespace

QEXRequestHandler::QEXRequestHandler() : m_pQEXService(QEXService::getInstance()) {}

QEXRequestHandler::~QEXRequestHandler() = default;

void QEXRequestHandler::SendRequest(const std::string& keyword, double lat, double lon, const std::string& partnerName,
                                    const std::string& deviceNum, const std::string& requestType)
{
    const QEXEndUserCheckinRequest* pReq = m_pQEXService->m_EUCheckinReq.get();
    if (pReq == nullptr) {
        return;
    }
    if (m_pQEXService->m_bIsHighResolution) {
        SendAdRequestHighRes(keyword, lat, lon, partnerName, deviceNum, requestType, pReq->m_clientName,
                             pReq->m_clientPassword, pReq->m_url);
    } else {
        SendAdRequestLowRes(keyword, lat, lon, partnerName, deviceNum, requestType, pReq->m_clientName,
                            pReq->m_clientPassword, pReq->m_url);
    }
}

void QEXRequestHandler::SendConfigRequest(const std::string& partnerName)
{
    const QEXEndUserCheckinRequest* pReq = m_pQEXService->m_EUCheckinReq.get();
    if (pReq == nullptr) {
        return;
    }
    SendConfigurationRequest(pReq->m_clientName, pReq->m_clientPassword, pReq->m_url, partnerName);
}

void QEXRequestHandler::TransactionCompleted(http::Transaction* transaction)
{
    QEXHttpEngine::TransactionCompleted(transaction);
    m_pQEXService->HandleEnduserCheckinResponse();
}

void QEXRequestHandler::TransactionFailed(http::Transaction* transaction, const std::string& reason)
{
    AppLog("TransactionFailed");
    QEXHttpEngine::TransactionFailed(transaction, reason);
    m_pQEXService->HandleEnduserCheckinFailure();
}

void QEXRequestHandler::TransactionDataReceived(http::Transaction* transaction, const std::string& data)
{
    QEXEndUserCheckinResponse* pAd = m_pQEXService->m_pEUCheckinRes.get();
    if (pAd == nullptr) {
        return;
    }
    QEXEndUserCheckinResponse& ad = *pAd;

    // While the library's landing page stands in front of the host's form,
    // the ad on display does not change.
    Osp::Ui::Controls::Form* pAppForm = m_pQEXService->GetAppForm();
    if (ad.m_bIsLandingPageDrawn && pAppForm != nullptr && !pAppForm->GetShowState() && !pAppForm->IsVisible()) {
        return;
    }

    EAdType adType = error;
    std::string typeText;
    std::string ignored;
    if (Span(data, OPEN_TAG, CLOSE_TAG, typeText)) {
        if (!AdTypeFromText(typeText, adType)) {
            adType = error;
        }
    } else if (Span(data, CONFIG_OPEN_TAG, CONFIG_CLOSE_TAG, ignored)) {
        adType = config;
    }

    switch (adType) {
    case error:
        AppLog("No Ads.\n");
        break;
    case text: {
        AppLog("text Ads.\n");
        const std::string adName = QEXUtil::GetTextAdTextDataFromXML(data);
        if (adName.empty()) {
            break;
        }
        ad.m_responseType = text;
        ad.m_advertiserName = adName;
        ad.m_AdWebURL = QEXUtil::GetAdUrlDataFromXML(data);
        ad.m_bNewAd = true;
        break;
    }
    case image: {
        AppLog("image Ads.\n");
        ad.m_responseType = image;
        // A size that is not a decimal integer counts as unknown (0).
        String sizeText;
        int value = 0;
        Utility::StringUtil::Utf8ToString(QEXUtil::GetImageAdNodeDataFromXML(data, enImageAdNodeNameParameterType[2]),
                                          sizeText);
        ad.m_imageAdWidth = Integer::Parse(sizeText, value) == E_SUCCESS ? value : 0;
        Utility::StringUtil::Utf8ToString(QEXUtil::GetImageAdNodeDataFromXML(data, enImageAdNodeNameParameterType[3]),
                                          sizeText);
        ad.m_imageAdHeight = Integer::Parse(sizeText, value) == E_SUCCESS ? value : 0;
        ad.m_advertiserName = QEXUtil::GetImageAdNodeDataFromXML(data, enImageAdNodeNameParameterType[1]);
        ad.m_imageAdImageURL = QEXUtil::GetImageAdNodeDataFromXML(data, enImageAdNodeNameParameterType[0]);
        ad.m_AdWebURL = QEXUtil::GetImageAdNodeDataFromXML(data, enImageAdNodeNameParameterType[4]);
        ad.m_bNewAd = true;
        break;
    }
    case halvex: {
        AppLog("halvex Ads.\n");
        if (QEXUtil::IsHalvexAdNodeDataEmpty(data)) {
            AppLog("Empty response.\n");
            break;
        }
        const std::string expiry = QEXUtil::GetHalvexAdNodeDataFromXML(data, enHalvexXmlParserNodeNameParameterType[3]);
        if (QEXUtil::IsAdExpired(expiry)) {
            AppLog("Expired Ad.\n");
            break;
        }
        ad.m_responseType = halvex;
        ParseHalvexData(transaction, data);
        ad.m_bNewAd = true;
        ad.m_bIsLandingPageDrawn = false;
        m_pQEXService->ClearCurrentRouteData();
        break;
    }
    case config: {
        AppLog("Ad Configuration.\n");
        ad.m_responseType = config;
        std::string timerValueStr;
        if (!Span(data, TIMER_CONFIG_OPEN_TAG, TIMER_CONFIG_CLOSE_TAG, timerValueStr)) {
            break;
        }
        AppLogDebug("TimerValue-[%s]", timerValueStr.c_str());
        // The timer itself never runs shorter than its lower bound, so 0 or a
        // negative interval cannot make the service ask without pause.
        m_pQEXService->AD_TIMER_VALUE = IntervalMilliseconds(timerValueStr);
        m_pQEXService->RestartTimer();
        break;
    }
    }
}

void QEXRequestHandler::ParseHalvexData(http::Transaction* transaction, const std::string& data)
{
    QEXEndUserCheckinResponse& ad = *m_pQEXService->m_pEUCheckinRes;

    struct Field {
        int element;  // index into enHalvexXmlParserNodeNameParameterType
        std::string QEXEndUserCheckinResponse::*member;
        bool zeroWhenEmpty;
    };
    static const Field fields[] = {
        {0, &QEXEndUserCheckinResponse::m_advertiserName, false},
        {1, &QEXEndUserCheckinResponse::m_introText, false},
        {2, &QEXEndUserCheckinResponse::m_mainMessageText, false},
        {3, &QEXEndUserCheckinResponse::m_expiryDate, false},
        {4, &QEXEndUserCheckinResponse::m_campaignId, false},
        {5, &QEXEndUserCheckinResponse::m_storeFrontId, true},
        {6, &QEXEndUserCheckinResponse::m_couponCode, false},
        {7, &QEXEndUserCheckinResponse::m_storeFrontName, false},
        {8, &QEXEndUserCheckinResponse::m_address1, false},
        {9, &QEXEndUserCheckinResponse::m_address2, false},
        {10, &QEXEndUserCheckinResponse::m_addressCity, false},
        {11, &QEXEndUserCheckinResponse::m_addressState, false},
        {12, &QEXEndUserCheckinResponse::m_addressZip, false},
        {16, &QEXEndUserCheckinResponse::m_addressCountryCode, false},
        {13, &QEXEndUserCheckinResponse::m_addressPhone, false},
        {15, &QEXEndUserCheckinResponse::m_latitude, true},
        {14, &QEXEndUserCheckinResponse::m_longitude, true},
    };
    for (const Field& field : fields) {
        std::string value =
            QEXUtil::GetHalvexAdNodeDataFromXML(data, enHalvexXmlParserNodeNameParameterType[field.element]);
        if (value.empty() && field.zeroWhenEmpty) {
            value = "0";
        }
        ad.*field.member = value;
    }

    ad.m_AdWapURL = QEXUtil::GetHalvexAdActionTypeFromXML(data, enUserActionType[10]);
    ad.m_AdWebURL = QEXUtil::GetHalvexAdActionTypeFromXML(data, enUserActionType[9]);
    ad.m_bIsUsingWAPUrl = !ad.m_AdWapURL.empty();
    ad.m_actionTypePhoneCall = QEXUtil::GetHalvexAdActionTypeFromXML(data, enUserActionType[8]);

    // The parser works in place. The transaction's body is read by nobody
    // after this answer, so it is parsed where it lies; an answer handed in
    // without its transaction is parsed from a copy.
    std::vector<char> copy;
    char* text = nullptr;
    if (transaction != nullptr) {
        std::string& body = transaction->GetResponseBody();
        text = &body[0];  // zero-terminated, as every std::string
    } else {
        try {
            copy.assign(data.c_str(), data.c_str() + data.size() + 1);
            text = copy.data();
        } catch (const std::bad_alloc&) {
            text = nullptr;
        }
    }
    std::unique_ptr<rapidxml::xml_document<>> document(new (std::nothrow) rapidxml::xml_document<>());
    rapidxml::xml_node<>* message = nullptr;
    if (document != nullptr && text != nullptr && xmlguard::NestingDepth(text) <= xmlguard::MAX_NESTING_DEPTH) {
        try {
            document->parse<0>(text);
            message = util::xml::AdNodeAtPath(document.get(), "ad", "xhtml", "ilapresponse", "message");
        } catch (const rapidxml::parse_error&) {
            message = nullptr;  // an unparsable answer is an ad without pictures and actions
        } catch (const std::bad_alloc&) {
            message = nullptr;
        }
    }

    // The previous ad's pictures may still be on the banner; the label keeps
    // its own copy, so they can go now.
    Osp::Graphics::Bitmap** pictures[] = {&ad.m_pBannerBmp, &ad.m_pLandingPageBmp, &ad.m_pCouponBmp, &ad.m_pIconBmp};
    const EHalvexImageType types[] = {bannerImage, landingPageImage, couponImage, iconImage};
    for (int i = 0; i < 4; ++i) {
        const char* encoded = QEXUtil::GetHalvexImageDataFromXML(message, types[i]);
        const std::string bytes = QEXBase64::base64_decode(encoded, encoded != nullptr ? std::strlen(encoded) : 0);
        delete *pictures[i];
        *pictures[i] = QEXUtil::ImageDataToBuffer(bytes.data(), static_cast<int>(bytes.size()));
    }

    ad.m_clickActionResponseTypes = QEXUtil::GetHalvexCalltoActionDataFromXML(message, nonImageActionType);
}

void QEXRequestHandler::OnImageDecodeUrlReceived(Osp::Media::RequestId, Osp::Graphics::Bitmap*, result, const String,
                                                 const String)
{}

}  // namespace Tavro
