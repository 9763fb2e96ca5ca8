#pragma once
// Where the ad banner sits on a host form, and the content sizes every
// check-in announces. The banner geometry is variable: the service picks one
// of the two screen profiles once at start-up and copies it here; until then
// the high-resolution profile holds.

#include "QEXConstants.h"

// Banner geometry, in pixels.
extern int MaxBannerWidthPortrait;
extern int MaxBannerHeightPortrait;
extern int MaxBannerWidthLandscape;
extern int MaxBannerHeightLandscape;
extern int MaxBannerImageWidth;
extern int MaxBannerImageHeight;
extern int BannerImageStartLocationPortraitX;
extern int BannerImageStartLocationPortraitY;
extern int BannerImageStartLocationLandscapeX;
extern int BannerImageStartLocationLandscapeY;
extern int MaxBannerButtonWidthPortrait;
extern int MaxBannerButtonHeightPortrait;
extern int BannerButtonLocationPortraitX;
extern int BannerButtonLocationPortraitY;
extern int MaxBannerButtonWidthLandscape;
extern int MaxBannerButtonHeightLandscape;
extern int BannerButtonLocationLandscapeX;
extern int BannerButtonLocationLandscapeY;

// Content-size preferences carried by every check-in request.
inline constexpr EImageType IMAGE_TYPE = BINARY;
inline constexpr ESizesTypeCode ICON_SIZES = LargeIntroIcon;
inline constexpr ESizesTypeCode BANNER_SIZES = XLargeBanner;
inline constexpr ESizesTypeCode IMAGE_SIZES = LargeMainImage;
inline constexpr ESizesTypeCode COUPON_SIZES = LargeCouponImage;
inline constexpr ESizesTypeCode AUDIO_TYPE = IntroAudio;

namespace Tavro {

// One screen profile of the banner geometry; members mirror the variables above.
struct BannerGeometry {
    int maxBannerWidthPortrait;
    int maxBannerHeightPortrait;
    int maxBannerWidthLandscape;
    int maxBannerHeightLandscape;
    int maxBannerImageWidth;
    int maxBannerImageHeight;
    int bannerImageStartLocationPortraitX;
    int bannerImageStartLocationPortraitY;
    int bannerImageStartLocationLandscapeX;
    int bannerImageStartLocationLandscapeY;
    int maxBannerButtonWidthPortrait;
    int maxBannerButtonHeightPortrait;
    int bannerButtonLocationPortraitX;
    int bannerButtonLocationPortraitY;
    int maxBannerButtonWidthLandscape;
    int maxBannerButtonHeightLandscape;
    int bannerButtonLocationLandscapeX;
    int bannerButtonLocationLandscapeY;
};

// Application frame taller than 450 pixels.
inline constexpr BannerGeometry BANNER_GEOMETRY_HIGH_RES = {
    480, 80, 800, 80, 300, 50, 13, 15, 180, 15, 131, 59, 343, 14, 131, 59, 600, 14,
};

// The low-resolution button stays at x 330 in landscape too.
inline constexpr BannerGeometry BANNER_GEOMETRY_LOW_RES = {
    240, 40, 400, 40, 216, 36, 12, 2, 57, 2, 64, 29, 330, 6, 64, 29, 330, 6,
};

// Overwrites all eighteen banner geometry variables with profile.
void ApplyBannerGeometry(const BannerGeometry& profile);

}  // namespace Tavro
