/*
 * Answers ad-server requests: Dispatch routes by path, HandleProtocol by the "a" parameter, and
 * each handler validates its parameters before it looks up the account in AdStore. Check-ins pick
 * a campaign through CampaignMatcher and draw pictures through m_pictures; reports and check-ins
 * are written to the store and to the check-in log. /stats and the page are built through Built,
 * which keeps each body for reuse and limits how many new builds happen per second. Every check-in
 * and report clears those kept bodies, so the next build shows it. POST bodies go to
 * OpenLsService.
 */
#include "AdService.h"

#include "ActionTypes.h"
#include "AnswerWriter.h"
#include "Base64.h"
#include "CampaignMatcher.h"
#include "ContentSizes.h"
#include "GeoPosition.h"
#include "ReportChart.h"
#include "StatsWriter.h"
#include "StatusPage.h"
#include "TestAds.h"
#include "UtcTime.h"
#include "Utf8Text.h"

#include <cstdio>
#include <exception>
#include <vector>

namespace adserver {
namespace {

const char* const XML_TYPE = "text/xml; charset=utf-8";
const char* const TEXT_TYPE = "text/plain; charset=utf-8";
const char* const HTML_TYPE = "text/html; charset=utf-8";
// Each path is compared exactly against the part of the target before '?'.
const char* const AD_PATH = "/rest/ad/xml";
const char* const IMAGES_PATH = "/images/";
const char* const STATS_PATH = "/stats";
const char* const OPENLS_PATH = "/openls";

HttpAnswer Xml(unsigned status, std::string body)
{
    return HttpAnswer{status, XML_TYPE, std::move(body)};
}

// Every protocol error is an XML error answer, so the library reads the answer as no ad, whatever
// the status.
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
    // Only letters, digits and the characters . - : [ ] are let through, so "localhost:8080" and
    // "[::1]:8080" are taken, while a host containing a quote, a space or '<' falls back to the
    // server address.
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
    // Lower-case letters, digits and '-' only, so a name with '/', '.' or an upper-case letter
    // never reaches the picture lookup.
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
    // Nine digits keep the value below 10^9, so the loop cannot overflow. "0100" gives 100, while
    // "+5", "-1" and "" are refused.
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

// The keywords as a check-in's record keeps them: a check-in is answered whatever its
// keywords, but what /stats shows of them stays small and printable.
std::string RecordedKeywords(const std::string& keywords)
{
    // The keywords are cut to 256 bytes before escaping, so a huge keywords parameter does not
    // grow the log.
    return Utf8Text::Escaped(keywords.substr(0, AdService::MAX_RECORDED_KEYWORD_BYTES));
}

// A value a report may carry: printable UTF-8 of at most limit bytes (empty allowed).
bool IsReportText(const std::string& text, std::size_t limit)
{
    return text.size() <= limit && Utf8Text::IsPrintable(text);
}

}  // namespace

// A null clock is replaced by the wall clock. The location service is given the store, and the
// check-in log the store's database.
AdService::AdService(AdStore& store, std::string serverAddress, Clock clock)
    : m_store(store), m_serverAddress(std::move(serverAddress)),
      m_clock(clock ? std::move(clock) : Clock([] { return std::time(nullptr); })), m_locations(store),
      m_checkins(store.Database())
{}

// For every image and Halvex campaign, draws both size codes of each picture kind that a check-in
// of that campaign can ask for (coupon only when the campaign has a coupon code), so m_pictures
// holds them before the first request.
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

HttpAnswer AdService::Handle(std::string_view target, std::string_view host, Peer peer)
{
    // One failing request must not end the server; its client gets a 500.
    try {
        // Covers the protocol handlers, the picture cache and the builds of /stats and the page;
        // any exception is logged to stderr and answered with a 500.
        return Dispatch(target, host, peer);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "adserver: request failed: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "adserver: request failed\n");
    }
    return PlainText(500, "internal server error\n");
}

bool AdService::TakesPost(std::string_view target)
{
    // The query is ignored, so "/openls?x=1" takes a POST as well.
    return target.substr(0, target.find('?')) == OPENLS_PATH;
}

HttpAnswer AdService::HandlePost(std::string_view target, const std::string& body)
{
    PostWork work = PreparePost(target, body);
    // With an immediate answer the slow part is skipped; otherwise the slow part runs here, on the
    // calling thread.
    return work.answer ? *work.answer : work.slow();
}

AdService::PostWork AdService::PreparePost(std::string_view target, const std::string& body)
{
    if (!TakesPost(target)) {
        // Any other target gets a 405 here; no slow part follows it.
        return PostWork{PlainText(405, "only GET is served here\n"), nullptr};
    }
    try {
        return m_locations.Prepare(body);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "adserver: location request failed: %s\n", e.what());
    }
    return PostWork{PlainText(500, "internal server error\n"), nullptr};
}

