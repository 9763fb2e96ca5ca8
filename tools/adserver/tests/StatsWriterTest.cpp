/*
 * Checks StatsWriter::Write. It turns reports, a total report count and per-endpoint request
 * counts, and optionally check-ins with their own total, into one line of JSON ending in a
 * newline. The expected strings fix the key names and order, and show that quotes inside text are
 * escaped. They also show that both totals are written as passed in, not counted from the lists.
 */
#include "StatsWriter.h"

#include <gtest/gtest.h>

namespace adserver { namespace {

TEST(StatsWriterTest, WritesReportsAndCounts)
{
    Report report;
    report.id = 7;
    report.kind = "action";
    report.actionType = "PHONECALL";
    report.campaignId = "3";
    report.storeFrontId = "sf-1";
    report.timeStamp = "2011.04.03.17.08.52";
    report.device = "dev";
    // The double quotes are escaped in the output while the ampersand stays as it is.
    report.partner = "A & \"B\"";
    report.actionCount = 1;
    report.latitude = "39.95";
    report.longitude = "-75.16";
    report.requestLatitude = "39.952600";
    report.requestLongitude = "-75.165200";
    report.receivedAt = "2024-01-02T03:04:05Z";
    RequestCounts counts;
    counts.config = 1;
    counts.checkin = 2;
    counts.actions = 3;
    // reportCount is 9 though only one report is listed, since the count is written as given. With
    // no check-ins passed, the empty list and a checkinCount of 0 still appear.
    EXPECT_EQ(StatsWriter::Write({report}, 9, counts),
              "{\"reports\":[{\"id\":7,\"kind\":\"action\",\"actionType\":\"PHONECALL\","
              "\"campaignId\":\"3\",\"storeFrontId\":\"sf-1\",\"timeStamp\":\"2011.04.03.17.08.52\","
              "\"device\":\"dev\",\"partner\":\"A & \\\"B\\\"\",\"actionCount\":1,\"lat\":\"39.95\","
              "\"lon\":\"-75.16\",\"latReq\":\"39.952600\",\"lonReq\":\"-75.165200\","
              "\"receivedAt\":\"2024-01-02T03:04:05Z\"}],\"reportCount\":9,"
              "\"requests\":{\"config\":1,\"checkin\":2,\"actions\":3},\"checkins\":[],\"checkinCount\":0}\n");
    EXPECT_EQ(StatsWriter::Write({}, 0, RequestCounts{}),
              "{\"reports\":[],\"reportCount\":0,\"requests\":{\"config\":0,\"checkin\":0,\"actions\":0},"
              "\"checkins\":[],\"checkinCount\":0}\n");
}

TEST(StatsWriterTest, WritesCheckinsWithTheirCampaignAndReason)
{
    CheckinRecord record;
    record.id = 12;
    record.receivedAt = "2024-01-02T03:04:05Z";
    record.device = "dev";
    record.account = "demo";
    record.keywords = "coffee";
    // Check-in coordinates are numbers written with six decimals, so 39.9526 comes out as
    // 39.952600. A report's coordinates, by contrast, are strings kept exactly as set.
    record.latitude = 39.9526;
    record.longitude = -75.1652;
    record.campaignId = "3";
    record.kind = "halvex";
    record.reason = "keyword \"coffee\", 0 m from the centre of its area (radius 20000 m)";
    record.matching = 2;
    const std::string json = StatsWriter::Write({}, 0, RequestCounts{}, {record}, 40);
    EXPECT_NE(json.find(",\"checkins\":[{\"id\":12,\"receivedAt\":\"2024-01-02T03:04:05Z\",\"device\":\"dev\","
                        "\"account\":\"demo\",\"keywords\":\"coffee\",\"lat\":39.952600,\"lon\":-75.165200,"
                        "\"campaignId\":\"3\",\"kind\":\"halvex\",\"reason\":\"keyword \\\"coffee\\\", 0 m from the "
                        "centre of its area (radius 20000 m)\",\"matching\":2}],\"checkinCount\":40}\n"),
              std::string::npos)
        << json;
}

}}  // namespace adserver
