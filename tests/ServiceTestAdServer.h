#pragma once
// The ad server of the service tests: a TestHttpServer on 127.0.0.1 that
// answers the configuration request, check-ins, action reports and picture
// downloads as the test scripts them, and the answer texts the real server
// would send. It makes progress only while the test drives the event loop.

#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Base64Encoder.h"
#include "http/TestServer.h"

namespace TavroTest {

// How the server treats one request.
struct ScriptedAnswer {
    enum class Kind { Respond, Hold, Reset };

    Kind kind = Kind::Respond;
    int status = 200;
    std::string body;

    static ScriptedAnswer Body(const std::string& body, int status = 200)
    {
        ScriptedAnswer answer;
        answer.status = status;
        answer.body = body;
        return answer;
    }
    // Never answered: the exchange waits in GetHeld() for the test.
    static ScriptedAnswer Hold()
    {
        ScriptedAnswer answer;
        answer.kind = Kind::Hold;
        return answer;
    }
    // The connection is reset without an answer.
    static ScriptedAnswer Drop()
    {
        ScriptedAnswer answer;
        answer.kind = Kind::Reset;
        return answer;
    }
};

inline std::string ConfigAnswer(const std::string& intervalText)
{
    return "<?xml version=\"1.0\"?><HalVexQexConfig><TimeIntervalToShowAd>" + intervalText +
           "</TimeIntervalToShowAd></HalVexQexConfig>";
}

inline std::string ErrorAnswer()
{
    return "<?xml version=\"1.0\"?><ad type=\"error\"><message>no ad here</message></ad>";
}

inline std::string TextAd(const std::string& text, const std::string& clickUrl)
{
    return "<?xml version=\"1.0\"?><ad type=\"text\"><text>" + text + "</text><clickurl>" + clickUrl +
           "</clickurl></ad>";
}

inline std::string ImageAd(const std::string& pictureUrl, const std::string& alt, const std::string& clickUrl)
{
    return "<?xml version=\"1.0\"?><ad type=\"image\"><url>" + pictureUrl + "</url><alt>" + alt +
           "</alt><width>300</width><height>50</height><clickurl>" + clickUrl + "</clickurl></ad>";
}

// The server's acceptance of an action report.
inline std::string ReportAnswer()
{
    return "<enduseractions><enduserid><![CDATA[eu-1]]></enduserid></enduseractions>";
}

// The parts of a rich ad the service tests look at.
struct HalvexAdContent {
    std::string campaignId = "1001";
    std::string storeFrontId = "2001";
    std::string latitude = "39952600";  // millionths of a degree
    std::string longitude = "-75165200";
    std::string expiryDate = "2030.12.31.23.59.59";
    std::string phone = "+1 (215) 555-0100";
    std::string couponCode;
    // PNG bytes; empty gives an ad without that picture.
    std::string bannerPng;
    std::string landingPng;
    std::string couponPng;
    // Offered actions in order, each with its data ("" for none).
    std::vector<std::pair<std::string, std::string>> actions = {{"LANDINGPAGE", ""}, {"PHONECALL", "215-555-0199"}};
};

inline std::string HalvexAd(const HalvexAdContent& c)
{
    const auto cdata = [](const std::string& name, const std::string& value) {
        return "<" + name + "><![CDATA[" + value + "]]></" + name + ">";
    };
    std::string out = "<?xml version=\"1.0\"?><ad type=\"halvex\"><xhtml><ilapresponse><message>";
    out += "<campaign>" + cdata("campaignid", c.campaignId) + cdata("advertisername", "Test Roasters") +
           cdata("introtext", "Fresh every morning") + cdata("expirydate", c.expiryDate) +
           cdata("couponcode", c.couponCode) + "</campaign>";
    out += "<storefront>" + cdata("storefrontid", c.storeFrontId) + cdata("name", "Test Roasters Market St") +
           cdata("phone", c.phone) + cdata("latitude", c.latitude) + cdata("longitude", c.longitude) + "</storefront>";
    const std::pair<const std::string*, const char*> pictures[] = {
        {&c.bannerPng, "1-banner"}, {&c.landingPng, "2-landing"}, {&c.couponPng, "3-coupon"}};
    for (const auto& picture : pictures) {
        if (!picture.first->empty()) {
            out += "<image><data>" + TavroTest::Base64Encode(*picture.first) + "</data><type>" + picture.second +
                   "</type></image>";
        }
    }
    out += "<callstoaction>";
    for (const auto& action : c.actions) {
        out += "<calltoaction>" + cdata("action", action.first);
        if (!action.second.empty()) {
            out += cdata("data", action.second);
        }
        out += "</calltoaction>";
    }
    out += "</callstoaction></message></ilapresponse></xhtml></ad>";
    return out;
}

class ServiceTestAdServer {
public:
    ServiceTestAdServer()
    {
        m_server.SetHandler(
            [this](ServerConnection& connection, const ReceivedRequest&) { Answer(connection.shared_from_this()); });
    }

