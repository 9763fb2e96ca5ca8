/*
 * Checks that the banner geometry lives in process-wide int variables that ApplyBannerGeometry
 * overwrites from a BannerGeometry profile. SLOTS pairs each variable's name and address with the
 * matching member pointer, so ExpectGeometry compares a whole profile against the variables in one
 * pass. Every test assumes the high-resolution profile is in place, and TearDown restores it
 * afterwards.
 */
#include "QEXAdPref.h"

#include <gtest/gtest.h>

namespace {

using Tavro::BannerGeometry;

struct Slot {
    const char* name;
    const int* variable;
    // A pointer to member, so profile.*member reads this slot's field from any BannerGeometry.
    int BannerGeometry::*member;
};

// Eighteen slots. A field added to BannerGeometry without a slot here is not compared by
// ExpectGeometry.
const Slot SLOTS[] = {
    {"MaxBannerWidthPortrait", &MaxBannerWidthPortrait, &BannerGeometry::maxBannerWidthPortrait},
    {"MaxBannerHeightPortrait", &MaxBannerHeightPortrait, &BannerGeometry::maxBannerHeightPortrait},
    {"MaxBannerWidthLandscape", &MaxBannerWidthLandscape, &BannerGeometry::maxBannerWidthLandscape},
    {"MaxBannerHeightLandscape", &MaxBannerHeightLandscape, &BannerGeometry::maxBannerHeightLandscape},
    {"MaxBannerImageWidth", &MaxBannerImageWidth, &BannerGeometry::maxBannerImageWidth},
    {"MaxBannerImageHeight", &MaxBannerImageHeight, &BannerGeometry::maxBannerImageHeight},
    {"BannerImageStartLocationPortraitX", &BannerImageStartLocationPortraitX,
     &BannerGeometry::bannerImageStartLocationPortraitX},
    {"BannerImageStartLocationPortraitY", &BannerImageStartLocationPortraitY,
     &BannerGeometry::bannerImageStartLocationPortraitY},
    {"BannerImageStartLocationLandscapeX", &BannerImageStartLocationLandscapeX,
     &BannerGeometry::bannerImageStartLocationLandscapeX},
    {"BannerImageStartLocationLandscapeY", &BannerImageStartLocationLandscapeY,
     &BannerGeometry::bannerImageStartLocationLandscapeY},
    {"MaxBannerButtonWidthPortrait", &MaxBannerButtonWidthPortrait, &BannerGeometry::maxBannerButtonWidthPortrait},
    {"MaxBannerButtonHeightPortrait", &MaxBannerButtonHeightPortrait, &BannerGeometry::maxBannerButtonHeightPortrait},
    {"BannerButtonLocationPortraitX", &BannerButtonLocationPortraitX, &BannerGeometry::bannerButtonLocationPortraitX},
    {"BannerButtonLocationPortraitY", &BannerButtonLocationPortraitY, &BannerGeometry::bannerButtonLocationPortraitY},
    {"MaxBannerButtonWidthLandscape", &MaxBannerButtonWidthLandscape, &BannerGeometry::maxBannerButtonWidthLandscape},
    {"MaxBannerButtonHeightLandscape", &MaxBannerButtonHeightLandscape,
     &BannerGeometry::maxBannerButtonHeightLandscape},
    {"BannerButtonLocationLandscapeX", &BannerButtonLocationLandscapeX,
     &BannerGeometry::bannerButtonLocationLandscapeX},
    {"BannerButtonLocationLandscapeY", &BannerButtonLocationLandscapeY,
     &BannerGeometry::bannerButtonLocationLandscapeY},
};

void ExpectGeometry(const BannerGeometry& profile)
{
    for (const Slot& slot : SLOTS) {
        // The slot's name is streamed with the failure, so a mismatch names the variable that
        // differs.
        EXPECT_EQ(profile.*slot.member, *slot.variable) << slot.name;
    }
}

class QEXAdPrefTest : public ::testing::Test {
protected:
    // The variables are process-wide; leave them as the next test expects.
    void TearDown() override { Tavro::ApplyBannerGeometry(Tavro::BANNER_GEOMETRY_HIGH_RES); }
};

TEST_F(QEXAdPrefTest, GeometryStartsWithTheHighResolutionProfile)
{
    // This holds at the start of each test in this file because TearDown reapplies the
    // high-resolution profile after every test.
    ExpectGeometry(Tavro::BANNER_GEOMETRY_HIGH_RES);
    // Two spot values pin the high-resolution profile: 480 for the portrait banner width and 600
    // for the landscape button X.
    EXPECT_EQ(480, MaxBannerWidthPortrait);
    EXPECT_EQ(600, BannerButtonLocationLandscapeX);
}

TEST_F(QEXAdPrefTest, ApplyingAProfileOverwritesEveryVariable)
{
    // Going from low to high and back checks both directions, so no variable can keep a stale
    // value from the other profile.
    Tavro::ApplyBannerGeometry(Tavro::BANNER_GEOMETRY_LOW_RES);
    ExpectGeometry(Tavro::BANNER_GEOMETRY_LOW_RES);
    Tavro::ApplyBannerGeometry(Tavro::BANNER_GEOMETRY_HIGH_RES);
    ExpectGeometry(Tavro::BANNER_GEOMETRY_HIGH_RES);
}

TEST_F(QEXAdPrefTest, LowResolutionButtonKeepsItsXInBothOrientations)
{
    Tavro::ApplyBannerGeometry(Tavro::BANNER_GEOMETRY_LOW_RES);
    // In the low-resolution profile the button X is 330 in both orientations, while the landscape
    // image start X is 57.
    EXPECT_EQ(330, BannerButtonLocationPortraitX);
    EXPECT_EQ(330, BannerButtonLocationLandscapeX);
    EXPECT_EQ(57, BannerImageStartLocationLandscapeX);
}

}  // namespace
