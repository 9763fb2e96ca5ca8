#pragma once
// PNG files the soak's ad server sends: pictures of one colour (so that a
// banner showing one, at any scale, tells which ad it came from) and a
// picture whose header declares a size no phone could hold.

#include <cstdint>
#include <string>

namespace TavroSoak {

// A complete 8-bit RGBA PNG of width x height pixels, all of colour rgb (opaque).
std::string SolidPng(int width, int height, std::uint32_t rgb);

// A PNG whose header is well formed (checksums right) and declares
// width x height pixels, followed by a few bytes of picture data only.
std::string PngDeclaringSize(std::uint32_t width, std::uint32_t height);

}  // namespace TavroSoak
