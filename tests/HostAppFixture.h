#pragma once
// Shared by the response handler tests: the service singleton set up the way
// a host app sets it up (frame, form, account, position) against an ad server
// on 127.0.0.1 that the test starts, all on the virtual clock. The server
// answers each kind of request with a text the test may change, or holds the
// exchange for the test to answer later.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Base64Encoder.h"
#include "QEXRequest.h"
#include "QEXResponse.h"
#include "QEXService.h"
#include "http/TestServer.h"
#include "vuna/base/DateTime.h"
#include "vuna/base/EventLoop.h"
#include "vuna/device/DeviceClock.h"
#include "vuna/device/Network.h"
#include "vuna/ui/controls/Form.h"
#include "vuna/ui/controls/Frame.h"
#include "vuna/ui/controls/Label.h"

namespace TavroTest {

// The raw value of a query parameter (up to the next "&"), or "" when absent.
inline std::string QueryValue(const std::string& target, const std::string& name)
{
    for (const char* separator : {"?", "&"}) {
        const std::string key = separator + name + "=";
        const std::size_t start = target.find(key);
        if (start != std::string::npos) {
            const std::size_t valueStart = start + key.size();
            return target.substr(valueStart, target.find('&', valueStart) - valueStart);
        }
    }
    return "";
}

// The host side: a high resolution frame with one form carrying the banner,
// and the service constructed on it. Releases the singleton before the frame
// (and with it the form) goes.
class HostApp {
public:
    static constexpr double LATITUDE = 39.9526;
    static constexpr double LONGITUDE = -75.1652;

    HostApp() = default;
    ~HostApp()
    {
        Tavro::QEXService::releaseInstance();
        m_frame.reset();
    }
    HostApp(const HostApp&) = delete;
    HostApp& operator=(const HostApp&) = delete;

    // Builds the frame and form and runs Constructor; its result.
    result Start(const std::string& serverAddress, const std::string& clientName, const std::string& clientPassword,
                 const std::string& keyword)
    {
        m_frame.reset(new Osp::Ui::Controls::Frame());
        result r = m_frame->Construct(Osp::Ui::Controls::SCREEN_PROFILE_HIGH);
        if (IsFailed(r)) {
            return r;
        }
        m_pForm = new Osp::Ui::Controls::Form();
        r = m_pForm->Construct(L"Host", true, false);
        if (IsFailed(r)) {
            delete m_pForm;
            m_pForm = nullptr;
            return r;
        }
        r = m_frame->AddControl(*m_pForm);
        if (IsFailed(r)) {
            return r;
        }
        Tavro::QEXService* pService = Tavro::QEXService::getInstance();
        if (pService == nullptr) {
            return E_OUT_OF_MEMORY;
        }
        return pService->Constructor(nullptr, m_frame.get(), m_pForm, LATITUDE, LONGITUDE, L"tavro-test",
                                     clientName.c_str(), clientPassword.c_str(), serverAddress.c_str(), L"US",
                                     keyword.c_str(), Osp::Graphics::Point(0, 100), Osp::Graphics::Point(-1, -1));
    }

    Tavro::QEXService& Service() const { return *Tavro::QEXService::getInstance(); }
    Tavro::QEXEndUserCheckinResponse& Ad() const { return *Service().m_pEUCheckinRes; }
    Osp::Ui::Controls::Form& Form() const { return *m_pForm; }
    // The banner's content label, which shows a text ad's text.
    Osp::Ui::Controls::Label* BannerContent() const
    {
        return dynamic_cast<Osp::Ui::Controls::Label*>(m_pForm->GetControl(L"BannerImageControl", true));
    }

private:
    std::unique_ptr<Osp::Ui::Controls::Frame> m_frame;
    Osp::Ui::Controls::Form* m_pForm = nullptr;  // owned by the frame
};

// A test server that answers the three kinds of request ("a" parameter) with
// the texts below, and the service set up against it. SetUp runs the start of
// the ad cycle (configuration, then the first check-in) to its end, so every
// test begins with an idle service whose only pending timer is its rotation
// timer.
class HostAppTest : public ::testing::Test {
protected:
    static constexpr const char* CLIENT = "acme";
    static constexpr const char* PASSWORD = "s3cret";
    static constexpr const char* KEYWORD = "coffee";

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
        m_server->SetHandler(
            [this](ServerConnection& connection, const ReceivedRequest&) { Answer(connection.shared_from_this()); });
        m_host.reset(new HostApp());
        ASSERT_EQ(E_SUCCESS, m_host->Start(m_server->GetAddress(), CLIENT, PASSWORD, KEYWORD));
        ASSERT_TRUE(RunUntil([this] { return m_server->GetRequests().size() >= 2 && Idle(); }))
            << "the configuration request and the first check-in did not both complete";
    }

    // Derived fixtures drop their own handlers before calling this.
    void TearDown() override
    {
        m_host.reset();
        VunaDevice::Network::ResetFaults();
        VunaDevice::Network::ResetSettings();
        m_held.clear();
        m_server.reset();
        DrainEventLoop();
        VunaDevice::DeviceClock::Reset();
    }

    // No exchange on the wire.
    static bool Idle() { return VunaDevice::Network::GetExchangesInFlight() == 0; }

    // The requests of one kind ("endusercheckin", "enduseractions", "sdkconfigxml"), in order.
    std::vector<std::string> Targets(const std::string& kind) const
    {
        std::vector<std::string> targets;
        for (const ReceivedRequest& request : m_server->GetRequests()) {
            if (QueryValue(request.target, "a") == kind) {
                targets.push_back(request.target);
            }
        }
        return targets;
    }

    std::string m_configAnswer = "<HalVexQexConfig><TimeIntervalToShowAd>60</TimeIntervalToShowAd></HalVexQexConfig>";
    std::string m_checkinAnswer = "<ad type=\"error\"><message>nothing here</message></ad>";
    std::string m_actionAnswer = "<enduseractions><enduserid><![CDATA[eu-1]]></enduserid></enduseractions>";
    // Exchanges of these kinds wait in m_held instead of being answered.
    bool m_holdCheckins = false;
    bool m_holdActions = false;
    std::vector<std::shared_ptr<ServerConnection>> m_held;

    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<HostApp> m_host;

private:
    void Answer(const std::shared_ptr<ServerConnection>& exchange)
    {
        const std::string kind = QueryValue(exchange->GetRequest().target, "a");
        if ((kind == "endusercheckin" && m_holdCheckins) || (kind == "enduseractions" && m_holdActions)) {
            m_held.push_back(exchange);
        } else if (kind == "sdkconfigxml") {
            exchange->Respond(200, m_configAnswer);
        } else if (kind == "endusercheckin") {
            exchange->Respond(200, m_checkinAnswer);
        } else if (kind == "enduseractions") {
            exchange->Respond(200, m_actionAnswer);
        } else {
            exchange->Respond(404, "");
        }
    }
};

}  // namespace TavroTest
