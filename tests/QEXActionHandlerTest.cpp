// The action handler: what it sends for a report, how it checks the server's
// answer, and how its reports live beside the ad request handler's check-ins.
#include "QEXActionHandler.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "HostAppFixture.h"
#include "QEXRequestHandler.h"
#include "RefCounted.h"
#include "vuna/base/Log.h"
#include "vuna/device/DeviceLog.h"
#include "vuna/device/Network.h"

namespace {

using VunaDevice::LogCapture;
using VunaDevice::LogEntry;
using Osp::Base::LogLevel;
using Tavro::QEXActionHandler;
using Tavro::QEXRequestHandler;
using Tavro::util::WeakPtrBase;
using TavroTest::QueryValue;
using TavroTest::RunUntil;

const char* const FAILURE_MESSAGE = "***** Failure Response Message *****";
const char* const STAMP = "2011.04.03.17.08.52";

// What the handler itself logged at the information level.
std::vector<std::string> HandlerLog(const VunaDevice::LogCapture& capture)
{
    std::vector<std::string> lines;
    for (const VunaDevice::LogEntry& entry : capture.Entries()) {
        if (entry.level == LogLevel::Info && entry.function.find("QEXActionHandler::") != std::string::npos) {
            lines.push_back(entry.message);
        }
    }
    return lines;
}

class QEXActionHandlerTest : public TavroTest::HostAppTest {
protected:
    void SetUp() override
    {
        HostAppTest::SetUp();
        m_handler.reset(new QEXActionHandler());
    }
    void TearDown() override
    {
        m_handler.reset();
        HostAppTest::TearDown();
    }

    void Report(const std::string& action, const std::string& campaign)
    {
        m_handler->SendRequest("enduseractions", "39951500", "-75160500", 1, campaign, "sf-1", STAMP, action,
                               "device-1", "partner", 40.5, -75.25);
    }
    // The address the handler's session was built for, "" without a session.
    std::string SessionAddress() const
    {
        const Tavro::http::Connection::Impl* session = m_handler->GetConnection().GetSession();
        if (session == nullptr) {
            return "";
        }
        const std::u16string address = session->GetHostAddress().ToU16String();
        return std::string(address.begin(), address.end());
    }
    bool RunToEnd()
    {
        return RunUntil([this] { return !m_handler->GetCurrentTransaction() && Idle(); });
    }

