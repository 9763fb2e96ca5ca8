#pragma once

#include "Account.h"
#include "Campaign.h"
#include "Report.h"
#include "ReportTally.h"
#include "SqliteDatabase.h"

#include <chrono>
#include <cstdint>
#include <ctime>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace adserver {

// The server's persistent state in one SQLite file: accounts, campaigns, devices, the
// rotation position of each device, recorded reports and request counts. Every value
// reaches SQL as a bound parameter. Failures throw SqliteError.
//
// Passwords are stored as PasswordHash makes them; a file from before, holding them in
// clear, is converted when opened. A new file is readable by its owner only.
class AdStore {
public:
    // Opens or creates the file and its tables.
    explicit AdStore(const std::string& path);

    bool HasAccounts();
    // Stores the account with its password hashed.
    std::int64_t AddAccount(const Account& account);
    // The account with exactly these credentials, or nothing. The account's clientPassword
    // holds the stored hash. A password once verified is known again at the cost of one
    // SHA-256; the slow hash runs at most SLOW_CHECKS_PER_SECOND times a second, so guessing
    // cannot take the server's time (a new client's first request in a flood of wrong
    // guesses may be refused and is accepted once the flood ends).
    std::optional<Account> FindAccount(const std::string& clientName, const std::string& clientPassword);
    static constexpr int SLOW_CHECKS_PER_SECOND = 10;

    // Throws std::invalid_argument for a campaign the protocol cannot carry: a text holding
    // "]]>" or a control character, an unknown action, or an action whose data is missing.
    std::int64_t AddCampaign(const Campaign& campaign);
    std::vector<Campaign> Campaigns();
    // The account's campaigns that are switched on and have not ended at now, by id.
    std::vector<Campaign> ActiveCampaigns(std::int64_t accountId, std::time_t now);
    std::optional<Campaign> FindCampaign(std::int64_t id);
    // The account's campaign that answers carry as idText (see CampaignIdText), if any.
    std::optional<Campaign> FindAccountCampaign(std::int64_t accountId, const std::string& idText);

    // Id of the campaign last served to the device under the account; 0 when none yet.
    std::int64_t LastServed(std::int64_t accountId, const std::string& device);
    void SetLastServed(std::int64_t accountId, const std::string& device, std::int64_t campaignId);

    // A stable row id for the device serial number, created on first sight.
    std::int64_t DeviceId(const std::string& serial);

    std::int64_t AddReport(const Report& report);
    // The latest reports (at most limit), oldest first: the account's when one is given.
    std::vector<Report> Reports(std::int64_t limit, std::optional<std::int64_t> accountId = std::nullopt);
    std::int64_t ReportCount(std::optional<std::int64_t> accountId = std::nullopt);
    // The reports per account, campaign and action type, by account, campaign and type; at
    // most limit rows (the first ones).
    std::vector<ReportTally> ReportTallies(std::int64_t limit);
    // The reports received from the minute `from` ("YYYY-MM-DDTHH:MM") on, per minute, oldest
    // first; minutes without reports are left out.
    std::vector<ReportMinute> ReportsPerMinute(const std::string& from);

    // Every account's client name, by account id.
    std::map<std::int64_t, std::string> AccountNames();

    void CountRequest(const std::string& kind);
    std::int64_t RequestCount(const std::string& kind);

    // The file itself, for the record keepers that keep tables of their own in it.
    SqliteDatabase& Database() { return m_db; }

private:
    std::string Fingerprint(std::int64_t accountId, const std::string& password) const;
    bool MaySpendSlowCheck();

    SqliteDatabase m_db;
    std::string m_fingerprintKey;                        // random, for this process only
    std::map<std::int64_t, std::string> m_verified;      // account id -> fingerprint of its verified password
    std::chrono::steady_clock::time_point m_slowWindow;  // the second the slow checks are counted in
    int m_slowChecks = 0;
};

}  // namespace adserver
