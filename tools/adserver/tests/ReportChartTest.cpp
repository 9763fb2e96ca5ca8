#include "ReportChart.h"

#include "SeededStore.h"

#include <gtest/gtest.h>

#include <regex>

namespace adserver { namespace {

using adserver_test::SEED_TIME;  // 2023-11-14 22:13:20 UTC

// The figure a bar of the chart carries for its minute; -1 when the chart has no such minute.
int BarReports(const std::string& svg, const std::string& minute)
{
    std::smatch found;
    const std::regex bar("data-minute=\"" + minute + "\" data-reports=\"([0-9]+)\"");
    return std::regex_search(svg, found, bar) ? std::stoi(found[1]) : -1;
}

TEST(ReportChartTest, EndsWithTheMinuteOfNow)
{
    EXPECT_EQ(ReportChart::FirstMinute(SEED_TIME), "2023-11-14T21:14");
    const std::string svg = ReportChart::Svg({}, SEED_TIME);
    EXPECT_EQ(BarReports(svg, "2023-11-14T21:14"), 0);
    EXPECT_EQ(BarReports(svg, "2023-11-14T22:13"), 0);
    EXPECT_EQ(BarReports(svg, "2023-11-14T21:13"), -1) << "one minute too early";
    EXPECT_EQ(BarReports(svg, "2023-11-14T22:14"), -1) << "one minute too late";
    EXPECT_NE(svg.find("data-reports=\"0\" aria-label"), std::string::npos) << svg.substr(0, 300);
}

TEST(ReportChartTest, StacksActionsOnImpressionsPerMinute)
{
    const std::vector<ReportMinute> minutes = {
        {"2023-11-14T21:13", 7, 7},  // before the chart
        {"2023-11-14T21:30", 3, 0},
        {"2023-11-14T22:13", 2, 4},
    };
    const std::string svg = ReportChart::Svg(minutes, SEED_TIME);
    EXPECT_EQ(BarReports(svg, "2023-11-14T21:30"), 3);
    EXPECT_EQ(BarReports(svg, "2023-11-14T22:13"), 6);
    EXPECT_NE(svg.find("data-reports=\"9\" aria-label=\"Reports per minute, the last 60 minutes: 9 reports\""),
              std::string::npos);
    EXPECT_NE(svg.find("<title>22:13 UTC: 2 impressions, 4 actions</title>"), std::string::npos);
    EXPECT_NE(svg.find("<title>21:30 UTC: 3 impressions, 0 actions</title>"), std::string::npos);
    // The scale tops at 10 (the highest bar is 6): the 6 bar's top is at 60 % of the plot height.
    EXPECT_NE(svg.find(">10</text>"), std::string::npos);
    EXPECT_NE(svg.find(">5</text>"), std::string::npos);
    // Bars: the impressions' from the bottom (y 190), the actions' stacked on them.
    EXPECT_NE(svg.find("y=\"154.4\" width=\"9.4\" height=\"35.6\" fill=\"#7aa6d6\""), std::string::npos) << svg;
    EXPECT_NE(svg.find("y=\"83.2\" width=\"9.4\" height=\"71.2\" fill=\"#d9822b\""), std::string::npos);
}

}}  // namespace adserver