HttpAnswer AdService::BusyAnswer(std::string_view target)
{
    // The location service gets its own busy answer, and everything else gets a plain-text 503.
    return TakesPost(target) ? OpenLsService::Busy() : PlainText(503, "busy; ask again in a moment\n");
}

HttpAnswer AdService::Dispatch(std::string_view target, std::string_view host, Peer peer)
{
    // "/stats?limit=5" splits into path "/stats" and query "limit=5"; without a '?', the query is
    // empty.
    const std::size_t mark = target.find('?');
    const std::string_view path = target.substr(0, mark);
    const std::string_view query = mark == std::string_view::npos ? std::string_view() : target.substr(mark + 1);

    if (path == AD_PATH) {
        return HandleProtocol(query, host);
    }
    if (path == STATS_PATH) {
        return Stats(query);
    }
    if (path == "/") {
        return Page(peer);
    }
    const std::string_view imagesPath(IMAGES_PATH);
    const std::string_view suffix(".png");
    // The path must be strictly longer than prefix plus suffix, so "/images/.png" gets a 404.
    // "/images/abc.png" passes the name "abc".
    if (path.size() > imagesPath.size() + suffix.size() && path.substr(0, imagesPath.size()) == imagesPath &&
        path.substr(path.size() - suffix.size()) == suffix) {
        return Picture(path.substr(imagesPath.size(), path.size() - imagesPath.size() - suffix.size()));
    }
    return PlainText(404, "not found\n");
}

