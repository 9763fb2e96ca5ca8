// The action handler: what it sends for a report, how it checks the server's
// answer, and how its reports live beside the ad request handler's check-ins.
#include "QEXActionHandler.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "HostAppFixture.h"
#include "QEXRequestHandler.h"
#include "vuna/base/Log.h"
#include "vuna/device/DeviceLog.h"
#include "vuna/device/Network.h"

namespace {

using Osp::Base::LogLevel;
using Tavro::QEXActionHandler;
using Tavro::QEXRequestHandler;
using TavroTest::QueryValue;
using TavroTest::RunUntil;
using VunaDevice::LogCapture;
using VunaDevice::LogEntry;

// The one line the handler logs at the information level when the server's answer to a report is
// not accepted.
const char* const FAILURE_MESSAGE = "***** Failure Response Message *****";
// Passed as the report's time; it appears unchanged as tim= in the request target.
const char* const STAMP = "2011.04.03.17.08.52";

// What the handler itself logged at the information level.
std::vector<std::string> HandlerLog(const VunaDevice::LogCapture& capture)
{
    std::vector<std::string> lines;
    for (const VunaDevice::LogEntry& entry : capture.Entries()) {
        // Matching on the logging function's name keeps out information lines that other
        // components write during the same capture.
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
        // A fresh handler in every test, so waiting reports and session state from one test cannot
        // reach the next.
        m_handler.reset(new QEXActionHandler());
    }
    void TearDown() override
    {
        m_handler.reset();
        HostAppTest::TearDown();
    }

    void Report(const std::string& action, const std::string& campaign)
    {
        // The position strings "39951500" and "-75160500" become lat and lon in the target. The
        // doubles 40.5 and -75.25 become lat_req and lon_req, printed with six decimals, as the
        // first test's expected target shows.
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
        // Each char16_t is copied into a char one unit at a time, which keeps the plain ASCII
        // addresses used by these tests intact.
        const std::u16string address = session->GetHostAddress().ToU16String();
        return std::string(address.begin(), address.end());
    }
    bool RunToEnd()
    {
        // True only once the handler has no current transaction and the fixture reports idle.
        return RunUntil([this] { return !m_handler->GetCurrentTransaction() && Idle(); });
    }

    std::unique_ptr<QEXActionHandler> m_handler;
};

TEST_F(QEXActionHandlerTest, ReportsCarryTheirValuesAndTheRecordsAccount)
{
    Report("LANDINGPAGE", "42");
    ASSERT_TRUE(RunToEnd());
    // The expected target fixes the parameter order. It also shows that prm, clientName and
    // clientPassword come from the fixture's record, not from Report's arguments.
    EXPECT_EQ("/rest/ad/xml?a=enduseractions&lon=-75160500&lat=39951500&actioncount=1&cid=42&sid=sf-1"
              "&tim=2011.04.03.17.08.52&typ=LANDINGPAGE&prm=here&deviceSerialNum=device-1&clientName=acme"
              "&clientPassword=s3cret&partnerName=partner&lat_req=40.500000&lon_req=-75.250000",
              Targets("enduseractions").back());

    // The impression call takes neither an action type nor a sid, so its target carries
    // typ=IMPRESSION and has no sid parameter.
    m_handler->SendImpressionResponse("39951500", "-75160500", 1, "42", STAMP, "device-1", "partner", 40.5, -75.25);
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ("/rest/ad/xml?a=enduseractions&lon=-75160500&lat=39951500&actioncount=1&cid=42"
              "&tim=2011.04.03.17.08.52&typ=IMPRESSION&prm=here&deviceSerialNum=device-1&clientName=acme"
              "&clientPassword=s3cret&partnerName=partner&lat_req=40.500000&lon_req=-75.250000",
              Targets("enduseractions").back());
}

TEST_F(QEXActionHandlerTest, OnlyAnAnswerWithAnEndUserIdInCdataCountsAsAccepted)
{
    // Only an enduserid wrapped in non-empty CDATA counts as accepted. Plain text, empty CDATA, an
    // error element and an empty body each log the failure message exactly once.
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
        // This is the body the fixture server answers action reports with. It is set before each
        // report so that this round's report gets it.
        m_actionAnswer = c.answer;
        // A new capture each round, so each case sees only its own log lines.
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
        // With E_NO_RESPONSE the transaction is dropped and the connection stays ready. With
        // E_INVALID_SESSION the transaction remains and the connection is not ready.
        bool keepsTransaction;
    } cases[] = {
        {"no response", E_NO_RESPONSE, false},
        {"invalid session", E_INVALID_SESSION, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t reportsBefore = Targets("enduseractions").size();
        VunaDevice::LogCapture capture;
        // The fault affects only this report's submission. It is cleared right after, so later
        // traffic runs normally.
        VunaDevice::Network::Faults().submit = c.fault;
        Report("MAP", "42");
        VunaDevice::Network::ResetFaults();
        // The loop is drained instead of calling RunToEnd, because RunToEnd's condition never
        // holds while the transaction is kept.
        TavroTest::DrainEventLoop();

        EXPECT_EQ(std::vector<std::string>{"TransactionFailed"}, HandlerLog(capture));
        EXPECT_EQ(c.keepsTransaction, static_cast<bool>(m_handler->GetCurrentTransaction()));
        EXPECT_EQ(!c.keepsTransaction, m_handler->IsConnectionReady());
        // The failed submission never reached the server, and the handler did not try it again.
        EXPECT_EQ(reportsBefore, Targets("enduseractions").size()) << "the report is not repeated";
    }
}

// A report made while another is on its way waits its turn: each goes out
// once the one before has been answered, none is cut off, and the check-in
// on the other handler goes its own way meanwhile.
TEST_F(QEXActionHandlerTest, AReportWaitsForTheRunningOneAndLeavesTheCheckInAlone)
{
    // Both kinds of exchange are held at the server, so the test decides when each one is
    // answered.
    m_holdActions = true;
    m_holdCheckins = true;
    QEXRequestHandler checkins;
    checkins.SendRequest(KEYWORD, 40.5, -75.25, "partner", "device-1", "endusercheckin");
    Report("IMPRESSION", "41");
    // The two held exchanges are the check-in and the impression report, each on its own handler.
    ASSERT_TRUE(RunUntil([this] { return m_held.size() == 2; }));

    VunaDevice::LogCapture capture;
    Report("LANDINGPAGE", "42");
    Report("COUPONCODE", "43");
    EXPECT_EQ(2u, m_handler->GetWaitingRequestCount());
    // The two queued reports are not yet on the wire; only the check-in and the impression are in
    // flight.
    EXPECT_EQ(2, VunaDevice::Network::GetExchangesInFlight()) << "only the first report is on the wire";

    // The check-in's answer first: the reports still wait.
    for (const auto& exchange : m_held) {
        // Only the check-in is answered here; it is picked out by its a= parameter.
        if (QueryValue(exchange->GetRequest().target, "a") == "endusercheckin") {
            exchange->Respond(200, "<ad type=\"text\"><text>Hello</text></ad>");
        }
    }
    ASSERT_TRUE(RunUntil([&] { return !checkins.GetCurrentTransaction(); }));
    // The text ad's text becomes the advertiser name the host shows.
    EXPECT_EQ("Hello", m_host->Ad().m_advertiserName);
    EXPECT_EQ(2u, m_handler->GetWaitingRequestCount());

    // Then each report as it arrives; the next comes only after.
    const auto heldReport = [this](const std::string& type) -> std::shared_ptr<TavroTest::ServerConnection> {
        for (const auto& exchange : m_held) {
            if (QueryValue(exchange->GetRequest().target, "typ") == type) {
                return exchange;
            }
        }
        return nullptr;
    };
    const struct {
        const char* type;
        // The count is one higher for each step. A larger count when a report arrives would mean
        // the next report went out before this one was answered.
        std::size_t exchangesSoFar;  // the check-in's included
    } steps[] = {{"IMPRESSION", 2}, {"LANDINGPAGE", 3}, {"COUPONCODE", 4}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.type);
        ASSERT_TRUE(RunUntil([&] { return heldReport(step.type) != nullptr; }));
        EXPECT_EQ(step.exchangesSoFar, m_held.size());
        // The exchange must still be open when it is answered; a closed peer would mean the
        // handler abandoned the report.
        EXPECT_FALSE(heldReport(step.type)->IsPeerClosed()) << "the report was cut off";
        heldReport(step.type)->Respond(200, m_actionAnswer);
    }
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(0u, m_handler->GetWaitingRequestCount());
    // Four exchanges in all: the check-in and three reports, none of them sent twice.
    EXPECT_EQ(4u, m_held.size());
    EXPECT_EQ(std::vector<std::string>{}, HandlerLog(capture)) << "every report was answered and accepted";
}

