#pragma once
// Shared by the transport tests: a fixture that runs each test on the virtual
// clock (so no platform time-out fires unless the test moves time) with a
// fresh server on 127.0.0.1, and a delegate that writes down what it hears.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Transaction.h"
#include "http/TestServer.h"
#include "vuna/base/DateTime.h"
#include "vuna/device/DeviceClock.h"
#include "vuna/device/Network.h"

namespace TavroTest {

// Notifications as text: "data: <bytes>", "completed", "failed: <reason>".
class EventRecorder : public Tavro::http::Transaction::Delegate {
public:
    void TransactionCompleted(Tavro::http::Transaction* /*transaction*/) override { events.push_back("completed"); }
    void TransactionFailed(Tavro::http::Transaction* /*transaction*/, const std::string& reason) override
    {
        events.push_back("failed: " + reason);
    }
    void TransactionDataReceived(Tavro::http::Transaction* /*transaction*/, const std::string& data) override
    {
        events.push_back("data: " + data);
    }

    bool Finished() const
    {
        return !events.empty() && (events.back() == "completed" || events.back().rfind("failed: ", 0) == 0);
    }

    std::vector<std::string> events;
};

class NetworkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        using VunaDevice::DeviceClock;
        DeviceClock::Reset();
        Osp::Base::DateTime start;
        start.SetValue(2011, 4, 3, 17, 8, 52);
        DeviceClock::UseVirtualTime(start);
        VunaDevice::Network::ResetSettings();
        VunaDevice::Network::ResetFaults();
        m_server.reset(new TestHttpServer());
        AnswerEmpty(*m_server);
    }

    void TearDown() override
    {
        VunaDevice::Network::ResetFaults();
        VunaDevice::Network::ResetSettings();
        m_server.reset();
        DrainEventLoop();
        VunaDevice::DeviceClock::Reset();
    }

    // Unless a test says otherwise, every request gets 200 with an empty body.
    static void AnswerEmpty(TestHttpServer& server)
    {
        server.SetHandler([](ServerConnection& connection, const ReceivedRequest&) { connection.Respond(200, ""); });
    }

    // The session address the ad engine would give for this server.
    std::string SessionAddress() const { return m_server->GetAddress() + "/openls"; }
    std::string Url(const std::string& target) const { return m_server->GetAddress() + target; }

    std::unique_ptr<TestHttpServer> m_server;
};

}  // namespace TavroTest
