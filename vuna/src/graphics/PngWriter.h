#pragma once
// Saves pixels as a PNG file (screenshots of the device).

#include <string>

#include "graphics/CanvasSurface.h"
#include "vuna/base/Result.h"

namespace Osp { namespace Graphics {

class PngWriter {
public:
    // The surface as an 8-bit RGB file: for opaque pixels such as a screen,
    // which an RGB file shows the same in less space. E_OUT_OF_MEMORY, or
    // E_FAILURE when the file cannot be written.
    static result WriteOpaque(const CanvasSurface& surface, const std::string& path);

    PngWriter() = delete;
};

}}  // namespace Osp::Graphics
