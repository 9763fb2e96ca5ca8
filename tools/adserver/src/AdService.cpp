#include "AdService.h"

#include "ActionTypes.h"
#include "AnswerWriter.h"
#include "Base64.h"
#include "CampaignMatcher.h"
#include "ContentSizes.h"
#include "GeoPosition.h"
#include "StatsWriter.h"
#include "TestAds.h"

#include <cstdio>
#include <exception>
#include <vector>

namespace adserver {
namespace {

const char* const XML_TYPE = "text/xml; charset=utf-8";
const char* const TEXT_TYPE = "text/plain; charset=utf-8";
const char* const AD_PATH = "/rest/ad/xml";
const char* const IMAGES_PATH = "/images/";
const char* const STATS_PATH = "/stats";
const char* const OPENLS_PATH = "/openls";
// /stats stays a bounded answer however long the server runs.
constexpr std::int64_t STATS_REPORT_LIMIT = 1000;
constexpr std::int64_t STATS_CHECKIN_LIMIT = 1000;

HttpAnswer Xml(unsigned status, std::string body)
{
    return HttpAnswer{status, XML_TYPE, std::move(body)};
}

HttpAnswer AdError(unsigned status, const std::string& message)
{
    return Xml(status, AnswerWriter::Error(message));
}

HttpAnswer PlainText(unsigned status, std::string body)
{
    return HttpAnswer{status, TEXT_TYPE, std::move(body)};
}

// A Host header goes into picture addresses inside XML, so only host-name and port
// characters are taken from it.
bool IsUsableHost(std::string_view host)
{
    if (host.empty() || host.size() > 255) {
        return false;
    }
    for (char c : host) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                        c == '-' || c == ':' || c == '[' || c == ']';
        if (!ok) {
            return false;
        }
    }
    return true;
}

bool IsPictureName(std::string_view name)
{
    if (name.empty() || name.size() > 100) {
        return false;
    }
    for (char c : name) {
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) {
            return false;
        }
    }
    return true;
}

// A non-negative decimal integer of at most nine digits filling the whole text.
bool ParseCount(const std::string& text, std::int64_t& value)
{
    if (text.empty() || text.size() > 9) {
        return false;
    }
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + (c - '0');
    }
    return true;
}

}  // namespace

AdService::AdService(AdStore& store, std::string serverAddress, Clock clock)
    : m_store(store), m_serverAddress(std::move(serverAddress)),
      m_clock(clock ? std::move(clock) : Clock([] { return std::time(nullptr); })), m_locations(store),
      m_checkins(store.Database())
{}

void AdService::PreparePictures()
{
    for (const Campaign& campaign : m_store.Campaigns()) {
        if (campaign.kind == AdKind::Text) {
            continue;
        }
        for (const char* code : {"104", "103"}) {
            m_pictures.Get(campaign, PictureKind::Banner, ContentSizes::Banner(code));
        }
        if (campaign.kind != AdKind::Halvex) {
            continue;
        }
        for (const char* code : {"203", "202"}) {
            m_pictures.Get(campaign, PictureKind::Landing, ContentSizes::MainImage(code));
        }
        if (!campaign.couponCode.empty()) {
            for (const char* code : {"303", "302"}) {
                m_pictures.Get(campaign, PictureKind::Coupon, ContentSizes::Coupon(code));
            }
        }
        for (const char* code : {"4", "3"}) {
            m_pictures.Get(campaign, PictureKind::Icon, ContentSizes::Icon(code));
        }
    }
}

HttpAnswer AdService::Handle(std::string_view target, std::string_view host)
{
    // One failing request must not end the server; its client gets a 500.
    try {
        return Dispatch(target, host);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "adserver: request failed: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "adserver: request failed\n");
    }
    return PlainText(500, "internal server error\n");
}

bool AdService::TakesPost(std::string_view target)
{
    return target.substr(0, target.find('?')) == OPENLS_PATH;
}

HttpAnswer AdService::HandlePost(std::string_view target, const std::string& body)
{
    if (!TakesPost(target)) {
        return PlainText(405, "only GET is served here\n");
    }
    try {
        return m_locations.Handle(body);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "adserver: location request failed: %s\n", e.what());
    }
    return PlainText(500, "internal server error\n");
}

