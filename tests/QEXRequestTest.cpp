/*
 * Checks the two request records the service fills before sending. A new check-in request has
 * empty texts, a zero position and fixed picture, audio, image-type and locale preferences. The
 * setters copy their arguments into the public fields, and a later call replaces everything an
 * earlier one wrote. An action request starts at UNKNOWN with zero numbers, and either record can
 * be deleted through a QEXRequest pointer.
 */
#include "QEXRequest.h"

#include <memory>
#include <type_traits>

#include <gtest/gtest.h>

namespace {

using Tavro::QEXEndUserActionRequest;
using Tavro::QEXEndUserCheckinRequest;
using Tavro::QEXRequest;

TEST(QEXRequestTest, NewCheckinRequestCarriesThePreferencesAndNothingElse)
{
    const QEXEndUserCheckinRequest request;
    for (const std::string* field :
         {&request.m_clientName, &request.m_clientPassword, &request.m_url, &request.m_partnerName,
          &request.m_deviceSerialNum, &request.m_requestType, &request.m_keyword}) {
        EXPECT_TRUE(field->empty());
    }
    EXPECT_EQ(0.0, request.m_reqLatitude);
    EXPECT_EQ(0.0, request.m_reqLongitude);
    // The preference fields are the only ones with non-empty defaults, so a request sent before
    // any setter still states sizes and a locale.
    EXPECT_EQ(LargeIntroIcon, request.m_iconSizes);
    EXPECT_EQ(XLargeBanner, request.m_bannerSizes);
    EXPECT_EQ(LargeMainImage, request.m_imageSizes);
    EXPECT_EQ(LargeCouponImage, request.m_couponSizes);
    EXPECT_EQ(IntroAudio, request.m_audioType);
    EXPECT_EQ(BINARY, request.m_imageType);
    EXPECT_EQ("en-us", request.m_locale);
}

TEST(QEXRequestTest, CheckinStoresLatitudeAndLongitudeInTheirOwnFields)
{
    QEXEndUserCheckinRequest request;
    request.SetEndUserCheckinRequest("pizza", 40.1, -75.3);
    EXPECT_EQ("pizza", request.m_keyword);
    EXPECT_EQ(40.1, request.m_reqLatitude);
    EXPECT_EQ(-75.3, request.m_reqLongitude);

    // An empty keyword replaces "pizza" rather than leaving the earlier keyword in place.
    request.SetEndUserCheckinRequest("", 1.5, 2.5);
    EXPECT_EQ("", request.m_keyword);
    EXPECT_EQ(1.5, request.m_reqLatitude);
    EXPECT_EQ(2.5, request.m_reqLongitude);
}

TEST(QEXRequestTest, CredentialsKeepOnlyTheLastSetInOrder)
{
    QEXEndUserCheckinRequest request;
    // Every value here differs from the second call's, so a field that the second call skipped
    // would still show the first value and fail below.
    request.SetCredentialData("first", "secret1", "http://one.example", "p1", "d1", "endusercheckin");
    request.SetCredentialData("client", "pw", "http://ads.example:8080/qex", "partner", "354", "enduseractions");
    EXPECT_EQ("client", request.m_clientName);
    EXPECT_EQ("pw", request.m_clientPassword);
    EXPECT_EQ("http://ads.example:8080/qex", request.m_url);
    EXPECT_EQ("partner", request.m_partnerName);
    EXPECT_EQ("354", request.m_deviceSerialNum);
    EXPECT_EQ("enduseractions", request.m_requestType);
}

TEST(QEXRequestTest, CredentialsSurviveBeingPassedBackIn)
{
    QEXEndUserCheckinRequest request;
    request.SetCredentialData("client", "pw", "http://a", "partner", "354", "endusercheckin");
    // Each argument refers to the very field it will overwrite, so the setter must read each one
    // before the assignment changes it; the expectations show the values come through unchanged.
    request.SetCredentialData(request.m_clientName, request.m_clientPassword, request.m_url, request.m_partnerName,
                              request.m_deviceSerialNum, request.m_requestType);
    EXPECT_EQ("client", request.m_clientName);
    EXPECT_EQ("http://a", request.m_url);
    EXPECT_EQ("endusercheckin", request.m_requestType);
}

TEST(QEXRequestTest, ActionRequestStartsUnknownAndStoresItsArguments)
{
    QEXEndUserActionRequest request;
    EXPECT_EQ(UNKNOWN, request.m_actionType);
    EXPECT_EQ(0, request.m_endUserId);
    EXPECT_EQ(0.0, request.m_actionLatitude);
    EXPECT_TRUE(request.m_timeStamp.empty());

    request.SetEndUserActionRequest("c7", "s9", 11, 2, 40.1, -75.3, PHONECALL, "2011.04.03.17.08.52");
    EXPECT_EQ("c7", request.m_campaignId);
    EXPECT_EQ("s9", request.m_storeFrontId);
    EXPECT_EQ(11, request.m_endUserId);
    EXPECT_EQ(2, request.m_deviceType);
    EXPECT_EQ(40.1, request.m_actionLatitude);
    EXPECT_EQ(-75.3, request.m_actionLongitude);
    EXPECT_EQ(PHONECALL, request.m_actionType);
    EXPECT_EQ("2011.04.03.17.08.52", request.m_timeStamp);
}

TEST(QEXRequestTest, RecordsAreDeletedThroughTheBase)
{
    // The service may hold either record as a QEXRequest; the sanitizer build
    // reports a leak of the derived texts if the destructor were not virtual.
    std::unique_ptr<QEXRequest> checkin(new QEXEndUserCheckinRequest);
    // A hundred characters put the text in storage of its own, so a derived destructor that never
    // ran would leave an allocation for the sanitizer to report.
    static_cast<QEXEndUserCheckinRequest&>(*checkin).m_keyword.assign(100, 'k');
    std::unique_ptr<QEXRequest> action(new QEXEndUserActionRequest);
    static_cast<QEXEndUserActionRequest&>(*action).m_timeStamp.assign(100, 't');
    // The trait check fails even in a build without the sanitizer.
    EXPECT_TRUE(std::has_virtual_destructor<QEXRequest>::value);
}

}  // namespace
