#pragma once
// Comparing two pictures of the screen pixel for pixel, for the tests that
// check a paint against a reference painted another way.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "vuna/graphics/Bitmap.h"

namespace VunaTest {

// How many pixels a and b differ in; every pixel of both when their sizes
// differ.
inline std::size_t DifferingPixels(const Osp::Graphics::Bitmap& a, const Osp::Graphics::Bitmap& b)
{
    const std::vector<std::uint32_t> left = a.ToArgb();
    const std::vector<std::uint32_t> right = b.ToArgb();
    if (a.GetSize() != b.GetSize()) {
        return left.size() + right.size();
    }
    std::size_t count = 0;
    for (std::size_t i = 0; i < left.size(); ++i) {
        count += left[i] != right[i] ? 1 : 0;
    }
    return count;
}

}  // namespace VunaTest
