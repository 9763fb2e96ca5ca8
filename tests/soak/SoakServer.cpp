/*
 * Answers every request the library sends during the soak. Answer copies the target, reads its
 * kind from the path or the "a" query parameter, checks the password parameter, and passes the
 * exchange to the configuration, check-in or picture handler; it answers action reports and
 * unknown kinds itself. Each handler uses Pick on the run's shared generator to choose a good
 * answer or a fault, then tells IServerOutcomes what a delivered answer means for the library's
 * current ad. Exchanges left waiting on purpose go into m_held under one of two groups: a later
 * request of the same group abandons them, and Prune drops abandoned or peer-closed entries.
 */
#include "SoakServer.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "ServiceTestAdServer.h"
#include "SoakPictures.h"
#include "vuna/device/Network.h"

namespace TavroSoak {

using VunaTest::ServerConnection;
typedef std::shared_ptr<ServerConnection> ExchangePtr;

namespace {
VunaTest::TestServerOptions LongRunOptions()
{
    VunaTest::TestServerOptions options;
    // This is the only option changed from the defaults; the constructor passes these options to
    // m_server.
    options.dropFinishedConnections = true;
    return options;
}

const char* const PICTURE_PATH = "/pictures/";
const int BANNER_WIDTH = 300;
const int BANNER_HEIGHT = 50;
// Answered slowly, yet before the client's response time-out.
const int SLOW_ANSWER_MIN_MS = 3000;
const int SLOW_ANSWER_MAX_MS = 25000;

// A query value as the library sends it: unreserved characters stay, every other byte is %XX.
std::string Encoded(const std::string& text)
{
    // Each byte becomes two digits taken from this table: the high four bits, then the low four. A
    // space (0x20) becomes "%20".
    static const char HEX[] = "0123456789ABCDEF";
    std::string out;
    for (const char ch : text) {
        // The cast keeps bytes above 127 from reaching std::isalnum as negative values, which it
        // does not accept.
        const unsigned char byte = static_cast<unsigned char>(ch);
        if (std::isalnum(byte) || ch == '-' || ch == '.' || ch == '_' || ch == '~') {
            out += ch;
        } else {
            out += '%';
            out += HEX[byte >> 4];
            out += HEX[byte & 0x0F];
        }
    }
    return out;
}

std::string Head(int status, std::size_t contentLength)
{
    // Connection: close ends each exchange after one answer. Callers that send a cut body pass the
    // full length here, so the head promises more than arrives.
    return "HTTP/1.1 " + std::to_string(status) + " Soak\r\nContent-Length: " + std::to_string(contentLength) +
           "\r\nConnection: close\r\n\r\n";
}

// Each ad its own colour, far enough from black that no blank reads as it.
std::uint32_t ColourOf(int adId)
{
    // The OR sets bit 6 of every channel, so each of red, green and blue is at least 0x40 whatever
    // the product gives.
    return ((static_cast<std::uint32_t>(adId) * 2654435761u) & 0xFFFFFF) | 0x404040;
}

std::string RequestKind(const std::string& target)
{
    if (target.compare(0, std::char_traits<char>::length(PICTURE_PATH), PICTURE_PATH) == 0) {
        return "picture";
    }
    // The "a" parameter names the request's kind.
    const std::size_t at = target.find("?a=") != std::string::npos ? target.find("?a=") : target.find("&a=");
    if (at == std::string::npos) {
        return std::string();
    }
    const std::size_t start = at + 3;
    // For "/x?a=endusercheckin&b=1", start points just past "a=" and the next '&' ends the value:
    // "endusercheckin". With no '&' after it, find gives npos and substr runs to the end of the
    // target.
    return target.substr(start, target.find('&', start) - start);
}

}  // namespace

// m_random refers to the run's generator, so every draw here advances the same sequence the run
// draws from, and one seed repeats both.
SoakServer::SoakServer(std::mt19937_64& random, const std::string& clientPassword, IServerOutcomes& outcomes)
    : m_random(random), m_passwordParameter("clientPassword=" + Encoded(clientPassword)), m_outcomes(outcomes),
      m_server(LongRunOptions())
{
    // Each request reaches Answer as a shared pointer to its connection. Held entries and delayed
    // replies keep that pointer, which keeps the connection alive while it waits.
    m_server.SetHandler([this](ServerConnection& connection, const VunaTest::ReceivedRequest&) {
        Answer(connection.shared_from_this());
    });
}

SoakServer::~SoakServer()
{
    // Held slow replies capture this, so they are abandoned and cancelled before the server goes.
    AbandonAll();
}

std::size_t SoakServer::GetHeldOpen() const
{
    std::size_t open = 0;
    for (const Held& held : m_held) {
        // An exchange counts only while it is neither abandoned nor closed by the client. A slow
        // reply marks its own entry abandoned once it answers.
        open += !held.abandoned && !held.exchange->IsPeerClosed() ? 1 : 0;
    }
    return open;
}

void SoakServer::AbandonAll()
{
    // After both groups are marked, Prune removes every entry, leaving m_held empty.
    Abandon(Group::Ads);
    Abandon(Group::Pictures);
    Prune();
}

void SoakServer::Abandon(Group group)
{
    // Entries are only marked and their pending replies cancelled; the exchanges stay in m_held
    // until the next Prune.
    for (Held& held : m_held) {
        if (held.group == group && !held.abandoned) {
            held.abandoned = true;
            if (held.reply) {
                held.reply->Cancel();
            }
        }
    }
}

void SoakServer::Prune()
{
    // Erase-remove: the entries of exchanges abandoned here or closed by the client are dropped,
    // and the rest keep their order.
    m_held.erase(std::remove_if(m_held.begin(), m_held.end(),
                                [](const Held& held) { return held.abandoned || held.exchange->IsPeerClosed(); }),
                 m_held.end());
}

void SoakServer::Hold(const ExchangePtr& exchange, Group group, std::shared_ptr<DelayedCall> reply)
{
    // With no reply, the exchange is never answered; it waits until Abandon or the client gives
    // up.
    m_held.push_back(Held{exchange, group, std::move(reply), false});
}

int SoakServer::Pick(const std::vector<int>& weights)
{
    // The index drawn is a position in weights, chosen with probability weight / sum. In {40, 25,
    // 15, 20} the first case comes 40 times in 100.
    std::discrete_distribution<int> pick(weights.begin(), weights.end());
    return pick(m_random);
}

void SoakServer::Answer(const ExchangePtr& exchange)
{
    // This counts every request, including picture downloads and unknown kinds, before anything is
    // checked.
    ++m_requestsReceived;
    const std::string target = exchange->GetRequest().target;
    // Only the exchange itself is needed from here on.
    m_server.ForgetRequests();
    // Stale entries go first, so the held list only holds exchanges whose clients still wait.
    Prune();

    const std::string kind = RequestKind(target);
    if (kind == "picture") {
        Abandon(Group::Pictures);  // one download at a time: a new one cancels the last
        // atoi stops at the first non-digit, so "/pictures/17.png" gives ad 17. Picture downloads
        // are served without the password check.
        AnswerPicture(exchange, std::atoi(target.c_str() + std::char_traits<char>::length(PICTURE_PATH)));
        return;
    }
    // A missing password is reported but the request is still answered.
    if (target.find(m_passwordParameter) == std::string::npos) {
        m_outcomes.OnProtocolProblem("a " + kind + " request without the client's password");
    }
    if (kind == "sdkconfigxml") {
        Abandon(Group::Ads);
        AnswerConfiguration(exchange);
    } else if (kind == "endusercheckin") {
        Abandon(Group::Ads);  // the request handler runs one request at a time
        m_outcomes.OnCheckinReceived();
        AnswerCheckin(exchange);
    } else if (kind == "enduseractions") {
        Count("action report");
        // Only counted; it does not touch the ad the driver expects.
        exchange->Respond(200, "<enduseractions><enduserid><![CDATA[eu-1]]></enduserid></enduseractions>");
    } else {
        m_outcomes.OnProtocolProblem("a request of no known kind: " + kind);
        // A target without an "a" parameter arrives here with an empty kind.
        exchange->Respond(404, "");
    }
}

void SoakServer::AnswerConfiguration(const ExchangePtr& exchange)
{
    static const int INTERVALS[] = {15, 20, 30, 45, 60};
    // The interval is drawn before the fault is picked, and the driver learns it only when a
    // complete answer is sent.
    const int interval = INTERVALS[std::uniform_int_distribution<int>(0, 4)(m_random)];
    const std::string answer = TavroTest::ConfigAnswer(std::to_string(interval));
    switch (Pick({40, 25, 15, 20})) {
    case 0:
        Count("config");
        exchange->Respond(200, answer);
        m_outcomes.OnConfigurationDelivered(interval);
        break;
    case 1: {
        Fault("slow config");
        Count("config");
        const int delay = std::uniform_int_distribution<int>(SLOW_ANSWER_MIN_MS, SLOW_ANSWER_MAX_MS)(m_random);
        // The slow reply marks its own entry abandoned before answering, so GetHeldOpen stops
        // counting an exchange that has its answer.
        std::shared_ptr<DelayedCall> reply = DelayedCall::Start(delay, [this, exchange, answer, interval] {
            for (Held& held : m_held) {
                if (held.exchange == exchange) {
                    held.abandoned = true;
                }
            }
            exchange->Respond(200, answer);
            m_outcomes.OnConfigurationDelivered(interval);
        });
        Hold(exchange, Group::Ads, reply);
        break;
    }
    case 2:
        Fault("config past time-out");
        // Held without a reply: nothing is ever sent, and the exchange stays until a later
        // configuration or check-in abandons it.
        Hold(exchange, Group::Ads);
        break;
    default:
        Fault("truncated config");
        // Cutting at the closing tag drops it and all that follows.
        exchange->Respond(200, answer.substr(0, answer.find("</HalVexQexConfig>")));
        break;
    }
}

std::string SoakServer::RichAd(int adId, std::uint32_t rgb, const std::string& bannerPng) const
{
    TavroTest::HalvexAdContent content;
    content.campaignId = std::to_string(1000 + adId);
    content.storeFrontId = std::to_string(2000 + adId);
    content.expiryDate = "2099.12.31.23.59.59";
    content.couponCode = "SOAK" + std::to_string(adId);
    content.bannerPng = bannerPng;
    // The XOR with the ad's colour makes the landing and coupon pictures differ from the banner
    // and from each other.
    content.landingPng = SolidPng(40, 40, rgb ^ 0x00FF00);
    content.couponPng = SolidPng(40, 40, rgb ^ 0xFF0000);
    content.actions = {{"LANDINGPAGE", ""}, {"PHONECALL", "215-555-0199"}, {"COUPON", ""}};
    return TavroTest::HalvexAd(content);
}

void SoakServer::AnswerCheckin(const ExchangePtr& exchange)
{
    // Every check-in uses up an id, faults included, so ids never repeat and each ad colour
    // belongs to one check-in.
    const int adId = m_nextAdId++;
    const std::uint32_t rgb = ColourOf(adId);
    const std::string text = "Soak ad " + std::to_string(adId);
    const std::string address = GetAddress();
    const std::string textAd = TavroTest::TextAd(text, address + "/click/" + std::to_string(adId));
    enum Choice {
        TEXT,
        IMAGE,
        RICH,
        NO_AD,
        STALL,
        RESET,
        ABORT,
        TRUNCATED,
        MALFORMED,
        BROKEN_NESTING,
        BAD_BASE64,
        HUGE_PNG,
        SERVER_ERROR,
        OVER_CAP,
        PICTURE_FAULT
    };
    // The weights follow the enum's order and sum to 102; TEXT, for instance, comes 18 times in
    // 102. Reordering the enum moves the weights with it.
    const int choice = Pick({18, 12, 15, 5, 5, 5, 5, 5, 4, 3, 5, 5, 5, 4, 6});
    switch (choice) {
    case TEXT:
        Count("text");
        exchange->Respond(200, textAd);
        // true: a text ad needs no download and is shown on arrival.
        m_outcomes.OnAdTaken(AdLook::Text(text), true);
        break;
    case IMAGE:
    case PICTURE_FAULT: {
        static const char* const PICTURE_FAULTS[] = {"picture 404", "picture reset", "picture stall",
                                                     "picture not a PNG", "picture huge PNG"};
        Count("image");
        Picture picture;
        picture.rgb = rgb;
        if (choice == PICTURE_FAULT) {
            picture.fault = PICTURE_FAULTS[m_random() % 5];
            Fault(picture.fault);
        }
        // Only the newest image ad's picture can be downloaded; a request for an older one gets
        // the 404 in AnswerPicture.
        m_pictures.clear();
        m_pictures[adId] = picture;
        const std::string url = address + PICTURE_PATH + std::to_string(adId) + ".png";
        exchange->Respond(200, TavroTest::ImageAd(url, text, address + "/click/" + std::to_string(adId)));
        if (picture.fault.empty()) {
            // false: the banner changes only once the picture is delivered, which
            // OnPictureDelivered reports.
            m_outcomes.OnAdTaken(AdLook::Picture(rgb), false);
        } else {
            // A faulted picture never arrives, so the ad is reported at once as one the library
            // cannot show.
            m_outcomes.OnUnshowableAdTaken();
        }
        break;
    }
    case RICH:
        Count("halvex");
        exchange->Respond(200, RichAd(adId, rgb, SolidPng(BANNER_WIDTH, BANNER_HEIGHT, rgb)));
        m_outcomes.OnAdTaken(AdLook::Picture(rgb), true);
        break;
    case NO_AD:
        Count("no ad");
        // No outcome is reported, so the driver's record of the current ad stays as it was.
        exchange->Respond(200, TavroTest::ErrorAnswer());
        break;
    case STALL:
        Fault("stall past time-out");
        // The stalled check-in stays held until the next configuration or check-in request
        // abandons it.
        Hold(exchange, Group::Ads);
        break;
    case RESET: {
        Fault("reset mid-body");
        const std::string body =
            m_random() % 2 == 0 ? textAd : RichAd(adId, rgb, SolidPng(BANNER_WIDTH, BANNER_HEIGHT, rgb));
        // The head announces the whole body, but only half of it is sent before the reset.
        exchange->Send(Head(200, body.size()) + body.substr(0, body.size() / 2));
        exchange->Reset();
        break;
    }
    case ABORT:
        Fault("session abort");
        // Closed with nothing sent at all.
        exchange->Close();
        break;
    case TRUNCATED:
        // Cut before the text ad's text ends, or before the rich ad's
        // response ends: the library finds no ad in either.
        Fault("truncated XML");
        if (m_random() % 2 == 0) {
            exchange->Respond(200, textAd.substr(0, textAd.find("</text>") - 2));
        } else {
            const std::string rich = RichAd(adId, rgb, SolidPng(BANNER_WIDTH, BANNER_HEIGHT, rgb));
            const std::size_t from = rich.find("<image>");
            const std::size_t to = rich.find("</ilapresponse>");
            // The cut falls anywhere from "<image>" up to one byte before the closing response
            // tag.
            exchange->Respond(200, rich.substr(0, from + m_random() % (to - from)));
        }
        break;
    case MALFORMED: {
        Fault("malformed XML");
        static const char* const BODIES[] = {
            "<?xml version=\"1.0\"?><ad type=\"video\"><text>Soak</text></ad>",
            "<?xml version=\"1.0\"?><ad type='text'><text>Soak</text></ad>",
            "\x01\x02<<<>>>&&&;\xff\xfe not xml at all",
            "<ad type=\"text\"><txt>Soak</txt></ad>",
        };
        // None of these reports an outcome, so the driver expects the current ad to stay.
        exchange->Respond(200, BODIES[m_random() % 4]);
        break;
    }
    case BROKEN_NESTING: {
        // The markers the library looks for are all there, the tree is not:
        // the ad is taken without pictures.
        Fault("malformed XML");
        std::string rich = RichAd(adId, rgb, SolidPng(BANNER_WIDTH, BANNER_HEIGHT, rgb));
        // 9 is the length of "<message>", so the insertion lands just after that tag.
        const std::size_t message = rich.find("<message>") + 9;
        if (m_random() % 2 == 0) {
            rich.insert(message, "<<campaign>");
        } else {
            std::string deep;
            // 5000 unclosed tags nest the tree very deeply.
            for (int i = 0; i < 5000; ++i) {
                deep += "<n>";
            }
            rich.insert(message, deep);
        }
        exchange->Respond(200, rich);
        m_outcomes.OnUnshowableAdTaken();
        break;
    }
    case BAD_BASE64: {
        Fault("invalid Base64");
        const std::string banner = SolidPng(BANNER_WIDTH, BANNER_HEIGHT, rgb);
        std::string rich = RichAd(adId, rgb, banner);
        const std::string encoded = TavroTest::Base64Encode(banner);
        const std::size_t at = rich.find(encoded);
        std::string broken = encoded;
        // Every third character is overwritten with one of five characters outside the Base64
        // alphabet: position 0 gets '@', 3 gets '#', 6 gets '!'. The length stays the same, so the
        // replace below keeps the rest of the ad in place.
        for (std::size_t i = 0; i < broken.size(); i += 3) {
            broken[i] = "@!*#$"[i % 5];
        }
        rich.replace(at, encoded.size(), broken);
        exchange->Respond(200, rich);
        m_outcomes.OnUnshowableAdTaken();
        break;
    }
    case HUGE_PNG: {
        Fault("PNG declaring a huge size");
        static const std::uint32_t SIZES[][2] = {{100000, 100000}, {65535, 65535}, {2147483647u, 1}, {1, 2147483647u}};
        const std::uint32_t* size = SIZES[m_random() % 4];
        // The banner declares one of four oversized sizes, and the ad is reported as unshowable.
        exchange->Respond(200, RichAd(adId, rgb, PngDeclaringSize(size[0], size[1])));
        m_outcomes.OnUnshowableAdTaken();
        break;
    }
    case SERVER_ERROR:
        Fault("500 answer");
        exchange->Respond(500, "<html><body><h1>Internal Server Error</h1></body></html>");
        break;
    case OVER_CAP: {
        Fault("body over the cap");
        const std::size_t cap = VunaDevice::Network::Settings().maxBodyBytes;
        if (m_random() % 2 == 0) {
            // Announced: the head alone says it is too large.
            exchange->Send(Head(200, cap + 1) + textAd);
            exchange->Close();
        } else {
            // Not announced: the body runs on until the connection closes.
            std::string body = textAd;
            // Spaces pad the body to 64 KiB past the cap; with no Content-Length, only the close
            // ends it.
            body.resize(cap + 64 * 1024, ' ');
            exchange->Send("HTTP/1.1 200 Soak\r\nConnection: close\r\n\r\n" + body);
            exchange->Close();
        }
        break;
    }
    }
}

void SoakServer::AnswerPicture(const ExchangePtr& exchange, int adId)
{
    const auto found = m_pictures.find(adId);
    if (found == m_pictures.end()) {
        // Only the last image ad's picture exists; downloading any other one is reported as a
        // protocol problem.
        m_outcomes.OnProtocolProblem("a download of the picture of ad " + std::to_string(adId) +
                                     ", which is not the last image ad");
        exchange->Respond(404, "");
        return;
    }
    const Picture& picture = found->second;
    if (picture.fault.empty()) {
        exchange->Respond(200, SolidPng(BANNER_WIDTH, BANNER_HEIGHT, picture.rgb));
        // The outcome is reported only after the picture is sent; until then the driver keeps the
        // image ad as not yet shown.
        m_outcomes.OnPictureDelivered(AdLook::Picture(picture.rgb));
    } else if (picture.fault == "picture 404") {
        exchange->Respond(404, "<html>gone</html>");
    } else if (picture.fault == "picture reset") {
        const std::string png = SolidPng(BANNER_WIDTH, BANNER_HEIGHT, picture.rgb);
        // The head promises the whole PNG, but only a third is sent before the reset.
        exchange->Send(Head(200, png.size()) + png.substr(0, png.size() / 3));
        exchange->Reset();
    } else if (picture.fault == "picture stall") {
        // The stall lasts until the next picture request abandons the Pictures group.
        Hold(exchange, Group::Pictures);
    } else if (picture.fault == "picture not a PNG") {
        exchange->Respond(200, "GIF89a this is no picture at all");
    } else {
        // The remaining fault, "picture huge PNG", sends a PNG declaring an oversized size. No
        // picture fault reports an outcome here, because the check-in already reported the ad as
        // unshowable.
        exchange->Respond(200, PngDeclaringSize(200000, 200000));
    }
}

}  // namespace TavroSoak
