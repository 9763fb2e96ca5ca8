#pragma once
// Sends the ad (check-in) and configuration requests and reads the server's
// answers into the service's current-ad record and rotation interval.

#include <string>

#include "QEXHttpEngine.h"
#include "vuna/media/IImageDecodeUrlEventListener.h"

namespace Tavro {

class QEXService;

// The kinds of picture in a Halvex ad, as the tree functions take them.
enum EHalvexImageType : unsigned char {
    bannerImage = 1,
    landingPageImage = 2,
    couponImage = 3,
    iconImage = 4,
    nonImageActionType = 5,
};

class QEXRequestHandler : public QEXHttpEngine, public virtual Osp::Media::IImageDecodeUrlEventListener {
public:
    QEXRequestHandler();
    ~QEXRequestHandler() override;

    // An ad request for the device's screen profile with the credentials and
    // server address of the service's check-in request.
    void SendRequest(const std::string& keyword, double lat, double lon, const std::string& partnerName,
                     const std::string& deviceNum, const std::string& requestType);
    void SendConfigRequest(const std::string& partnerName);

    void TransactionCompleted(http::Transaction* transaction) override;
    void TransactionFailed(http::Transaction* transaction, const std::string& reason) override;
    void TransactionDataReceived(http::Transaction* transaction, const std::string& data) override;

    // Fills the current-ad record from a Halvex answer.
    void ParseHalvexData(http::Transaction* transaction, const std::string& data);

    void OnImageDecodeUrlReceived(Osp::Media::RequestId reqId, Osp::Graphics::Bitmap* pBitmap, result r,
                                  const Osp::Base::String errorCode, const Osp::Base::String errorMessage) override;

private:
    QEXService* m_pQEXService;  // the singleton; not owned
};

}  // namespace Tavro
