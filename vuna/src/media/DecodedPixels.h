#pragma once
// What a decoder hands back to Image: straight 0xAARRGGBB pixels, row by row.

#include <cstdint>
#include <vector>

namespace Osp { namespace Media {

struct DecodedPixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb;
};

}}  // namespace Osp::Media
