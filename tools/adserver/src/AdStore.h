#pragma once

#include "Account.h"
#include "Campaign.h"
#include "Report.h"
#include "SqliteDatabase.h"

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace adserver {

// The server's persistent state in one SQLite file: accounts, campaigns, devices, the
// rotation position of each device, recorded reports and request counts. Every value
// reaches SQL as a bound parameter. Failures throw SqliteError.
class AdStore {
public:
    // Opens or creates the file and its tables.
    explicit AdStore(const std::string& path);

    bool HasAccounts();
    std::int64_t AddAccount(const Account& account);
    // The account with exactly these credentials, or nothing.
    std::optional<Account> FindAccount(const std::string& clientName, const std::string& clientPassword);

    // Throws std::invalid_argument for a campaign the protocol cannot carry: a text holding
    // "]]>" or a control character, an unknown action, or an action whose data is missing.
    std::int64_t AddCampaign(const Campaign& campaign);
    std::vector<Campaign> Campaigns();
    // The account's campaigns that are switched on and have not ended at now, by id.
    std::vector<Campaign> ActiveCampaigns(std::int64_t accountId, std::time_t now);
    std::optional<Campaign> FindCampaign(std::int64_t id);

    // Id of the campaign last served to the device under the account; 0 when none yet.
    std::int64_t LastServed(std::int64_t accountId, const std::string& device);
    void SetLastServed(std::int64_t accountId, const std::string& device, std::int64_t campaignId);

    // A stable row id for the device serial number, created on first sight.
    std::int64_t DeviceId(const std::string& serial);

    std::int64_t AddReport(const Report& report);
    // The latest reports (at most limit), oldest first.
    std::vector<Report> Reports(std::int64_t limit);
    std::int64_t ReportCount();

    void CountRequest(const std::string& kind);
    std::int64_t RequestCount(const std::string& kind);

    // The file itself, for the record keepers that keep tables of their own in it.
    SqliteDatabase& Database() { return m_db; }

private:
    SqliteDatabase m_db;
};

}  // namespace adserver
