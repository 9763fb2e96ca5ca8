/*
 * Plain value types with public fields and no checks: widths and heights may be zero or negative
 * and are kept as given, and Rectangle is just a Point's x, y joined to a Dimension's width and
 * height.
 */
#pragma once
// Sizes, points and rectangles in pixels.

#include "vuna/base/Object.h"

namespace Osp { namespace Graphics {

class Dimension : public Osp::Base::Object {
public:
    Dimension() = default;
    Dimension(int w, int h) : width(w), height(h) {}
    bool operator==(const Dimension& o) const { return width == o.width && height == o.height; }
    bool operator!=(const Dimension& o) const { return !(*this == o); }
    void SetSize(int w, int h)
    {
        width = w;
        height = h;
    }

    int width = 0;
    int height = 0;
};

class Point : public Osp::Base::Object {
public:
    Point() = default;
    Point(int px, int py) : x(px), y(py) {}
    bool operator==(const Point& o) const { return x == o.x && y == o.y; }
    bool operator!=(const Point& o) const { return !(*this == o); }
    // Offsets in place, one axis at a time, and returns itself so that several offsets can be
    // chained.
    Point& operator+=(const Point& o)
    {
        x += o.x;
        y += o.y;
        return *this;
    }
    Point& operator-=(const Point& o)
    {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    void SetPosition(int px, int py)
    {
        x = px;
        y = py;
    }

    int x = 0;
    int y = 0;
};

class Rectangle : public Osp::Base::Object {
public:
    Rectangle() = default;
    Rectangle(int px, int py, int w, int h) : x(px), y(py), width(w), height(h) {}
    Rectangle(const Point& p, const Dimension& d) : x(p.x), y(p.y), width(d.width), height(d.height) {}
    bool operator==(const Rectangle& o) const { return x == o.x && y == o.y && width == o.width && height == o.height; }
    bool operator!=(const Rectangle& o) const { return !(*this == o); }
    void SetBounds(int px, int py, int w, int h)
    {
        x = px;
        y = py;
        width = w;
        height = h;
    }
    // The test is half-open, so the right and bottom edges lie outside: (0, 0, 10, 10) contains
    // (9, 9) but not (10, 0) or (0, 10).
    bool Contains(const Point& p) const { return p.x >= x && p.y >= y && p.x < x + width && p.y < y + height; }
    // A zero or negative side counts as empty, so (5, 5, -3, 4) is empty even though its height is
    // positive.
    bool IsEmpty() const { return width <= 0 || height <= 0; }

    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

}}  // namespace Osp::Graphics
