#pragma once

#include <cairo.h>

#include <string>

namespace adserver {

// A campaign's own picture (PNG or JPEG file) in place of a drawn one: checked when the
// campaign file is loaded, painted fitted into whatever size a device asks for.
class PictureFile {
public:
    static constexpr std::size_t MAX_BYTES = 4 * 1024 * 1024;
    static constexpr int MAX_SIDE = 4096;

    // "" when the file is a PNG or JPEG picture the server can show; else what is wrong.
    static std::string Problem(const std::string& path);

    // Paints the picture scaled to fit w x h, keeping its proportions, centred on what the
    // surface already holds. Throws std::runtime_error when the file cannot be decoded.
    static void Paint(cairo_t* cr, const std::string& path, double w, double h);
};

}  // namespace adserver
