/*
 * Creates one account from the settings, then stores every given campaign under that new account's
 * id.
 */
#include "SampleCatalog.h"

namespace adserver {

void SampleCatalog::Seed(AdStore& store, const SampleSettings& settings, const std::vector<Campaign>& campaigns)
{
    Account account;
    account.clientName = settings.clientName;
    account.clientPassword = settings.clientPassword;
    account.intervalSeconds = settings.intervalSeconds;
    const std::int64_t accountId = store.AddAccount(account);
    // The campaign is a copy, so the caller's list keeps its own account ids.
    for (Campaign campaign : campaigns) {
        campaign.accountId = accountId;
        store.AddCampaign(campaign);
    }
}

}  // namespace adserver