// A report that fails lets the next one go out; it is not sent again.
TEST_F(QEXActionHandlerTest, AFailedReportLetsTheNextGoOut)
{
    m_holdActions = true;
    // ROUTE is held at the server, so the MAP report queues behind it.
    Report("ROUTE", "41");
    ASSERT_TRUE(RunUntil([this] { return m_held.size() == 1; }));
    Report("MAP", "42");

    VunaDevice::LogCapture capture;
    // Exchanges are no longer held, so MAP is answered as soon as it goes out.
    m_holdActions = false;
    // Resetting the held ROUTE exchange makes it fail. The handler logs TransactionFailed and then
    // sends MAP.
    m_held.front()->Reset();
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(std::vector<std::string>{"TransactionFailed"}, HandlerLog(capture));
    const std::vector<std::string> reports = Targets("enduseractions");
    // ROUTE was sent once and MAP once; the failed ROUTE report was not sent again.
    ASSERT_EQ(2u, reports.size());
    EXPECT_EQ("MAP", QueryValue(reports.back(), "typ"));
}

// Behind a report on its way a bounded number wait; one more is dropped with
// a line in the log that names it, and the others all go out in order.
TEST_F(QEXActionHandlerTest, WaitingReportsAreBounded)
{
    m_holdActions = true;
    Report("IMPRESSION", "0");
    ASSERT_TRUE(RunUntil([this] { return m_held.size() == 1; }));
    const std::size_t limit = QEXActionHandler::MAX_WAITING_REQUESTS;

    VunaDevice::LogCapture capture;
    // Impression 0 stays on the wire while campaigns 1 to limit + 1 are reported; the last one
    // finds the queue full.
    for (std::size_t i = 1; i <= limit + 1; ++i) {
        Report("MAP", std::to_string(i));
    }
    EXPECT_EQ(limit, m_handler->GetWaitingRequestCount());
    std::vector<std::string> dropped;
    for (const VunaDevice::LogEntry& entry : capture.Entries()) {
        // The drop line is logged at the exception level and carries the report's query, from
        // which its cid is read.
        if (entry.level == LogLevel::Exception && entry.message.find("dropped") != std::string::npos) {
            dropped.push_back(QueryValue(entry.message, "cid"));
        }
    }
    EXPECT_EQ(std::vector<std::string>{std::to_string(limit + 1)}, dropped);
    // The last captured line must not contain the fixture's password.
    EXPECT_EQ(std::string::npos, capture.Entries().back().message.find(PASSWORD)) << "the log shows no password";

    m_holdActions = false;
    // Answering impression 0 lets the queued reports go out one after another.
    m_held.front()->Respond(200, m_actionAnswer);
    ASSERT_TRUE(RunToEnd());
    std::vector<std::string> campaigns;
    for (const std::string& target : Targets("enduseractions")) {
        campaigns.push_back(QueryValue(target, "cid"));
    }
    // Campaigns 0 to limit went out in that order; campaign limit + 1 never did.
    ASSERT_EQ(limit + 1, campaigns.size());
    for (std::size_t i = 0; i <= limit; ++i) {
        EXPECT_EQ(std::to_string(i), campaigns[i]);
    }
}

