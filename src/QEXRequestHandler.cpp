#include "QEXRequestHandler.h"

#include <climits>
#include <cstdlib>

#include "AdAnswer.h"
#include "QEXConstants.h"
#include "QEXRequest.h"
#include "QEXResponse.h"
#include "QEXService.h"
#include "Transaction.h"
#include "vuna/base/Log.h"
#include "vuna/ui/controls/Form.h"

namespace Tavro {

namespace {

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

namespace {

// The answer as it may be parsed in place: the transaction's body, which
// nobody reads after this answer, or else a copy.
std::string& AnswerText(http::Transaction* transaction, const std::string& data, std::string& copy)
{
    if (transaction != nullptr && &transaction->GetResponseBody() == &data) {
        return transaction->GetResponseBody();
    }
    copy = data;
    return copy;
}

}  // namespace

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

    std::string copy;
    AdAnswer answer;
    ReadAdAnswer(AnswerText(transaction, data, copy), answer);
    const QEXEndUserCheckinResponse& read = answer.ad;
    switch (answer.type) {
    case error:
        AppLog("No Ads.\n");
        break;
    case text:
        AppLog("text Ads.\n");
        if (read.m_advertiserName.empty()) {
            break;
        }
        ad.m_responseType = text;
        ad.m_advertiserName = read.m_advertiserName;
        ad.m_AdWebURL = read.m_AdWebURL;
        ad.m_bNewAd = true;
        break;
    case image:
        AppLog("image Ads.\n");
        ad.m_responseType = image;
        ad.m_imageAdWidth = read.m_imageAdWidth;
        ad.m_imageAdHeight = read.m_imageAdHeight;
        ad.m_advertiserName = read.m_advertiserName;
        ad.m_imageAdImageURL = read.m_imageAdImageURL;
        ad.m_AdWebURL = read.m_AdWebURL;
        ad.m_bNewAd = true;
        break;
    case halvex:
        AppLog("halvex Ads.\n");
        if (answer.halvexEmpty) {
            AppLog("Empty response.\n");
            break;
        }
        if (answer.halvexExpired) {
            AppLog("Expired Ad.\n");
            break;
        }
        ad.m_responseType = halvex;
        StoreHalvexAd(answer.ad, ad);
        ad.m_bNewAd = true;
        ad.m_bIsLandingPageDrawn = false;
        m_pQEXService->ClearCurrentRouteData();
        break;
    case config:
        AppLog("Ad Configuration.\n");
        ad.m_responseType = config;
        if (!answer.hasInterval) {
            break;
        }
        AppLogDebug("TimerValue-[%s]", answer.intervalText.c_str());
        // The timer itself never runs shorter than its lower bound, so 0 or a
        // negative interval cannot make the service ask without pause.
        m_pQEXService->AD_TIMER_VALUE = IntervalMilliseconds(answer.intervalText);
        m_pQEXService->RestartTimer();
        break;
    }
}

void QEXRequestHandler::ParseHalvexData(http::Transaction* transaction, const std::string& data)
{
    std::string copy;
    QEXEndUserCheckinResponse read;
    ReadHalvexAd(AnswerText(transaction, data, copy), read);
    StoreHalvexAd(read, *m_pQEXService->m_pEUCheckinRes);
}

void QEXRequestHandler::OnImageDecodeUrlReceived(Osp::Media::RequestId, Osp::Graphics::Bitmap*, result,
                                                 const Osp::Base::String, const Osp::Base::String)
{}

}  // namespace Tavro