    std::string GetAddress() const { return m_server.GetAddress(); }

    // The answer to the next configuration request; by default an interval of 30 s.
    void SetConfigAnswer(const ScriptedAnswer& answer) { m_configAnswer = answer; }
    // Check-ins take these answers in order, then get "no ad" answers.
    void QueueCheckinAnswer(const ScriptedAnswer& answer) { m_checkinAnswers.push_back(answer); }
    // Served at GET path (for example "/images/ad.png"), or held.
    void AddPicture(const std::string& path, const std::string& pngBytes)
    {
        m_pictures[path] = ScriptedAnswer::Body(pngBytes);
    }
    void HoldPicture(const std::string& path) { m_pictures[path] = ScriptedAnswer::Hold(); }
    // Route requests to "/openls" take these answers in order, then are
    // held; map picture requests there get 404 (the map shows its plain
    // ground).
    void QueueRouteAnswer(const ScriptedAnswer& answer) { m_routeAnswers.push_back(answer); }
    // Action reports are held (in GetHeld()) rather than answered at once.
    void HoldReports(bool hold) { m_holdReports = hold; }
    // Bodies of the route requests received so far.
    std::vector<std::string> RouteRequests() const
    {
        std::vector<std::string> bodies;
        for (const ReceivedRequest& request : m_server.GetRequests()) {
            if (request.target == "/openls" && request.body.find("DetermineRouteRequest") != std::string::npos) {
                bodies.push_back(request.body);
            }
        }
        return bodies;
    }

    // Targets of the requests received so far whose "a" parameter is kind.
    std::vector<std::string> Received(const std::string& kind) const
    {
        std::vector<std::string> targets;
        for (const ReceivedRequest& request : m_server.GetRequests()) {
            if (request.target.find("a=" + kind + "&") != std::string::npos) {
                targets.push_back(request.target);
            }
        }
        return targets;
    }
    int PictureRequests(const std::string& path) const
    {
        int count = 0;
        for (const ReceivedRequest& request : m_server.GetRequests()) {
            count += request.target == path ? 1 : 0;
        }
        return count;
    }
    const std::vector<std::shared_ptr<ServerConnection>>& GetHeld() const { return m_held; }

private:
    void Answer(const std::shared_ptr<ServerConnection>& exchange)
    {
        const std::string& target = exchange->GetRequest().target;
        ScriptedAnswer answer = ScriptedAnswer::Body(ErrorAnswer());
        if (m_pictures.count(target) != 0) {
            answer = m_pictures[target];
        } else if (target.find("a=sdkconfigxml&") != std::string::npos) {
            answer = m_configAnswer;
        } else if (target.find("a=endusercheckin&") != std::string::npos) {
            if (!m_checkinAnswers.empty()) {
                answer = m_checkinAnswers.front();
                m_checkinAnswers.pop_front();
            }
        } else if (target == "/openls" &&
                   exchange->GetRequest().body.find("DetermineRouteRequest") != std::string::npos) {
            answer = ScriptedAnswer::Hold();
            if (!m_routeAnswers.empty()) {
                answer = m_routeAnswers.front();
                m_routeAnswers.pop_front();
            }
        } else if (target.find("a=enduseractions&") != std::string::npos) {
            answer = m_holdReports ? ScriptedAnswer::Hold() : ScriptedAnswer::Body(ReportAnswer());
        } else {
            answer = ScriptedAnswer::Body("not here", 404);
        }
        switch (answer.kind) {
        case ScriptedAnswer::Kind::Respond:
            exchange->Respond(answer.status, answer.body);
            break;
        case ScriptedAnswer::Kind::Hold:
            m_held.push_back(exchange);
            break;
        case ScriptedAnswer::Kind::Reset:
            exchange->Reset();
            break;
        }
    }

    TestHttpServer m_server;
    bool m_holdReports = false;
    ScriptedAnswer m_configAnswer = ScriptedAnswer::Body(ConfigAnswer("30"));
    std::deque<ScriptedAnswer> m_checkinAnswers;
    std::deque<ScriptedAnswer> m_routeAnswers;
    std::map<std::string, ScriptedAnswer> m_pictures;
    std::vector<std::shared_ptr<ServerConnection>> m_held;
};

}  // namespace TavroTest
