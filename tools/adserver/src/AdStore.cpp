/*
 * Keeps the ad server's accounts, campaigns, device ids, rotation positions, reports and request
 * counts in one SQLite file, and converts an older file in place when it is opened. The
 * constructor must run first: it creates the file privately, adds any campaign and report columns
 * an older file lacks, hashes clear-text passwords and builds the unique public-id index.
 * Campaigns are checked by CheckCampaign before they are written, and they are read back through
 * CAMPAIGN_COLUMNS and ReadCampaign, whose column positions must match. FindAccount shares
 * per-process state with Fingerprint and MaySpendSlowCheck: a key, a cache of verified passwords
 * and a counter of slow hash checks.
 */
#include "AdStore.h"

#include "ActionTypes.h"
#include "PasswordHash.h"
#include "SqliteStatement.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <fcntl.h>
#include <unistd.h>

#include <stdexcept>

namespace adserver {
namespace {

// CREATE TABLE IF NOT EXISTS leaves an existing table as it is, so columns added here after the
// first release must also appear in LATER_CAMPAIGN_COLUMNS or be added in the constructor, or
// older files will lack them.
const char* const SCHEMA = R"sql(
CREATE TABLE IF NOT EXISTS accounts (
    id INTEGER PRIMARY KEY,
    client_name TEXT NOT NULL UNIQUE,
    client_password TEXT NOT NULL,
    interval_seconds INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS campaigns (
    id INTEGER PRIMARY KEY,
    account_id INTEGER NOT NULL REFERENCES accounts(id),
    kind TEXT NOT NULL CHECK (kind IN ('text', 'image', 'halvex')),
    active INTEGER NOT NULL,
    ends_at INTEGER NOT NULL,
    centre_lat REAL NOT NULL,
    centre_lon REAL NOT NULL,
    radius_m REAL NOT NULL,
    anywhere INTEGER NOT NULL,
    keywords TEXT NOT NULL,
    advertiser_name TEXT NOT NULL,
    ad_text TEXT NOT NULL,
    web_url TEXT NOT NULL,
    wap_url TEXT NOT NULL,
    intro_text TEXT NOT NULL,
    main_message TEXT NOT NULL,
    coupon_code TEXT NOT NULL,
    store_front_id TEXT NOT NULL,
    store_name TEXT NOT NULL,
    address1 TEXT NOT NULL,
    address2 TEXT NOT NULL,
    city TEXT NOT NULL,
    state TEXT NOT NULL,
    zip TEXT NOT NULL,
    country_code TEXT NOT NULL,
    phone TEXT NOT NULL,
    store_lat REAL NOT NULL,
    store_lon REAL NOT NULL,
    actions TEXT NOT NULL,
    colour INTEGER NOT NULL,
    store_near_checkin INTEGER NOT NULL DEFAULT 0,
    public_id TEXT NOT NULL DEFAULT '',
    banner_file TEXT NOT NULL DEFAULT '',
    landing_file TEXT NOT NULL DEFAULT '',
    coupon_file TEXT NOT NULL DEFAULT '',
    icon_file TEXT NOT NULL DEFAULT ''
);
CREATE TABLE IF NOT EXISTS devices (
    id INTEGER PRIMARY KEY,
    serial TEXT NOT NULL UNIQUE
);
CREATE TABLE IF NOT EXISTS rotation (
    account_id INTEGER NOT NULL,
    device TEXT NOT NULL,
    last_campaign_id INTEGER NOT NULL,
    PRIMARY KEY (account_id, device)
);
CREATE TABLE IF NOT EXISTS reports (
    id INTEGER PRIMARY KEY,
    kind TEXT NOT NULL,
    action_type TEXT NOT NULL,
    campaign_id TEXT NOT NULL,
    store_front_id TEXT NOT NULL,
    time_stamp TEXT NOT NULL,
    device TEXT NOT NULL,
    partner TEXT NOT NULL,
    action_count INTEGER NOT NULL,
    lat TEXT NOT NULL,
    lon TEXT NOT NULL,
    lat_req TEXT NOT NULL,
    lon_req TEXT NOT NULL,
    received_at TEXT NOT NULL,
    account_id INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS request_counts (
    kind TEXT PRIMARY KEY,
    count INTEGER NOT NULL
);
)sql";

// ReadCampaign reads these columns by position (id is 0, icon_file is 35), so reordering or
// inserting a name here needs the same change there.
const char* const CAMPAIGN_COLUMNS =
    "id, account_id, kind, active, ends_at, centre_lat, centre_lon, radius_m, anywhere, "
    "keywords, advertiser_name, ad_text, web_url, wap_url, intro_text, main_message, "
    "coupon_code, store_front_id, store_name, address1, address2, city, state, zip, "
    "country_code, phone, store_lat, store_lon, actions, colour, store_near_checkin, public_id, "
    "banner_file, landing_file, coupon_file, icon_file";

// Columns campaigns gained after the first release, added to a file made before them.
const std::pair<const char*, const char*> LATER_CAMPAIGN_COLUMNS[] = {
    {"store_near_checkin", "INTEGER NOT NULL DEFAULT 0"},
    {"public_id", "TEXT NOT NULL DEFAULT ''"},
    {"banner_file", "TEXT NOT NULL DEFAULT ''"},
    {"landing_file", "TEXT NOT NULL DEFAULT ''"},
    {"coupon_file", "TEXT NOT NULL DEFAULT ''"},
    {"icon_file", "TEXT NOT NULL DEFAULT ''"},
};

// Gives "A,B,C" for {"A","B","C"} and an empty string for no actions; SplitActions reverses it.
std::string JoinActions(const std::vector<std::string>& actions)
{
    std::string joined;
    for (const std::string& action : actions) {
        if (!joined.empty()) {
            joined += ',';
        }
        joined += action;
    }
    return joined;
}

// Skips empty pieces, so "A,,B," gives {"A","B"} and "" gives no actions at all.
std::vector<std::string> SplitActions(const std::string& joined)
{
    std::vector<std::string> actions;
    std::size_t start = 0;
    while (start < joined.size()) {
        std::size_t end = joined.find(',', start);
        if (end == std::string::npos) {
            end = joined.size();
        }
        if (end > start) {
            actions.push_back(joined.substr(start, end - start));
        }
        // Steps past the comma; when end is joined.size() this ends the loop.
        start = end + 1;
    }
    return actions;
}

// Answers carry campaign texts inside CDATA sections and between plain tags that the
// library finds by text search; "]]>" would end a section early and control characters
// have no place in them.
void CheckText(const std::string& field, const std::string& text)
{
    // Runs before the control-character scan, so a text holding both is reported for "]]>".
    if (text.find("]]>") != std::string::npos) {
        throw std::invalid_argument(field + " holds \"]]>\"");
    }
    for (unsigned char c : text) {
        // Tab, newline and carriage return are below 0x20 and refused too; bytes from 0x80 up
        // pass, so UTF-8 letters are allowed.
        if (c < 0x20 || c == 0x7F) {
            throw std::invalid_argument(field + " holds a control character");
        }
    }
}

// Checks every listed text first, then the required fields, then each action in order; the first
// failure throws and nothing is written.
void CheckCampaign(const Campaign& c)
{
    const std::pair<const char*, const std::string*> texts[] = {
        {"keywords", &c.keywords},
        {"advertiser name", &c.advertiserName},
        {"ad text", &c.adText},
        {"web address", &c.webUrl},
        {"WAP address", &c.wapUrl},
        {"intro text", &c.introText},
        {"main message", &c.mainMessage},
        {"coupon code", &c.couponCode},
        {"store-front id", &c.storeFrontId},
        {"store name", &c.storeName},
        {"address 1", &c.address1},
        {"address 2", &c.address2},
        {"city", &c.city},
        {"state", &c.state},
        {"zip", &c.zip},
        {"country code", &c.countryCode},
        {"phone", &c.phone},
        {"public id", &c.publicId},
    };
    // Each entry pairs a readable field name for the error message with a pointer into c, so no
    // text is copied.
    for (const auto& text : texts) {
        CheckText(text.first, *text.second);
    }
    if (c.advertiserName.empty()) {
        throw std::invalid_argument("a campaign needs an advertiser name");
    }
    // Only text ads need adText; image and other kinds may leave it empty.
    if (c.kind == AdKind::Text && c.adText.empty()) {
        throw std::invalid_argument("a text ad needs its text");
    }
    for (const std::string& action : c.actions) {
        if (!ActionTypes::IsKnown(action)) {
            throw std::invalid_argument("unknown action " + action);
        }
        // For example, a campaign offering PHONECALL with an empty phone is refused with
        // "PHONECALL needs its data"; actions other than these three need no extra field.
        if ((action == "PHONECALL" && c.phone.empty()) || (action == "WEBURL" && c.webUrl.empty()) ||
            (action == "WAPURL" && c.wapUrl.empty())) {
            throw std::invalid_argument(action + " needs its data");
        }
    }
}

// The row must come from a query selecting CAMPAIGN_COLUMNS in their listed order; each index
// below is that column's position.
Campaign ReadCampaign(const SqliteStatement& row)
{
    Campaign c;
    c.id = row.Int(0);
    c.accountId = row.Int(1);
    // The kind is filled from its stored name by AdKindFromName; the schema's CHECK limits that
    // name to three values.
    AdKindFromName(row.Text(2), c.kind);
    c.active = row.Int(3) != 0;
    c.endsAt = static_cast<std::time_t>(row.Int(4));
    c.centre = GeoPosition{row.Real(5), row.Real(6)};
    c.radiusMetres = row.Real(7);
    c.anywhere = row.Int(8) != 0;
    c.keywords = row.Text(9);
    c.advertiserName = row.Text(10);
    c.adText = row.Text(11);
    c.webUrl = row.Text(12);
    c.wapUrl = row.Text(13);
    c.introText = row.Text(14);
    c.mainMessage = row.Text(15);
    c.couponCode = row.Text(16);
    c.storeFrontId = row.Text(17);
    c.storeName = row.Text(18);
    c.address1 = row.Text(19);
    c.address2 = row.Text(20);
    c.city = row.Text(21);
    c.state = row.Text(22);
    c.zip = row.Text(23);
    c.countryCode = row.Text(24);
    c.phone = row.Text(25);
    c.store = GeoPosition{row.Real(26), row.Real(27)};
    c.actions = SplitActions(row.Text(28));
    // colour was written as a 64-bit integer from a uint32 and is narrowed back here.
    c.colour = static_cast<std::uint32_t>(row.Int(29));
    c.storeNearCheckin = row.Int(30) != 0;
    c.publicId = row.Text(31);
    c.bannerFile = row.Text(32);
    c.landingFile = row.Text(33);
    c.couponFile = row.Text(34);
    c.iconFile = row.Text(35);
    return c;
}

// The table name is pasted into the SQL text; both callers pass fixed names. The loop stops at the
// first matching column name.
bool HasColumn(SqliteDatabase& db, const char* table, const std::string& column)
{
    SqliteStatement query(db, (std::string("SELECT name FROM pragma_table_info('") + table + "')").c_str());
    while (query.Step()) {
        if (query.Text(0) == column) {
            return true;
        }
    }
    return false;
}

// The file holds the accounts' password hashes and the devices' positions: a new one is made
// readable by its owner only (SQLite gives its journal files the same permissions).
const std::string& CreatePrivately(const std::string& path)
{
    // O_EXCL makes this create the file only when it does not yet exist, with mode 0600; an
    // existing file is left with its own permissions and the failed open is ignored.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::close(fd);
    }
    // Returns the path so it can be passed straight on to m_db in the member initialiser, which is
    // why the file is created before SQLite opens it.
    return path;
}

}  // namespace

// m_fingerprintKey starts as 32 bytes and is filled at once from OpenSSL's random source, so each
// process gets a fresh key and a restart leaves nothing cached.
AdStore::AdStore(const std::string& path) : m_db(CreatePrivately(path)), m_fingerprintKey(32, '\0')
{
    if (RAND_bytes(reinterpret_cast<unsigned char*>(m_fingerprintKey.data()),
                   static_cast<int>(m_fingerprintKey.size())) != 1) {
        throw std::runtime_error("OpenSSL has no random bytes");
    }
    // Every request writes (request counts, rotation); WAL with NORMAL sync keeps that cheap
    // and still survives a crash of the server.
    m_db.Execute("PRAGMA journal_mode = WAL");
    // NORMAL sync in WAL mode may lose the last commits on a power failure but keeps the file
    // consistent.
    m_db.Execute("PRAGMA synchronous = NORMAL");
    // Creates missing tables only; the column steps below bring older tables up to date.
    m_db.Execute(SCHEMA);
    // Each added column has a default, which lets NOT NULL hold for rows that already exist.
    for (const auto& column : LATER_CAMPAIGN_COLUMNS) {
        if (!HasColumn(m_db, "campaigns", column.first)) {
            // column.first and column.second come from the fixed table above, so building the
            // statement text from them is needed because ALTER TABLE takes no bound parameters.
            m_db.Execute((std::string("ALTER TABLE campaigns ADD COLUMN ") + column.first + " " + column.second).c_str());
        }
    }
    if (!HasColumn(m_db, "reports", "account_id")) {
        m_db.Execute("ALTER TABLE reports ADD COLUMN account_id INTEGER NOT NULL DEFAULT 0");
    }
    // A file from before passwords were hashed holds them in clear: hashed now, in place.
    std::vector<std::pair<std::int64_t, std::string>> clear;
    {
        // Clear passwords are gathered first and updated only after this query is closed at the
        // end of the block, so no row is changed while the table is still being stepped through.
        SqliteStatement query(m_db, "SELECT id, client_password FROM accounts");
        while (query.Step()) {
            // Values PasswordHash already recognises are skipped, so opening a converted file a
            // second time rehashes nothing.
            if (!PasswordHash::IsHash(query.Text(1))) {
                clear.emplace_back(query.Int(0), query.Text(1));
            }
        }
    }
    for (const auto& [id, password] : clear) {
        SqliteStatement update(m_db, "UPDATE accounts SET client_password = ?1 WHERE id = ?2");
        update.Bind(1, PasswordHash::Make(password)).Bind(2, id);
        update.Run();
    }
    // Reports name campaigns by their public id: two campaigns may not share one.
    m_db.Execute("CREATE UNIQUE INDEX IF NOT EXISTS campaigns_public_id ON campaigns (public_id) "
                 "WHERE public_id != ''");
}

bool AdStore::HasAccounts()
{
    SqliteStatement query(m_db, "SELECT EXISTS (SELECT 1 FROM accounts)");
    // EXISTS yields exactly 0 or 1, so this is true as soon as one account row exists.
    return query.Step() && query.Int(0) != 0;
}

std::int64_t AdStore::AddAccount(const Account& account)
{
    SqliteStatement insert(m_db, "INSERT INTO accounts (client_name, client_password, interval_seconds) "
                                 "VALUES (?1, ?2, ?3)");
    // client_name is UNIQUE in the schema, so a second account with the same name fails on Run and
    // no id is returned.
    insert.Bind(1, account.clientName).Bind(2, PasswordHash::Make(account.clientPassword)).Bind(3, account.intervalSeconds);
    insert.Run();
    return m_db.LastInsertRowId();
}

std::optional<Account> AdStore::FindAccount(const std::string& clientName, const std::string& clientPassword)
{
    SqliteStatement query(m_db, "SELECT id, client_name, client_password, interval_seconds "
                                "FROM accounts WHERE client_name = ?1");
    query.Bind(1, clientName);
    if (!query.Step()) {
        return std::nullopt;
    }
    Account account;
    account.id = query.Int(0);
    account.clientName = query.Text(1);
    account.clientPassword = query.Text(2);
    account.intervalSeconds = static_cast<int>(query.Int(3));
    // The fingerprint of the offered password is computed even for a first attempt, so it can be
    // stored once the slow check succeeds.
    const std::string fingerprint = Fingerprint(account.id, clientPassword);
    const auto known = m_verified.find(account.id);
    // CRYPTO_memcmp compares in constant time; both sides come from Fingerprint and so have the
    // same SHA-256 length. A wrong password gives a different fingerprint and falls through to the
    // slow check.
    if (known != m_verified.end() &&
        CRYPTO_memcmp(known->second.data(), fingerprint.data(), fingerprint.size()) == 0) {
        return account;
    }
    // The budget is checked before Verify, so once it is spent a correct but uncached password is
    // refused too until the next second; a refused or failed check caches nothing.
    if (!MaySpendSlowCheck() || !PasswordHash::Verify(account.clientPassword, clientPassword)) {
        return std::nullopt;
    }
    m_verified[account.id] = fingerprint;
    return account;
}

std::string AdStore::Fingerprint(std::int64_t accountId, const std::string& password) const
{
    // The zero byte keeps id and password apart: id 1 with password "23" and id 12 with password
    // "3" would both give "123" without it, but give "1\0" + "23" and "12\0" + "3" with it.
    const std::string input = m_fingerprintKey + std::to_string(accountId) + '\0' + password;
    std::string digest(EVP_MAX_MD_SIZE, '\0');
    unsigned int size = 0;
    if (EVP_Digest(input.data(), input.size(), reinterpret_cast<unsigned char*>(digest.data()), &size, EVP_sha256(),
                   nullptr) != 1) {
        throw std::runtime_error("OpenSSL could not hash");
    }
    // EVP_MAX_MD_SIZE is only an upper bound; resizing to the reported size leaves SHA-256's 32
    // bytes.
    digest.resize(size);
    return digest;
}

bool AdStore::MaySpendSlowCheck()
{
    const auto now = std::chrono::steady_clock::now();
    // Starts a new one-second window on the first call after the old one has passed; a default
    // m_slowWindow is older than any now, so the first call also starts one.
    if (now - m_slowWindow >= std::chrono::seconds(1)) {
        m_slowWindow = now;
        m_slowChecks = 0;
    }
    // Counts the call even when it is refused: with a limit of 10, calls 1 to 10 in a window
    // return true and call 11 onward return false until the window resets.
    return m_slowChecks++ < SLOW_CHECKS_PER_SECOND;
}

std::int64_t AdStore::AddCampaign(const Campaign& c)
{
    // Validation runs before anything touches the database, so an invalid campaign leaves no row
    // behind.
    CheckCampaign(c);
    SqliteStatement insert(
        m_db, "INSERT INTO campaigns (account_id, kind, active, ends_at, centre_lat, centre_lon, "
              "radius_m, anywhere, keywords, advertiser_name, ad_text, web_url, wap_url, intro_text, "
              "main_message, coupon_code, store_front_id, store_name, address1, address2, city, state, "
              "zip, country_code, phone, store_lat, store_lon, actions, colour, store_near_checkin, public_id, "
              "banner_file, landing_file, coupon_file, icon_file) VALUES "
              "(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, "
              "?20, ?21, ?22, ?23, ?24, ?25, ?26, ?27, ?28, ?29, ?30, ?31, ?32, ?33, ?34, ?35)");
    // Parameter numbers follow the insert's column list, which leaves out id (it is assigned by
    // SQLite) and so runs one position behind CAMPAIGN_COLUMNS.
    insert.Bind(1, c.accountId)
        .Bind(2, AdKindName(c.kind))
        .Bind(3, c.active ? 1 : 0)
        .Bind(4, static_cast<std::int64_t>(c.endsAt))
        .Bind(5, c.centre.latitude)
        .Bind(6, c.centre.longitude)
        .Bind(7, c.radiusMetres)
        .Bind(8, c.anywhere ? 1 : 0)
        .Bind(9, c.keywords)
        .Bind(10, c.advertiserName)
        .Bind(11, c.adText)
        .Bind(12, c.webUrl)
        .Bind(13, c.wapUrl)
        .Bind(14, c.introText)
        .Bind(15, c.mainMessage)
        .Bind(16, c.couponCode)
        .Bind(17, c.storeFrontId)
        .Bind(18, c.storeName)
        .Bind(19, c.address1)
        .Bind(20, c.address2)
        .Bind(21, c.city)
        .Bind(22, c.state)
        .Bind(23, c.zip)
        .Bind(24, c.countryCode)
        .Bind(25, c.phone)
        .Bind(26, c.store.latitude)
        .Bind(27, c.store.longitude)
        .Bind(28, JoinActions(c.actions))
        .Bind(29, static_cast<std::int64_t>(c.colour))
        .Bind(30, c.storeNearCheckin ? 1 : 0)
        .Bind(31, c.publicId)
        .Bind(32, c.bannerFile)
        .Bind(33, c.landingFile)
        .Bind(34, c.couponFile)
        .Bind(35, c.iconFile);
    // A non-empty public id already used by another campaign violates the unique index and makes
    // this fail.
    insert.Run();
    return m_db.LastInsertRowId();
}

std::vector<Campaign> AdStore::Campaigns()
{
    // Ordered by id, so callers see campaigns in the order they were added.
    SqliteStatement query(m_db, (std::string("SELECT ") + CAMPAIGN_COLUMNS + " FROM campaigns ORDER BY id").c_str());
    std::vector<Campaign> campaigns;
    while (query.Step()) {
        campaigns.push_back(ReadCampaign(query));
    }
    return campaigns;
}

std::vector<Campaign> AdStore::ActiveCampaigns(std::int64_t accountId, std::time_t now)
{
    // ends_at > now is strict: a campaign whose end time equals now is already left out.
    SqliteStatement query(m_db, (std::string("SELECT ") + CAMPAIGN_COLUMNS +
                                 " FROM campaigns WHERE account_id = ?1 AND active = 1 "
                                 "AND ends_at > ?2 ORDER BY id")
                                    .c_str());
    query.Bind(1, accountId).Bind(2, static_cast<std::int64_t>(now));
    std::vector<Campaign> campaigns;
    while (query.Step()) {
        campaigns.push_back(ReadCampaign(query));
    }
    return campaigns;
}

std::optional<Campaign> AdStore::FindCampaign(std::int64_t id)
{
    SqliteStatement query(m_db, (std::string("SELECT ") + CAMPAIGN_COLUMNS + " FROM campaigns WHERE id = ?1").c_str());
    query.Bind(1, id);
    if (!query.Step()) {
        return std::nullopt;
    }
    return ReadCampaign(query);
}

std::optional<Campaign> AdStore::FindAccountCampaign(std::int64_t accountId, const std::string& idText)
{
    // A campaign without an id of its own goes by its row id (CampaignIdText).
    SqliteStatement query(m_db, (std::string("SELECT ") + CAMPAIGN_COLUMNS +
                                 " FROM campaigns WHERE account_id = ?1 AND (public_id = ?2 OR "
                                 "(public_id = '' AND CAST(id AS TEXT) = ?2))")
                                    .c_str());
    query.Bind(1, accountId).Bind(2, idText);
    if (!query.Step()) {
        return std::nullopt;
    }
    return ReadCampaign(query);
}

std::int64_t AdStore::LastServed(std::int64_t accountId, const std::string& device)
{
    SqliteStatement query(m_db, "SELECT last_campaign_id FROM rotation WHERE account_id = ?1 AND device = ?2");
    query.Bind(1, accountId).Bind(2, device);
    return query.Step() ? query.Int(0) : 0;
}

void AdStore::SetLastServed(std::int64_t accountId, const std::string& device, std::int64_t campaignId)
{
    // The primary key on (account_id, device) keeps one row per pair: the first call inserts it
    // and later calls only replace last_campaign_id.
    SqliteStatement upsert(m_db, "INSERT INTO rotation (account_id, device, last_campaign_id) "
                                 "VALUES (?1, ?2, ?3) ON CONFLICT (account_id, device) "
                                 "DO UPDATE SET last_campaign_id = excluded.last_campaign_id");
    upsert.Bind(1, accountId).Bind(2, device).Bind(3, campaignId);
    upsert.Run();
}

std::int64_t AdStore::DeviceId(const std::string& serial)
{
    // OR IGNORE keeps the first row for a serial already seen, so the select below returns the
    // same id every time.
    SqliteStatement insert(m_db, "INSERT OR IGNORE INTO devices (serial) VALUES (?1)");
    insert.Bind(1, serial);
    insert.Run();
    SqliteStatement query(m_db, "SELECT id FROM devices WHERE serial = ?1");
    query.Bind(1, serial);
    if (!query.Step()) {
        // Reached only if the row is absent just after the insert; the select's result is
        // otherwise read below.
        m_db.Fail("device row missing after insert");
    }
    return query.Int(0);
}

std::int64_t AdStore::AddReport(const Report& r)
{
    SqliteStatement insert(m_db,
                           "INSERT INTO reports (kind, action_type, campaign_id, store_front_id, time_stamp, device, "
                           "partner, action_count, lat, lon, lat_req, lon_req, received_at, account_id) VALUES (?1, "
                           "?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14)");
    // Coordinates and times are bound and kept as the texts they arrived as; only action_count and
    // account_id are numbers.
    insert.Bind(1, r.kind)
        .Bind(2, r.actionType)
        .Bind(3, r.campaignId)
        .Bind(4, r.storeFrontId)
        .Bind(5, r.timeStamp)
        .Bind(6, r.device)
        .Bind(7, r.partner)
        .Bind(8, r.actionCount)
        .Bind(9, r.latitude)
        .Bind(10, r.longitude)
        .Bind(11, r.requestLatitude)
        .Bind(12, r.requestLongitude)
        .Bind(13, r.receivedAt)
        .Bind(14, r.accountId);
    insert.Run();
    return m_db.LastInsertRowId();
}

std::vector<Report> AdStore::Reports(std::int64_t limit, std::optional<std::int64_t> accountId)
{
    SqliteStatement query(m_db,
                          "SELECT id, kind, action_type, campaign_id, store_front_id, time_stamp, device, partner, "
                          "action_count, lat, lon, lat_req, lon_req, received_at, account_id FROM (SELECT * FROM "
                          "reports WHERE ?2 OR account_id = ?3 ORDER BY id DESC LIMIT ?1) ORDER BY id");
    // ?2 is 1 with no account given, making the WHERE true for every row; with account 5 it is 0,
    // so only rows whose account_id is 5 pass.
    query.Bind(1, limit).Bind(2, accountId ? 0 : 1).Bind(3, accountId.value_or(0));
    std::vector<Report> reports;
    while (query.Step()) {
        Report r;
        r.id = query.Int(0);
        r.kind = query.Text(1);
        r.actionType = query.Text(2);
        r.campaignId = query.Text(3);
        r.storeFrontId = query.Text(4);
        r.timeStamp = query.Text(5);
        r.device = query.Text(6);
        r.partner = query.Text(7);
        r.actionCount = query.Int(8);
        r.latitude = query.Text(9);
        r.longitude = query.Text(10);
        r.requestLatitude = query.Text(11);
        r.requestLongitude = query.Text(12);
        r.receivedAt = query.Text(13);
        r.accountId = query.Int(14);
        reports.push_back(std::move(r));
    }
    return reports;
}

std::int64_t AdStore::ReportCount(std::optional<std::int64_t> accountId)
{
    // Same switch as in Reports: 1 for ?1 counts every report, 0 counts the given account's only.
    SqliteStatement query(m_db, "SELECT COUNT(*) FROM reports WHERE ?1 OR account_id = ?2");
    query.Bind(1, accountId ? 0 : 1).Bind(2, accountId.value_or(0));
    return query.Step() ? query.Int(0) : 0;
}

std::vector<ReportTally> AdStore::ReportTallies(std::int64_t limit)
{
    // COUNT(*) is the number of report rows in a group and SUM(action_count) the actions they
    // declare; LIMIT applies after ordering, so the rows cut off are the last in account, campaign
    // and type order.
    SqliteStatement query(m_db, "SELECT account_id, campaign_id, action_type, COUNT(*), SUM(action_count) FROM reports "
                                "GROUP BY account_id, campaign_id, action_type "
                                "ORDER BY account_id, campaign_id, action_type LIMIT ?1");
    query.Bind(1, limit);
    std::vector<ReportTally> tallies;
    while (query.Step()) {
        ReportTally t;
        t.accountId = query.Int(0);
        t.campaignId = query.Text(1);
        t.actionType = query.Text(2);
        t.reports = query.Int(3);
        t.actions = query.Int(4);
        tallies.push_back(std::move(t));
    }
    return tallies;
}

std::vector<ReportMinute> AdStore::ReportsPerMinute(const std::string& from)
{
    // received_at is "YYYY-MM-DDTHH:MM:SSZ": its first 16 characters name the minute, and
    // texts of this form sort as the times they name.
    SqliteStatement query(m_db, "SELECT substr(received_at, 1, 16) AS minute, SUM(kind = 'impression'), "
                                "SUM(kind <> 'impression') FROM reports WHERE received_at >= ?1 "
                                "GROUP BY minute ORDER BY minute");
    query.Bind(1, from);
    std::vector<ReportMinute> minutes;
    while (query.Step()) {
        ReportMinute m;
        m.minute = query.Text(0);
        m.impressions = query.Int(1);
        m.actions = query.Int(2);
        minutes.push_back(std::move(m));
    }
    return minutes;
}

std::map<std::int64_t, std::string> AdStore::AccountNames()
{
    SqliteStatement query(m_db, "SELECT id, client_name FROM accounts");
    std::map<std::int64_t, std::string> names;
    while (query.Step()) {
        // Account ids are unique, so each row adds one entry; the map comes back ordered by id.
        names[query.Int(0)] = query.Text(1);
    }
    return names;
}

void AdStore::CountRequest(const std::string& kind)
{
    // The first count for a kind inserts 1 and every later call adds 1 to that row.
    SqliteStatement upsert(m_db, "INSERT INTO request_counts (kind, count) VALUES (?1, 1) "
                                 "ON CONFLICT (kind) DO UPDATE SET count = count + 1");
    upsert.Bind(1, kind);
    upsert.Run();
}

std::int64_t AdStore::RequestCount(const std::string& kind)
{
    SqliteStatement query(m_db, "SELECT count FROM request_counts WHERE kind = ?1");
    query.Bind(1, kind);
    // A kind never counted has no row and reads as 0.
    return query.Step() ? query.Int(0) : 0;
}

}  // namespace adserver