TEST_F(QEXActionHandlerTest, TwoSessionFailuresMakeTheNextReportBuildTheSessionOnce)
{
    Report("IMPRESSION", "42");
    ASSERT_TRUE(RunToEnd());
    ASSERT_TRUE(m_handler->IsConnectionReady());

    // Two failures with this message, with no transaction attached, leave the connection not ready
    // and remove its session.
    m_handler->TransactionFailed(nullptr, "Invalid session handle.");
    m_handler->TransactionFailed(nullptr, "Invalid session handle.");
    EXPECT_FALSE(m_handler->IsConnectionReady());
    EXPECT_EQ(nullptr, m_handler->GetConnection().GetSession());

    // The next report gives the session the record's server address of the
    // moment; the one after keeps that session.
    TavroTest::TestHttpServer other;
    // Pointing the check-in record at another server changes where the next session is built. The
    // session address is that URL followed by "/openls".
    m_host->Service().m_EUCheckinReq->m_url = other.GetAddress();
    Report("IMPRESSION", "43");
    // The connection is ready straight after Report, before the loop runs, so the session is built
    // inside SendRequest itself.
    ASSERT_TRUE(m_handler->IsConnectionReady());
    EXPECT_EQ(other.GetAddress() + "/openls", SessionAddress());
    ASSERT_TRUE(RunToEnd());
    ASSERT_EQ(1u, other.GetRequests().size());

    m_host->Service().m_EUCheckinReq->m_url = m_server->GetAddress();
    Report("IMPRESSION", "44");
    // The URL is switched back, yet the session still points at the other server: an existing
    // session is not rebuilt.
    EXPECT_EQ(other.GetAddress() + "/openls", SessionAddress()) << "the session was built again";
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ("44", QueryValue(Targets("enduseractions").back(), "cid"));
}

}  // namespace
