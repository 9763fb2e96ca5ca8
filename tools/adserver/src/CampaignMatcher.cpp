/*
 * Matches campaigns to a check-in by keyword and distance, and rotates among the matches. Words
 * splits texts into lower-cased words, which both keyword checks compare. Matching keeps the
 * campaigns that pass CoversPosition and MatchesKeywords, and PickNext picks one of that list by
 * id. Reason describes the same tests for people.
 */
#include "CampaignMatcher.h"

#include <algorithm>
#include <cmath>

namespace adserver {
namespace {

bool IsWordByte(unsigned char c)
{
    // Every byte of 0x80 and above counts as a word byte, so a multi-byte UTF-8 character never
    // splits a word; spaces and punctuation end one.
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c >= 0x80;
}

char Lower(unsigned char c)
{
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
}

}  // namespace

std::vector<std::string> CampaignMatcher::Words(std::string_view text)
{
    std::vector<std::string> words;
    std::string current;
    // Example: "Coffee, TEA!" gives "coffee" and "tea"; a text of only separators gives no words.
    for (char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (IsWordByte(c)) {
            current.push_back(Lower(c));
        } else if (!current.empty()) {
            words.push_back(std::move(current));
            current.clear();
        }
    }
    if (!current.empty()) {
        words.push_back(std::move(current));
    }
    return words;
}

namespace {

bool TakesAnyKeyword(const Campaign& campaign)
{
    // A '*' anywhere in the list, even inside a word such as "tea*", takes every keyword. So does
    // a list with no words at all, whether empty or only punctuation.
    return campaign.keywords.find('*') != std::string::npos || CampaignMatcher::Words(campaign.keywords).empty();
}

}  // namespace

std::string CampaignMatcher::MatchedKeyword(const Campaign& campaign, std::string_view keywords)
{
    if (TakesAnyKeyword(campaign)) {
        return std::string();
    }
    const std::vector<std::string> wanted = Words(campaign.keywords);
    // The requested words are tried in request order, so request "tea coffee" against the list
    // "coffee, tea" gives "tea".
    for (const std::string& word : Words(keywords)) {
        if (std::find(wanted.begin(), wanted.end(), word) != wanted.end()) {
            return word;
        }
    }
    return std::string();
}

bool CampaignMatcher::MatchesKeywords(const Campaign& campaign, std::string_view keywords)
{
    return TakesAnyKeyword(campaign) || !MatchedKeyword(campaign, keywords).empty();
}

std::string CampaignMatcher::Reason(const Campaign& campaign, const GeoPosition& position, std::string_view keywords)
{
    const std::string keyword = MatchedKeyword(campaign, keywords);
    std::string reason = keyword.empty() ? "any keyword" : "keyword \"" + keyword + "\"";
    if (campaign.anywhere) {
        return reason + ", anywhere";
    }
    // Distance and radius are rounded to whole metres for display only; CoversPosition compares
    // the unrounded values.
    return reason + ", " + std::to_string(std::llround(campaign.centre.DistanceTo(position))) +
           " m from the centre of its area (radius " + std::to_string(std::llround(campaign.radiusMetres)) + " m)";
}

bool CampaignMatcher::CoversPosition(const Campaign& campaign, const GeoPosition& position)
{
    return campaign.anywhere || campaign.centre.DistanceTo(position) <= campaign.radiusMetres;
}

std::vector<Campaign> CampaignMatcher::Matching(const std::vector<Campaign>& campaigns, const GeoPosition& position,
                                                std::string_view keywords)
{
    std::vector<Campaign> matching;
    for (const Campaign& campaign : campaigns) {
        if (CoversPosition(campaign, position) && MatchesKeywords(campaign, keywords)) {
            matching.push_back(campaign);
        }
    }
    return matching;
}

const Campaign* CampaignMatcher::PickNext(const std::vector<Campaign>& matching, std::int64_t lastServedId)
{
    const Campaign* first = nullptr;
    const Campaign* next = nullptr;
    for (const Campaign& campaign : matching) {
        // Example with ids 3, 7 and 9: lastServedId 7 gives 9; 9 has none above it, so it wraps to
        // 3; 0 gives 3. The pointer refers into matching and lives only as long as that vector.
        if (!first || campaign.id < first->id) {
            first = &campaign;
        }
        if (campaign.id > lastServedId && (!next || campaign.id < next->id)) {
            next = &campaign;
        }
    }
    return next ? next : first;
}

}  // namespace adserver