HttpAnswer AdService::HandleProtocol(std::string_view rawQuery, std::string_view host)
{
    // A query that fails to parse is refused before any request is counted.
    const std::optional<QueryString> query = QueryString::Parse(rawQuery);
    if (!query) {
        return AdError(400, "Malformed percent escape in the query.");
    }
    const std::string kind = query->Get("a");
    // Each request kind is counted before its own checks run, so refused requests appear in the
    // request counts too.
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
    // Find tells an absent parameter from an empty one; an empty name or password still goes on to
    // the account lookup.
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
    // Form is checked first, then position and device, and the credentials last, so a malformed
    // request gets 400 even with wrong credentials.
    if (!name || !password || !device || !location) {
        return AdError(400, "Missing clientName, clientPassword, deviceSerialNum or geoLocation.");
    }
    const std::optional<GeoPosition> position = GeoPosition::Parse(*location);
    if (!position) {
        return AdError(400, "geoLocation must be LATITUDE,LONGITUDE in decimal degrees.");
    }
    if (!IsReportText(*device, MAX_DEVICE_BYTES)) {
        return AdError(400, "deviceSerialNum must be printable text of at most 64 bytes.");
    }
    const std::optional<Account> account = m_store.FindAccount(*name, *password);
    if (!account) {
        return AdError(403, "Unknown client name or password.");
    }

    // Only the account's campaigns that are active at the service clock's time are considered.
    // PickNext is also given the campaign last served to this device, which is how a device's ads
    // vary from one check-in to the next.
    const std::vector<Campaign> matching =
        CampaignMatcher::Matching(m_store.ActiveCampaigns(account->id, m_clock()), *position, query.Get("keywords"));
    const Campaign* picked = CampaignMatcher::PickNext(matching, m_store.LastServed(account->id, *device));
    // Recorded before the no-match return, so check-ins that got no ad also appear in /stats.
    RecordCheckin(*account, query, *position, picked, matching.size());
    if (!picked) {
        // A check-in with no matching ad gets status 200 with the error answer as its body.
        return AdError(200, "No ad matches this position and keyword.");
    }
    // Only a check-in that got an ad moves the device's last-served campaign.
    m_store.SetLastServed(account->id, *device, picked->id);

    switch (picked->kind) {
    case AdKind::Text:
        return Xml(200, AnswerWriter::TextAd(*picked));
    case AdKind::Image: {
        const PictureSize size = ContentSizes::Banner(query.Get("bannerSizes"));
        // The banner is fetched before its address is handed out, so that /images/ can find it
        // afterwards.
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
    // The pictures go out in the order banner, landing image, coupon (only when the campaign has a
    // coupon code), icon.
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
        // Fetched even when only an address is sent, so that the address resolves at /images/.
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
    // The store is moved on a copy, by a fixed offset from the check-in's position, so the
    // campaign held in the store is left as it was.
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
    record.keywords = RecordedKeywords(query.Get("keywords"));
    record.latitude = position.latitude;
    record.longitude = position.longitude;
    record.matching = static_cast<std::int64_t>(matching);
    if (!picked) {
        record.reason = "no active campaign of the account covers this position for these keywords";
    } else {
        record.campaignId = CampaignIdText(*picked);
        record.kind = AdKindName(picked->kind);
        // The test account's check-ins are recorded as "test ad" instead of a matcher reason. The
        // reason is given the recorded (cut and escaped) keywords, not the raw ones.
        record.reason = account.clientName == TestAds::CLIENT_NAME
                            ? "test ad"
                            : CampaignMatcher::Reason(*picked, position, record.keywords);
    }
    m_checkins.Add(record);
    // Cleared so that the next /stats or page build includes this check-in.
    m_built.Clear();
}

HttpAnswer AdService::Actions(const QueryString& query)
{
    const std::string* name = query.Find("clientName");
    const std::string* password = query.Find("clientPassword");
    const std::string* device = query.Find("deviceSerialNum");
    const std::string* campaign = query.Find("cid");
    const std::string* type = query.Find("typ");
    // The type must be one of the protocol's action texts before any other value is looked at.
    if (!name || !password || !device || !campaign || !type) {
        return Xml(400,
                   AnswerWriter::ReportRejected("Missing clientName, clientPassword, deviceSerialNum, cid or typ."));
    }
    if (!ActionTypes::IsKnown(*type)) {
        return Xml(400, AnswerWriter::ReportRejected("Unknown action type."));
    }
    std::int64_t actionCount = 1;
    if (const std::string* count = query.Find("actioncount");
        count && (!ParseCount(*count, actionCount) || actionCount < 1 || actionCount > MAX_ACTION_COUNT)) {
        return Xml(400, AnswerWriter::ReportRejected("actioncount must be a whole number from 1 to 100."));
    }
    if (!IsReportText(*device, MAX_DEVICE_BYTES)) {
        return Xml(400, AnswerWriter::ReportRejected("deviceSerialNum must be printable text of at most 64 bytes."));
    }
    // Presence alone decides: "sid=" with an empty value still makes the report an action.
    const std::string* storeFront = query.Find("sid");
    for (const char* name : {"partnerName", "tim", "lat", "lon", "lat_req", "lon_req", "sid"}) {
        // Get treats an absent parameter as empty, so a missing optional value passes the check.
        if (!IsReportText(query.Get(name), MAX_REPORT_TEXT_BYTES)) {
            return Xml(400, AnswerWriter::ReportRejected(std::string(name) +
                                                         " must be printable UTF-8 of at most 64 bytes."));
        }
    }
    if (!IsReportText(*campaign, MAX_REPORT_TEXT_BYTES)) {
        return Xml(400, AnswerWriter::ReportRejected("cid must be printable UTF-8 of at most 64 bytes."));
    }
    const std::optional<Account> account = m_store.FindAccount(*name, *password);
    if (!account) {
        return Xml(403, AnswerWriter::ReportRejected("Unknown client name or password."));
    }
    // The campaign must belong to the same account, so one account cannot report against another's
    // campaign.
    if (!m_store.FindAccountCampaign(account->id, *campaign)) {
        return Xml(403, AnswerWriter::ReportRejected("cid is not a campaign of this account."));
    }

    Report report;
    // The impression form of the report is the one without a store-front id.
    report.accountId = account->id;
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
    // Cleared so that the next /stats or page build includes this report.
    m_built.Clear();

    // The accepted answer carries "eu-" followed by the store's id for this device.
    return Xml(200, AnswerWriter::ReportAccepted("eu-" + std::to_string(m_store.DeviceId(*device))));
}

HttpAnswer AdService::Picture(std::string_view name)
{
    // Only names drawn earlier are found; nothing is drawn for a picture request.
    const std::string* png = IsPictureName(name) ? m_pictures.Find(std::string(name)) : nullptr;
    if (!png) {
        return PlainText(404, "no such picture\n");
    }
    return HttpAnswer{200, "image/png", *png};
}

HttpAnswer AdService::Stats(std::string_view rawQuery)
{
    const std::optional<QueryString> query = QueryString::Parse(rawQuery);
    if (!query) {
        return PlainText(400, "malformed percent escape in the query\n");
    }
    // Without limit, each list holds at most 200 entries; any limit outside 1..1000 is refused.
    std::int64_t limit = DEFAULT_STATS_REPORTS;
    if (const std::string* text = query->Find("limit");
        text && (!ParseCount(*text, limit) || limit < 1 || limit > MAX_STATS_REPORTS)) {
        return PlainText(400, "limit must be a whole number from 1 to 1000\n");
    }
    const std::string* name = query->Find("clientName");
    const std::string* password = query->Find("clientPassword");
    // Exactly one of the two given is a 400; neither means an unscoped request.
    if ((name != nullptr) != (password != nullptr)) {
        return PlainText(400, "clientName and clientPassword come together\n");
    }
    std::optional<std::int64_t> accountId;
    std::optional<std::string> accountName;
    if (name) {
        const std::optional<Account> account = m_store.FindAccount(*name, *password);
        if (!account) {
            return PlainText(403, "unknown client name or password\n");
        }
        accountId = account->id;
        accountName = account->clientName;
    }
    // Account 7 with limit 50 gives "stats:7:50", and an unscoped request with the default limit
    // gives "stats:all:200" or "stats:none:200". Because the key carries the open flag, changing
    // SetOpenStats never serves a body built under the other setting.
    const std::string key = "stats:" + (accountId ? std::to_string(*accountId) : m_openStats ? "all" : "none") +
                            ":" + std::to_string(limit);
    const std::shared_ptr<const std::string> body = Built(key, [&] {
        const RequestCounts counts = CountedRequests();
        // Unscoped, the reports and check-ins (devices, positions) are shown only to the local
        // developer tools.
        const bool listed = accountId || m_openStats;
        // An unlisted answer has empty lists, but the report and check-in totals are still filled
        // in.
        const std::vector<Report> reports = listed ? m_store.Reports(limit, accountId) : std::vector<Report>();
        const std::vector<CheckinRecord> checkins =
            listed ? m_checkins.Latest(limit, accountName ? &*accountName : nullptr) : std::vector<CheckinRecord>();
        return StatsWriter::Write(reports, m_store.ReportCount(accountId), counts, checkins,
                                  m_checkins.Count(accountName ? &*accountName : nullptr));
    });
    // Null means the builds of this second are used up.
    if (!body) {
        return PlainText(503, "statistics were built often enough this second; ask again in a moment\n");
    }
    // The shared body is served as it is, so every request with the same key within the keep time
    // gets the same bytes.
    return HttpAnswer{200, "application/json", std::string(), body};
}

HttpAnswer AdService::Page(Peer peer)
{
    // Refused unless the caller declared the client local.
    if (peer != Peer::Loopback) {
        return PlainText(403, "this page is served to clients on this machine only\n");
    }
    // Keyed only by the open flag, since the page takes no parameters.
    const std::shared_ptr<const std::string> body = Built(m_openStats ? "page:all" : "page:none", [this] {
        StatusPageContent content;
        content.serverAddress = m_serverAddress;
        content.now = m_clock();
        content.campaigns = m_store.Campaigns();
        content.accountNames = m_store.AccountNames();
        // One more than shown: the page says when it was cut.
        content.tallies = m_store.ReportTallies(StatusPage::MAX_TALLIES + 1);
        content.minutes = m_store.ReportsPerMinute(ReportChart::FirstMinute(content.now));
        content.requests = CountedRequests();
        content.reportCount = m_store.ReportCount();
        content.checkinCount = m_checkins.Count();
        // As unscoped /stats: devices and their positions only for the developer tools.
        content.listed = m_openStats;
        if (content.listed) {
            content.reports = m_store.Reports(StatusPage::LISTED_REPORTS);
            content.checkins = m_checkins.Latest(StatusPage::LISTED_CHECKINS);
        }
        return StatusPage::Write(content);
    });
    if (!body) {
        return PlainText(503, "the page was built often enough this second; ask again in a moment\n");
    }
    HttpAnswer answer{200, HTML_TYPE, std::string(), body};
    // Sent on every page answer, including those served from the kept body.
    answer.headers = {{"Content-Security-Policy", StatusPage::CONTENT_SECURITY_POLICY},
                      {"Referrer-Policy", "no-referrer"}};
    return answer;
}

std::shared_ptr<const std::string> AdService::Built(const std::string& key, const std::function<std::string()>& build)
{
    // A kept body is returned without using up a build, so the per-second limit only counts
    // requests whose body has to be built anew.
    const auto now = m_buildClock();
    if (std::shared_ptr<const std::string> body = m_built.Find(key, now)) {
        return body;
    }
    if (!m_built.MayBuild(now)) {
        return nullptr;
    }
    auto body = std::make_shared<const std::string>(build());
    m_built.Keep(key, body, now);
    return body;
}

RequestCounts AdService::CountedRequests()
{
    RequestCounts counts;
    counts.config = m_store.RequestCount("config");
    counts.checkin = m_store.RequestCount("checkin");
    counts.actions = m_store.RequestCount("actions");
    return counts;
}

std::string AdService::BaseAddress(std::string_view host) const
{
    return IsUsableHost(host) ? "http://" + std::string(host) : m_serverAddress;
}

std::string AdService::ReceivedAt() const
{
    // The same clock that picks the active campaigns also stamps the reports and check-ins.
    return UtcTime::Iso(m_clock());
}

}  // namespace adserver