HttpAnswer AdService::Dispatch(std::string_view target, std::string_view host)
{
    const std::size_t mark = target.find('?');
    const std::string_view path = target.substr(0, mark);
    const std::string_view query = mark == std::string_view::npos ? std::string_view() : target.substr(mark + 1);

    if (path == AD_PATH) {
        return HandleProtocol(query, host);
    }
    if (path == STATS_PATH) {
        return Stats();
    }
    const std::string_view imagesPath(IMAGES_PATH);
    const std::string_view suffix(".png");
    if (path.size() > imagesPath.size() + suffix.size() && path.substr(0, imagesPath.size()) == imagesPath &&
        path.substr(path.size() - suffix.size()) == suffix) {
        return Picture(path.substr(imagesPath.size(), path.size() - imagesPath.size() - suffix.size()));
    }
    return PlainText(404, "not found\n");
}

HttpAnswer AdService::HandleProtocol(std::string_view rawQuery, std::string_view host)
{
    const std::optional<QueryString> query = QueryString::Parse(rawQuery);
    if (!query) {
        return AdError(400, "Malformed percent escape in the query.");
    }
    const std::string kind = query->Get("a");
    if (kind == "sdkconfigxml") {
        m_store.CountRequest("config");
        return Configuration(*query);
    }
    if (kind == "endusercheckin") {
        m_store.CountRequest("checkin");
        return Checkin(*query, host);
    }
    if (kind == "enduseractions") {
        m_store.CountRequest("actions");
        return Actions(*query);
    }
    return AdError(400, "Unknown request kind.");
}

HttpAnswer AdService::Configuration(const QueryString& query)
{
    const std::string* name = query.Find("clientName");
    const std::string* password = query.Find("clientPassword");
    if (!name || !password) {
        return AdError(400, "Missing clientName or clientPassword.");
    }
    const std::optional<Account> account = m_store.FindAccount(*name, *password);
    if (!account) {
        return AdError(403, "Unknown client name or password.");
    }
    return Xml(200, AnswerWriter::Configuration(account->intervalSeconds));
}

HttpAnswer AdService::Checkin(const QueryString& query, std::string_view host)
{
    const std::string* name = query.Find("clientName");
    const std::string* password = query.Find("clientPassword");
    const std::string* device = query.Find("deviceSerialNum");
    const std::string* location = query.Find("geoLocation");
    if (!name || !password || !device || !location) {
        return AdError(400, "Missing clientName, clientPassword, deviceSerialNum or geoLocation.");
    }
    const std::optional<GeoPosition> position = GeoPosition::Parse(*location);
    if (!position) {
        return AdError(400, "geoLocation must be LATITUDE,LONGITUDE in decimal degrees.");
    }
    const std::optional<Account> account = m_store.FindAccount(*name, *password);
    if (!account) {
        return AdError(403, "Unknown client name or password.");
    }

    const std::vector<Campaign> matching =
        CampaignMatcher::Matching(m_store.ActiveCampaigns(account->id, m_clock()), *position, query.Get("keywords"));
    const Campaign* picked = CampaignMatcher::PickNext(matching, m_store.LastServed(account->id, *device));
    RecordCheckin(*account, query, *position, picked, matching.size());
    if (!picked) {
        return AdError(200, "No ad matches this position and keyword.");
    }
    m_store.SetLastServed(account->id, *device, picked->id);

    switch (picked->kind) {
    case AdKind::Text:
        return Xml(200, AnswerWriter::TextAd(*picked));
    case AdKind::Image: {
        const PictureSize size = ContentSizes::Banner(query.Get("bannerSizes"));
        m_pictures.Get(*picked, PictureKind::Banner, size);
        const std::string url =
            BaseAddress(host) + IMAGES_PATH + PictureCache::NameFor(picked->id, PictureKind::Banner, size) + ".png";
        return Xml(200, AnswerWriter::ImageAd(*picked, url, size));
    }
    case AdKind::Halvex:
        break;
    }

    // imageType=url asks for addresses instead of inline picture data.
    const bool byAddress = query.Get("imageType") == "url";
    struct Wanted {
        PictureKind kind;
        PictureSize size;
    };
    std::vector<Wanted> wanted = {
        {PictureKind::Banner, ContentSizes::Banner(query.Get("bannerSizes"))},
        {PictureKind::Landing, ContentSizes::MainImage(query.Get("imageSizes"))},
    };
    if (!picked->couponCode.empty()) {
        wanted.push_back({PictureKind::Coupon, ContentSizes::Coupon(query.Get("couponSizes"))});
    }
    wanted.push_back({PictureKind::Icon, ContentSizes::Icon(query.Get("iconsizes"))});

    std::vector<HalvexPicture> pictures;
    for (const Wanted& w : wanted) {
        HalvexPicture picture;
        picture.kind = w.kind;
        picture.size = w.size;
        const std::string& png = m_pictures.Get(*picked, w.kind, w.size);
        if (byAddress) {
            picture.form = HalvexPicture::Form::Url;
            picture.content =
                BaseAddress(host) + IMAGES_PATH + PictureCache::NameFor(picked->id, w.kind, w.size) + ".png";
        } else {
            picture.content = Base64::Encode(png);
        }
        pictures.push_back(std::move(picture));
    }
    if (!picked->storeNearCheckin) {
        return Xml(200, AnswerWriter::HalvexAd(*picked, pictures));
    }
    Campaign nearby = *picked;
    nearby.store = position->Moved(TestAds::STORE_NORTH_METRES, TestAds::STORE_EAST_METRES);
    return Xml(200, AnswerWriter::HalvexAd(nearby, pictures));
}

