#include "StatsClient.h"

#include <gtest/gtest.h>

namespace VunaSim { namespace {

TEST(StatsClientTest, ReportsAreCountedByTheirActionType)
{
    const std::string body =
        "{\"reports\":[{\"id\":1,\"kind\":\"action\",\"actionType\":\"IMPRESSION\",\"campaignId\":\"3\"},"
        "{\"id\":2,\"kind\":\"action\",\"actionType\":\"LANDINGPAGE\"},"
        "{\"id\":3,\"kind\":\"action\",\"actionType\":\"IMPRESSION\"}],\"requests\":{\"checkin\":4}}";
    const std::map<std::string, int> expected = {{"IMPRESSION", 2}, {"LANDINGPAGE", 1}};
    EXPECT_EQ(expected, StatsClient::CountReports(body));
}

TEST(StatsClientTest, NoReportsOrACutOffBodyCountWhatIsWhole)
{
    EXPECT_TRUE(StatsClient::CountReports("{\"reports\":[]}").empty());
    EXPECT_TRUE(StatsClient::CountReports("").empty());
    const std::map<std::string, int> expected = {{"MAP", 1}};
    EXPECT_EQ(expected, StatsClient::CountReports("[{\"actionType\":\"MAP\"},{\"actionType\":\"ROU"));
}

}}  // namespace VunaSim