    std::unique_ptr<QEXActionHandler> m_handler;
};

TEST_F(QEXActionHandlerTest, ReportsCarryTheirValuesAndTheRecordsAccount)
{
    Report("LANDINGPAGE", "42");
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ("/rest/ad/xml?a=enduseractions&lon=-75160500&lat=39951500&actioncount=1&cid=42&sid=sf-1"
              "&tim=2011.04.03.17.08.52&typ=LANDINGPAGE&prm=here&deviceSerialNum=device-1&clientName=acme"
              "&clientPassword=s3cret&partnerName=partner&lat_req=40.500000&lon_req=-75.250000",
              Targets("enduseractions").back());

    m_handler->SendImpressionResponse("39951500", "-75160500", 1, "42", STAMP, "device-1", "partner", 40.5, -75.25);
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ("/rest/ad/xml?a=enduseractions&lon=-75160500&lat=39951500&actioncount=1&cid=42"
              "&tim=2011.04.03.17.08.52&typ=IMPRESSION&prm=here&deviceSerialNum=device-1&clientName=acme"
              "&clientPassword=s3cret&partnerName=partner&lat_req=40.500000&lon_req=-75.250000",
              Targets("enduseractions").back());
}

TEST_F(QEXActionHandlerTest, OnlyAnAnswerWithAnEndUserIdInCdataCountsAsAccepted)
{
    const struct {
        const char* name;
        const char* answer;
        bool failure;
    } cases[] = {
        {"id in CDATA", "<enduseractions><enduserid><![CDATA[eu-17]]></enduserid></enduseractions>", false},
        {"id as plain text", "<enduseractions><enduserid>eu-17</enduserid></enduseractions>", true},
        {"empty CDATA", "<enduseractions><enduserid><![CDATA[]]></enduserid></enduseractions>", true},
        {"no enduserid", "<enduseractions><error>Wrong clientName or clientPassword.</error></enduseractions>", true},
        {"empty body", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_actionAnswer = c.answer;
        VunaDevice::LogCapture capture;
        Report("STOREINFO", "42");
        ASSERT_TRUE(RunToEnd());
        EXPECT_EQ(c.failure ? std::vector<std::string>{FAILURE_MESSAGE} : std::vector<std::string>{},
                  HandlerLog(capture));
    }
}

TEST_F(QEXActionHandlerTest, ATransportFailureIsLoggedAndTheReportDropped)
{
    const struct {
        const char* name;
        result fault;
        bool keepsTransaction;
    } cases[] = {
        {"no response", E_NO_RESPONSE, false},
        {"invalid session", E_INVALID_SESSION, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t reportsBefore = Targets("enduseractions").size();
        VunaDevice::LogCapture capture;
        VunaDevice::Network::Faults().submit = c.fault;
        Report("MAP", "42");
        VunaDevice::Network::ResetFaults();
        TavroTest::DrainEventLoop();

        EXPECT_EQ(std::vector<std::string>{"TransactionFailed"}, HandlerLog(capture));
        EXPECT_EQ(c.keepsTransaction, static_cast<bool>(m_handler->GetCurrentTransaction()));
        EXPECT_EQ(!c.keepsTransaction, m_handler->IsConnectionReady());
        EXPECT_EQ(reportsBefore, Targets("enduseractions").size()) << "the report is not repeated";
    }
}

TEST_F(QEXActionHandlerTest, ANewReportReplacesARunningOneAndLeavesTheCheckInAlone)
{
    m_holdActions = true;
    m_holdCheckins = true;
    QEXRequestHandler checkins;
    checkins.SendRequest(KEYWORD, 40.5, -75.25, "partner", "device-1", "endusercheckin");
    Report("LANDINGPAGE", "41");
    ASSERT_TRUE(RunUntil([this] { return m_held.size() == 2; }));
    WeakPtrBase first;
    first.InitWeak(m_handler->GetCurrentTransaction().get());
    const Tavro::http::Transaction* const checkin = checkins.GetCurrentTransaction().get();

    VunaDevice::LogCapture capture;
    Report("COUPONCODE", "42");
    EXPECT_EQ(nullptr, first.Get()) << "the running report was dropped";
    EXPECT_EQ(checkin, checkins.GetCurrentTransaction().get());
    ASSERT_TRUE(RunUntil([this] { return m_held.size() == 3; }));

    // Whatever the first report's server does now reaches nobody.
    for (const auto& exchange : m_held) {
        const std::string kind = QueryValue(exchange->GetRequest().target, "a");
        const std::string campaign = QueryValue(exchange->GetRequest().target, "cid");
        exchange->Respond(200, kind == "endusercheckin" ? "<ad type=\"text\"><text>Hello</text></ad>"
                               : campaign == "41"       ? "<rejected/>"
                                                        : m_actionAnswer);
    }
    ASSERT_TRUE(
        RunUntil([&] { return !checkins.GetCurrentTransaction() && !m_handler->GetCurrentTransaction() && Idle(); }));
    TavroTest::DrainEventLoop();

    EXPECT_EQ(std::vector<std::string>{}, HandlerLog(capture)) << "the dropped report's answer was checked";
    EXPECT_EQ(text, m_host->Ad().m_responseType) << "the check-in completed";
    EXPECT_EQ("Hello", m_host->Ad().m_advertiserName);
}

TEST_F(QEXActionHandlerTest, TwoSessionFailuresMakeTheNextReportBuildTheSessionOnce)
{
    Report("IMPRESSION", "42");
    ASSERT_TRUE(RunToEnd());
    ASSERT_TRUE(m_handler->IsConnectionReady());

    m_handler->TransactionFailed(nullptr, "Invalid session handle.");
    m_handler->TransactionFailed(nullptr, "Invalid session handle.");
    EXPECT_FALSE(m_handler->IsConnectionReady());
    EXPECT_EQ(nullptr, m_handler->GetConnection().GetSession());

    // The next report gives the session the record's server address of the
    // moment; the one after keeps that session.
    TavroTest::TestHttpServer other;
    m_host->Service().m_EUCheckinReq->m_url = other.GetAddress();
    Report("IMPRESSION", "43");
    ASSERT_TRUE(m_handler->IsConnectionReady());
    EXPECT_EQ(other.GetAddress() + "/openls", SessionAddress());
    ASSERT_TRUE(RunToEnd());
    ASSERT_EQ(1u, other.GetRequests().size());

    m_host->Service().m_EUCheckinReq->m_url = m_server->GetAddress();
    Report("IMPRESSION", "44");
    EXPECT_EQ(other.GetAddress() + "/openls", SessionAddress()) << "the session was built again";
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ("44", QueryValue(Targets("enduseractions").back(), "cid"));
}

}  // namespace
