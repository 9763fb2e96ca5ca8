#pragma once

#include "Campaign.h"
#include "ContentSizes.h"

#include <string>

namespace adserver {

// The kinds of picture an ad carries; the values are the type digits of a Halvex ad's
// image elements.
enum class PictureKind { Banner = 1, Landing = 2, Coupon = 3, Icon = 4 };

const char* PictureKindName(PictureKind kind);

// Draws a campaign's pictures with cairo and returns them as PNG file bytes.
// Throws std::runtime_error when cairo fails (out of memory, a size out of range).
class PictureMaker {
public:
    static std::string Render(PictureKind kind, const Campaign& campaign, PictureSize size);

    // Frees the font caches pango, cairo and fontconfig keep for the whole process, which the leak
    // checker would otherwise report at exit. Call it once at the end, when no picture is
    // being drawn any more.
    static void ReleaseFontCaches();
};

}  // namespace adserver
