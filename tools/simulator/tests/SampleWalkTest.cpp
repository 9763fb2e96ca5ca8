#include "SampleWalk.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "vuna/device/Gps.h"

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

// A position the GPS source has (here the device's receiver, as the
// simulator hands it in) is every answer, fix or not in the walk, until the
// receiver loses it again.
TEST(SampleWalkTest, TheGpsPositionWinsOverTheWalk)
{
    SampleWalk walk(39.9526, -75.1652, "coffee");
    walk.SetGpsSource([](double& latitude, double& longitude) {
        float altitude = 0.0f;
        return VunaDevice::Gps::GetPosition(latitude, longitude, altitude);
    });
    ASSERT_EQ(E_SUCCESS, VunaDevice::Gps::SetPosition(40.0001, -75.2002, 0.0f));
    for (int i = 0; i < 3; ++i) {
        double latitude = 0;
        double longitude = 0;
        Osp::Base::String keyword;
        walk.OnAdLocationRequested(latitude, longitude, keyword);
        EXPECT_EQ(40.0001, latitude) << i;
        EXPECT_EQ(-75.2002, longitude) << i;
        EXPECT_EQ(Osp::Base::String(L"coffee"), keyword) << i;
    }
    VunaDevice::Gps::ClearPosition();
    double latitude = 0;
    double longitude = 0;
    Osp::Base::String keyword;
    walk.OnAdLocationRequested(latitude, longitude, keyword);
    EXPECT_LT(std::fabs(latitude - 39.9526), 0.003);
}

}}  // namespace TavroSample
