#pragma once

#include "Campaign.h"
#include "GeoPosition.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace adserver {

// Decides which campaigns answer a check-in, and which of them comes next for a device.
class CampaignMatcher {
public:
    // The lower-cased words of a text: runs of ASCII letters and digits, and of non-ASCII
    // bytes, so that UTF-8 words stay whole.
    static std::vector<std::string> Words(std::string_view text);

    // True when the campaign takes any keyword (empty list or "*") or shares a word with the
    // requested keywords, case-insensitively.
    static bool MatchesKeywords(const Campaign& campaign, std::string_view keywords);

    // The first of the requested keywords the campaign lists; "" when it takes any keyword
    // or shares none (MatchesKeywords tells which).
    static std::string MatchedKeyword(const Campaign& campaign, std::string_view keywords);

    // Why the campaign answers a check-in at the position with the keywords, for people:
    // 'keyword "coffee", 532 m from the centre of its area (radius 20000 m)' or
    // 'any keyword, anywhere'.
    static std::string Reason(const Campaign& campaign, const GeoPosition& position, std::string_view keywords);

    // True when the position lies within the campaign's radius of its centre, or the
    // campaign is shown anywhere.
    static bool CoversPosition(const Campaign& campaign, const GeoPosition& position);

    // The campaigns that cover the position and match the keywords, in the given order.
    static std::vector<Campaign> Matching(const std::vector<Campaign>& campaigns, const GeoPosition& position,
                                          std::string_view keywords);

    // Round robin over matching campaigns sorted by id: the first with an id above the one
    // served last, wrapping to the first. Null when there is none. Ids rather than indexes,
    // so that a campaign joining or leaving the set does not restart the cycle.
    static const Campaign* PickNext(const std::vector<Campaign>& matching, std::int64_t lastServedId);
};

}  // namespace adserver
