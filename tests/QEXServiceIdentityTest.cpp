// The identity values every request carries (device serial number, partner
// name), the time stamp of reports, and the reports the host or the forms
// send through the service.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ServiceTestFixture.h"
#include "vuna/device/Apps.h"
#include "vuna/device/DeviceClock.h"
#include "vuna/device/DeviceSettings.h"

namespace {

using namespace TavroTest;
using VunaDevice::DeviceClock;

class QEXServiceIdentityTest : public ServiceTest {};

Osp::Base::DateTime WallTime(int year, int month, int day, int hour, int minute, int second)
{
    Osp::Base::DateTime value;
    EXPECT_EQ(E_SUCCESS, value.SetValue(year, month, day, hour, minute, second));
    return value;
}

// Rich ads painted at the start and one interval later carry the virtual
// wall time of their paint.
TEST_F(QEXServiceIdentityTest, ImpressionCarriesTimeOfPaint)
{
    HalvexAdContent rich;
    rich.bannerPng = ReadPicture("halvex-banner.png");
    m_server->QueueCheckinAnswer(ScriptedAnswer::Body(HalvexAd(rich)));
    m_server->QueueCheckinAnswer(ScriptedAnswer::Body(HalvexAd(rich)));
    StartAdCycle();
    ExpectCheckinAfter(30000);

    const std::vector<std::string> reports = Sent("enduseractions");
    ASSERT_EQ(2u, reports.size());
    EXPECT_EQ("2011.03.07.09.05.03", Param(reports[0], "tim"));
    EXPECT_EQ("2011.03.07.09.05.33", Param(reports[1], "tim"));
}

TEST_F(QEXServiceIdentityTest, TimeStampIsZeroPadded)
{
    struct Case {
        Osp::Base::DateTime wall;
        const char* stamp;
    };
    const Case cases[] = {
        {WallTime(2011, 3, 7, 9, 5, 3), "2011.03.07.09.05.03"},
        {WallTime(2012, 12, 31, 23, 59, 59), "2012.12.31.23.59.59"},
        {WallTime(2020, 1, 1, 0, 0, 0), "2020.01.01.00.00.00"},
    };
    StartAdCycle();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stamp);
        DeviceClock::SetWallTime(c.wall);
        Service()->SendEndUserActionResponse("1.5", "2.5", LANDINGPAGE, "77", "88", 3.25, 4.75);
        Settle();  // the report goes out once the one before is answered
        EXPECT_EQ(c.stamp, Param(Sent("enduseractions").back(), "tim"));
    }
}

// An action report names the action by its text and carries the arguments
// in their places.
TEST_F(QEXServiceIdentityTest, ActionReportCarriesArguments)
{
    struct Case {
        EUserActionType action;
        const char* text;
    };
    const Case cases[] = {
        {IMPRESSION, "IMPRESSION"},
        {LANDINGPAGE, "LANDINGPAGE"},
        {PHONECALL, "PHONECALL"},
        {WAPURL, "WAPURL"},
    };
    StartAdCycle();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Service()->SendEndUserActionResponse("1.5", "2.5", c.action, "77", "88", 3.25, 4.75);
        Settle();
        const std::string report = Sent("enduseractions").back();
        EXPECT_EQ(c.text, Param(report, "typ"));
        const char* const expected[][2] = {
            {"lat", "1.5"},       {"lon", "2.5"},          {"cid", "77"},           {"sid", "88"},
            {"actioncount", "1"}, {"lat_req", "3.250000"}, {"lon_req", "4.750000"}, {"clientName", "client7"},
        };
        for (const auto& field : expected) {
            EXPECT_EQ(field[1], Param(report, field[0])) << field[0];
        }
    }
}

// The host's impression report has no store-front id.
TEST_F(QEXServiceIdentityTest, HostImpressionReport)
{
    StartAdCycle();
    Service()->SendEndUserImpressionResponse("1.5", "2.5", "77", 3.25, 4.75);
    const std::vector<std::string> reports = Sent("enduseractions");
    ASSERT_EQ(1u, reports.size());
    EXPECT_EQ("IMPRESSION", Param(reports[0], "typ"));
    EXPECT_EQ("77", Param(reports[0], "cid"));
    EXPECT_EQ(std::string::npos, reports[0].find("sid="));
    EXPECT_EQ("2011.03.07.09.05.03", Param(reports[0], "tim"));
    EXPECT_EQ("356938035643809", Param(reports[0], "deviceSerialNum"));
    EXPECT_EQ("app42-SvcTestApp-1.2.3", Param(reports[0], "partnerName"));
}

// The partner name is the host's app id, the app's name and its version.
TEST_F(QEXServiceIdentityTest, PartnerNameJoinsAppIdNameAndVersion)
{
    struct Case {
        std::wstring appId;
        const char* name;
        const char* version;
        const char* partner;
    };
    const Case cases[] = {
        {L"app42", APP_NAME, APP_VERSION, "app42-SvcTestApp-1.2.3"},
        {L"", "Walker", "2.0", "-Walker-2.0"},
    };
    StartDevice();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.partner);
        VunaDevice::Apps::Install(c.name, c.version, m_resources.Path());
        m_setup.appId = c.appId;
        RunService();
        EXPECT_EQ(c.partner, Param(Sent("sdkconfigxml").back(), "partnerName"));
        EXPECT_EQ(c.partner, Param(Sent("endusercheckin").back(), "partnerName"));
        Service()->SendEndUserActionResponse("1.5", "2.5", MAP, "77", "88", 0, 0);
        EXPECT_EQ(c.partner, Param(Sent("enduseractions").back(), "partnerName"));
        RestartDevice();
    }
}

// The device serial number is the device's IMEI; a device without one sends
// an empty serial number.
TEST_F(QEXServiceIdentityTest, SerialNumberIsImei)
{
    struct Case {
        const wchar_t* imei;  // null: the device has none
        const char* serial;
    };
    const Case cases[] = {{IMEI, "356938035643809"}, {nullptr, ""}};
    StartDevice();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.serial);
        if (c.imei != nullptr) {
            VunaDevice::DeviceSettings::SetValue(L"IMEI", c.imei);
        } else {
            VunaDevice::DeviceSettings::RemoveValue(L"IMEI");
        }
        RunService();
        const std::string checkin = Sent("endusercheckin").back();
        EXPECT_NE(std::string::npos, checkin.find("&deviceSerialNum=" + std::string(c.serial) + "&")) << checkin;
        EXPECT_EQ(c.serial, Service()->m_EUCheckinReq->m_deviceSerialNum);
        Service()->SendEndUserActionResponse("1.5", "2.5", MAP, "77", "88", 0, 0);
        EXPECT_EQ(c.serial, Param(Sent("enduseractions").back(), "deviceSerialNum"));
        RestartDevice();
    }
}

}  // namespace
