/*
 * Declared in the graphics namespace so argument-dependent lookup lets gtest find these PrintTo
 * overloads.
 */
#pragma once
// Readable failure messages for colours, points and rectangles.

#include <cstdio>
#include <ostream>

#include "vuna/graphics/Color.h"
#include "vuna/graphics/Geometry.h"

namespace Osp { namespace Graphics {

inline void PrintTo(const Color& color, std::ostream* os)
{
    char text[16];
    // "%08X" pads to eight hex digits, e.g. #FF0000FF; 16 bytes hold '#', eight digits and the
    // terminator.
    std::snprintf(text, sizeof(text), "#%08X", static_cast<unsigned>(color.GetRGB32()));
    *os << text;
}

inline void PrintTo(const Rectangle& r, std::ostream* os)
{
    *os << "(" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << ")";
}

inline void PrintTo(const Point& p, std::ostream* os)
{
    *os << "(" << p.x << ", " << p.y << ")";
}

}}  // namespace Osp::Graphics