void AdService::RecordCheckin(const Account& account, const QueryString& query, const GeoPosition& position,
                              const Campaign* picked, std::size_t matching)
{
    CheckinRecord record;
    record.receivedAt = ReceivedAt();
    record.device = query.Get("deviceSerialNum");
    record.account = account.clientName;
    record.keywords = query.Get("keywords");
    record.latitude = position.latitude;
    record.longitude = position.longitude;
    record.matching = static_cast<std::int64_t>(matching);
    if (!picked) {
        record.reason = "no active campaign of the account covers this position for these keywords";
    } else {
        record.campaignId = CampaignIdText(*picked);
        record.kind = AdKindName(picked->kind);
        record.reason = account.clientName == TestAds::CLIENT_NAME
                            ? "test ad"
                            : CampaignMatcher::Reason(*picked, position, record.keywords);
    }
    m_checkins.Add(record);
}

HttpAnswer AdService::Actions(const QueryString& query)
{
    const std::string* name = query.Find("clientName");
    const std::string* password = query.Find("clientPassword");
    const std::string* device = query.Find("deviceSerialNum");
    const std::string* campaign = query.Find("cid");
    const std::string* type = query.Find("typ");
    if (!name || !password || !device || !campaign || !type) {
        return Xml(400,
                   AnswerWriter::ReportRejected("Missing clientName, clientPassword, deviceSerialNum, cid or typ."));
    }
    if (!ActionTypes::IsKnown(*type)) {
        return Xml(400, AnswerWriter::ReportRejected("Unknown action type."));
    }
    std::int64_t actionCount = 1;
    if (const std::string* count = query.Find("actioncount"); count && !ParseCount(*count, actionCount)) {
        return Xml(400, AnswerWriter::ReportRejected("actioncount must be a decimal count."));
    }
    if (!m_store.FindAccount(*name, *password)) {
        return Xml(403, AnswerWriter::ReportRejected("Unknown client name or password."));
    }

    Report report;
    // The impression form of the report is the one without a store-front id.
    const std::string* storeFront = query.Find("sid");
    report.kind = storeFront ? "action" : "impression";
    report.actionType = *type;
    report.campaignId = *campaign;
    report.storeFrontId = storeFront ? *storeFront : std::string();
    report.timeStamp = query.Get("tim");
    report.device = *device;
    report.partner = query.Get("partnerName");
    report.actionCount = actionCount;
    report.latitude = query.Get("lat");
    report.longitude = query.Get("lon");
    report.requestLatitude = query.Get("lat_req");
    report.requestLongitude = query.Get("lon_req");
    report.receivedAt = ReceivedAt();
    m_store.AddReport(report);

    return Xml(200, AnswerWriter::ReportAccepted("eu-" + std::to_string(m_store.DeviceId(*device))));
}

HttpAnswer AdService::Picture(std::string_view name)
{
    const std::string* png = IsPictureName(name) ? m_pictures.Find(std::string(name)) : nullptr;
    if (!png) {
        return PlainText(404, "no such picture\n");
    }
    return HttpAnswer{200, "image/png", *png};
}

HttpAnswer AdService::Stats()
{
    RequestCounts counts;
    counts.config = m_store.RequestCount("config");
    counts.checkin = m_store.RequestCount("checkin");
    counts.actions = m_store.RequestCount("actions");
    return HttpAnswer{200, "application/json",
                      StatsWriter::Write(m_store.Reports(STATS_REPORT_LIMIT), m_store.ReportCount(), counts,
                                         m_checkins.Latest(STATS_CHECKIN_LIMIT), m_checkins.Count())};
}

std::string AdService::BaseAddress(std::string_view host) const
{
    return IsUsableHost(host) ? "http://" + std::string(host) : m_serverAddress;
}

std::string AdService::ReceivedAt() const
{
    const std::time_t now = m_clock();
    std::tm parts{};
    gmtime_r(&now, &parts);
    char text[96];  // room for any int the compiler can imagine
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", parts.tm_year + 1900, parts.tm_mon + 1,
                  parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
    return text;
}

}  // namespace adserver
