/*
 * Holds the banner layout in global integers that other code reads, starting from the
 * high-resolution geometry profile. ApplyBannerGeometry overwrites all of them from another
 * profile in one pass, so every read after the call sees the new layout. Each global mirrors the
 * BannerGeometry field of the same name, with a capital first letter.
 */
#include "QEXAdPref.h"

using Tavro::BANNER_GEOMETRY_HIGH_RES;

// Largest banner width and height, portrait first, then landscape.
int MaxBannerWidthPortrait = BANNER_GEOMETRY_HIGH_RES.maxBannerWidthPortrait;
int MaxBannerHeightPortrait = BANNER_GEOMETRY_HIGH_RES.maxBannerHeightPortrait;
int MaxBannerWidthLandscape = BANNER_GEOMETRY_HIGH_RES.maxBannerWidthLandscape;
int MaxBannerHeightLandscape = BANNER_GEOMETRY_HIGH_RES.maxBannerHeightLandscape;
// Largest picture size inside the banner, one size for both orientations.
int MaxBannerImageWidth = BANNER_GEOMETRY_HIGH_RES.maxBannerImageWidth;
int MaxBannerImageHeight = BANNER_GEOMETRY_HIGH_RES.maxBannerImageHeight;
// Where the picture starts, one point per orientation.
int BannerImageStartLocationPortraitX = BANNER_GEOMETRY_HIGH_RES.bannerImageStartLocationPortraitX;
int BannerImageStartLocationPortraitY = BANNER_GEOMETRY_HIGH_RES.bannerImageStartLocationPortraitY;
int BannerImageStartLocationLandscapeX = BANNER_GEOMETRY_HIGH_RES.bannerImageStartLocationLandscapeX;
int BannerImageStartLocationLandscapeY = BANNER_GEOMETRY_HIGH_RES.bannerImageStartLocationLandscapeY;
// Button size and position, portrait first, then landscape.
int MaxBannerButtonWidthPortrait = BANNER_GEOMETRY_HIGH_RES.maxBannerButtonWidthPortrait;
int MaxBannerButtonHeightPortrait = BANNER_GEOMETRY_HIGH_RES.maxBannerButtonHeightPortrait;
int BannerButtonLocationPortraitX = BANNER_GEOMETRY_HIGH_RES.bannerButtonLocationPortraitX;
int BannerButtonLocationPortraitY = BANNER_GEOMETRY_HIGH_RES.bannerButtonLocationPortraitY;
int MaxBannerButtonWidthLandscape = BANNER_GEOMETRY_HIGH_RES.maxBannerButtonWidthLandscape;
int MaxBannerButtonHeightLandscape = BANNER_GEOMETRY_HIGH_RES.maxBannerButtonHeightLandscape;
int BannerButtonLocationLandscapeX = BANNER_GEOMETRY_HIGH_RES.bannerButtonLocationLandscapeX;
int BannerButtonLocationLandscapeY = BANNER_GEOMETRY_HIGH_RES.bannerButtonLocationLandscapeY;

namespace Tavro {

// Copies each of the 18 fields one by one. A field added to BannerGeometry takes effect only once
// it has a global above, an initializer from the high-resolution profile and a copy line here.
void ApplyBannerGeometry(const BannerGeometry& profile)
{
    MaxBannerWidthPortrait = profile.maxBannerWidthPortrait;
    MaxBannerHeightPortrait = profile.maxBannerHeightPortrait;
    MaxBannerWidthLandscape = profile.maxBannerWidthLandscape;
    MaxBannerHeightLandscape = profile.maxBannerHeightLandscape;
    MaxBannerImageWidth = profile.maxBannerImageWidth;
    MaxBannerImageHeight = profile.maxBannerImageHeight;
    BannerImageStartLocationPortraitX = profile.bannerImageStartLocationPortraitX;
    BannerImageStartLocationPortraitY = profile.bannerImageStartLocationPortraitY;
    BannerImageStartLocationLandscapeX = profile.bannerImageStartLocationLandscapeX;
    BannerImageStartLocationLandscapeY = profile.bannerImageStartLocationLandscapeY;
    MaxBannerButtonWidthPortrait = profile.maxBannerButtonWidthPortrait;
    MaxBannerButtonHeightPortrait = profile.maxBannerButtonHeightPortrait;
    BannerButtonLocationPortraitX = profile.bannerButtonLocationPortraitX;
    BannerButtonLocationPortraitY = profile.bannerButtonLocationPortraitY;
    MaxBannerButtonWidthLandscape = profile.maxBannerButtonWidthLandscape;
    MaxBannerButtonHeightLandscape = profile.maxBannerButtonHeightLandscape;
    BannerButtonLocationLandscapeX = profile.bannerButtonLocationLandscapeX;
    BannerButtonLocationLandscapeY = profile.bannerButtonLocationLandscapeY;
}

}  // namespace Tavro
