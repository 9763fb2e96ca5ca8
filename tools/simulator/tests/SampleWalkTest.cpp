#include "SampleWalk.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace TavroSample { namespace {

struct Answer {
    double latitude;
    double longitude;
    std::string keyword;
};

TEST(SampleWalkTest, TheWalkStaysNearTheStartAndLosesItsFixEveryThirdStep)
{
    SampleWalk walk(39.9526, -75.1652, "lunch,bike,coffee");
    std::vector<Answer> observed;
    walk.SetAnswerObserver([&observed](double lat, double lon, const std::string& keyword) {
        observed.push_back(Answer{lat, lon, keyword});
    });
    for (int i = 0; i < 18; ++i) {
        double latitude = 0;
        double longitude = 0;
        Osp::Base::String keyword;
        walk.OnAdLocationRequested(latitude, longitude, keyword);
        const bool noFix = i % 3 == 2;
        if (noFix) {
            EXPECT_EQ(0.0, latitude) << i;
            EXPECT_EQ(0.0, longitude) << i;
            EXPECT_TRUE(keyword.IsEmpty()) << i;
        } else {
            // Within a few hundred metres of the start.
            EXPECT_LT(std::fabs(latitude - 39.9526), 0.003) << i;
            EXPECT_LT(std::fabs(longitude + 75.1652), 0.003) << i;
            EXPECT_EQ(Osp::Base::String(L"lunch,bike,coffee"), keyword) << i;
        }
        ASSERT_EQ(static_cast<std::size_t>(i + 1), observed.size());
        EXPECT_EQ(latitude, observed.back().latitude);
        EXPECT_EQ(noFix ? "" : "lunch,bike,coffee", observed.back().keyword);
    }
    // The walk moves: the fixes are not all the same point, and it comes round again.
    EXPECT_NE(observed[0].latitude, observed[1].latitude);
    EXPECT_EQ(observed[1].latitude, observed[10].latitude);
    EXPECT_EQ(18u, walk.GetStepCount());
}

}}  // namespace TavroSample
