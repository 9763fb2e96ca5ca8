#pragma once
// What the run tests share: the two screen profiles a run is made in, and
// the screenshots read back as bitmaps.

#include <memory>
#include <ostream>
#include <string>

#include "vuna/base/String.h"
#include "vuna/graphics/Bitmap.h"
#include "vuna/media/Image.h"

namespace VunaSim {

struct Profile {
    const char* screen;  // vuna-sim's --screen
    int width;
    int height;
};

inline void PrintTo(const Profile& profile, std::ostream* out)
{
    *out << profile.screen;
}

// A screenshot decoded; null when it cannot be read.
inline std::unique_ptr<Osp::Graphics::Bitmap> ReadShot(const std::string& png)
{
    Osp::Media::Image image;
    image.Construct();
    return std::unique_ptr<Osp::Graphics::Bitmap>(
        image.DecodeN(Osp::Base::String(png.c_str()), Osp::Graphics::BITMAP_PIXEL_FORMAT_ARGB8888));
}

}  // namespace VunaSim
