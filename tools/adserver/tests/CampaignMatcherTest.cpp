/*
 * Tests CampaignMatcher on a five-campaign catalog: Matching picks campaigns by distance and
 * keyword, Words splits a keyword text, and PickNext rotates through the matching campaigns by id.
 * Campaigns 1, 2 and 5 share one area in Philadelphia, 3 lies in Seoul, and 4 is shown anywhere.
 */
#include "CampaignMatcher.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace adserver { namespace {

constexpr double PHL_LAT = 39.9526;
constexpr double PHL_LON = -75.1652;
constexpr double SEL_LAT = 37.5665;
constexpr double SEL_LON = 126.9780;
// Degrees of latitude per kilometre along a meridian.
constexpr double DEG_PER_KM = 1.0 / 111.195;

// Every campaign gets a 20000 m radius; for one shown anywhere the centre plays no part, as the
// Sydney case shows.
Campaign Make(std::int64_t id, double lat, double lon, const char* keywords, bool anywhere = false)
{
    Campaign c;
    c.id = id;
    c.centre = GeoPosition{lat, lon};
    c.radiusMetres = 20000.0;
    c.keywords = keywords;
    c.anywhere = anywhere;
    return c;
}

std::vector<Campaign> Catalog()
{
    // Campaign 2's keywords mix cases and have a space after the comma. Campaign 5 has no keywords
    // and 4 has "*", and both match any keyword.
    return {
        Make(1, PHL_LAT, PHL_LON, "food,lunch"), Make(2, PHL_LAT, PHL_LON, "Coffee, cafe"),
        Make(3, SEL_LAT, SEL_LON, "coffee"),     Make(4, 0, 0, "*", true),
        Make(5, PHL_LAT, PHL_LON, ""),
    };
}

std::vector<std::int64_t> Ids(const std::vector<Campaign>& campaigns)
{
    std::vector<std::int64_t> ids;
    for (const Campaign& c : campaigns) {
        ids.push_back(c.id);
    }
    return ids;
}

TEST(CampaignMatcherTest, MatchesByAreaAndKeyword)
{
    struct Case {
        double lat;
        double lon;
        const char* keywords;
        std::vector<std::int64_t> expected;
    };
    // Results come in ascending id order. A point 19.9 km north of the centre is inside the 20 km
    // radius, and a point 20.1 km south is outside it.
    const Case cases[] = {
        {PHL_LAT, PHL_LON, "coffee", {2, 4, 5}},
        {PHL_LAT, PHL_LON, "COFFEE", {2, 4, 5}},
        {PHL_LAT, PHL_LON, "lunch break", {1, 4, 5}},
        {PHL_LAT, PHL_LON, "late-lunch", {1, 4, 5}},
        {PHL_LAT, PHL_LON, "coffeehouse", {4, 5}},  // whole words, not parts of them
        {PHL_LAT, PHL_LON, "", {4, 5}},             // no keyword: only campaigns that take any
        {SEL_LAT, SEL_LON, "coffee", {3, 4}},
        {SEL_LAT, SEL_LON, "food", {4}},
        {PHL_LAT + 19.9 * DEG_PER_KM, PHL_LON, "food", {1, 4, 5}},
        {PHL_LAT - 20.1 * DEG_PER_KM, PHL_LON, "food", {4}},
        {-33.8688, 151.2093, "coffee", {4}},  // Sydney: only the campaign shown anywhere
    };
    const std::vector<Campaign> catalog = Catalog();
    for (const Case& c : cases) {
        EXPECT_EQ(Ids(CampaignMatcher::Matching(catalog, GeoPosition{c.lat, c.lon}, c.keywords)), c.expected)
            << c.lat << "," << c.lon << " " << c.keywords;
    }
}

TEST(CampaignMatcherTest, SplitsKeywordsIntoLowerCaseWords)
{
    // Any character that is not a letter or digit splits words, a run of such characters gives no
    // empty word, and each word is lowered.
    EXPECT_EQ(CampaignMatcher::Words("Fish&Chips,  COFFEE-bar"),
              (std::vector<std::string>{"fish", "chips", "coffee", "bar"}));
    // Bytes above 0x7F stay inside a word, unchanged.
    EXPECT_EQ(CampaignMatcher::Words("caf\xC3\xA9 au lait"), (std::vector<std::string>{"caf\xC3\xA9", "au", "lait"}));
    EXPECT_TRUE(CampaignMatcher::Words(" ,;- ").empty());
}

TEST(CampaignMatcherTest, RotatesByIdAndWraps)
{
    const std::vector<Campaign> catalog = Catalog();
    const std::vector<Campaign> matching = {catalog[1], catalog[3], catalog[4]};  // ids 2, 4, 5
    struct Case {
        std::int64_t lastServed;
        std::int64_t expected;
    };
    // PickNext gives the first campaign with an id above lastServed and wraps to the lowest: after
    // 5 comes 2, after 3 (not among them) comes 4, and after 99 comes 2.
    const Case cases[] = {{0, 2}, {2, 4}, {4, 5}, {5, 2}, {3, 4}, {99, 2}};
    for (const Case& c : cases) {
        const Campaign* next = CampaignMatcher::PickNext(matching, c.lastServed);
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(next->id, c.expected) << "after " << c.lastServed;
    }
    // With no matching campaigns it gives nullptr.
    EXPECT_EQ(CampaignMatcher::PickNext({}, 0), nullptr);
}

}}  // namespace adserver
