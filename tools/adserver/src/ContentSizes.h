#pragma once

#include <string_view>

namespace adserver {

struct PictureSize {
    int width = 0;
    int height = 0;
};

// The pixel sizes behind the size codes a check-in asks for (bannerSizes, imageSizes,
// couponSizes, iconsizes). High-resolution devices ask for 104/203/303/4, low-resolution
// ones for 103/202/302/3; the banner sizes fit the library's banner picture area (300x50 and
// 216x36), the picture sizes its landing-page and coupon squares (216 and 120). A missing or
// unknown code gets the high-resolution size.
class ContentSizes {
public:
    static PictureSize Banner(std::string_view code);
    static PictureSize MainImage(std::string_view code);
    static PictureSize Coupon(std::string_view code);
    static PictureSize Icon(std::string_view code);
};

}  // namespace adserver
