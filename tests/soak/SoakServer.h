#pragma once
// The soak's ad server on 127.0.0.1, on the platform's event loop. It answers
// the configuration request, every check-in and every picture download with a
// good answer or a fault drawn from the run's random generator, answers
// action reports, and tells the driver what each delivered answer does to the
// library's current ad. It also checks that every request carries the
// client's password (so that the run's scan of the logs for it means something).

#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "AdLook.h"
#include "DelayedCall.h"
#include "IServerOutcomes.h"
#include "TestHttpServer.h"

namespace TavroSoak {

class SoakServer {
public:
    SoakServer(std::mt19937_64& random, const std::string& clientPassword, IServerOutcomes& outcomes);
    ~SoakServer();
    SoakServer(const SoakServer&) = delete;
    SoakServer& operator=(const SoakServer&) = delete;

    std::string GetAddress() const { return m_server.GetAddress(); }
    // Requests taken in so far.
    std::size_t GetRequestsReceived() const { return m_requestsReceived; }
    // Exchanges the server keeps waiting on purpose whose client still waits:
    // while only these are on the wire, only time moves things on.
    std::size_t GetHeldOpen() const;
    // The service was released: every held exchange is gone for the client.
    void AbandonAll();

    // Answers by kind ("text", "image", "halvex", "no ad", "config", ...) and faults by kind.
    const std::map<std::string, int>& GetAnswers() const { return m_answers; }
    const std::map<std::string, int>& GetFaults() const { return m_faults; }

private:
    enum class Group { Ads, Pictures };
    struct Held {
        std::shared_ptr<VunaTest::ServerConnection> exchange;
        Group group;
        std::shared_ptr<DelayedCall> reply;  // a slow answer still to come
        bool abandoned = false;
    };
    struct Picture {
        std::string fault;  // "" for a good picture
        std::uint32_t rgb = 0;
    };

    void Answer(const std::shared_ptr<VunaTest::ServerConnection>& exchange);
    void AnswerConfiguration(const std::shared_ptr<VunaTest::ServerConnection>& exchange);
    void AnswerCheckin(const std::shared_ptr<VunaTest::ServerConnection>& exchange);
    void AnswerPicture(const std::shared_ptr<VunaTest::ServerConnection>& exchange, int adId);
    void Hold(const std::shared_ptr<VunaTest::ServerConnection>& exchange, Group group,
              std::shared_ptr<DelayedCall> reply = nullptr);
    // The client of a held exchange of this group has moved on (it runs one at a time).
    void Abandon(Group group);
    void Prune();

    std::string RichAd(int adId, std::uint32_t rgb, const std::string& bannerPng) const;
    int Pick(const std::vector<int>& weights);
    void Fault(const std::string& kind) { ++m_faults[kind]; }
    void Count(const std::string& kind) { ++m_answers[kind]; }

    std::mt19937_64& m_random;
    std::string m_passwordParameter;  // "clientPassword=" and the password as the library encodes it
    IServerOutcomes& m_outcomes;
    VunaTest::TestHttpServer m_server;
    std::size_t m_requestsReceived = 0;
    std::vector<Held> m_held;
    std::map<int, Picture> m_pictures;  // by ad id; one entry per image ad, dropped when the next comes
    int m_nextAdId = 1;
    std::map<std::string, int> m_answers;
    std::map<std::string, int> m_faults;
};

}  // namespace TavroSoak
