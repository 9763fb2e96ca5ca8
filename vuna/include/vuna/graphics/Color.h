/*
 * Keeps a colour packed into one 32-bit word laid out as 0xAARRGGBB. The constructors and
 * SetColorComponents pack it through Pack, each getter shifts and masks its byte back out, and
 * equality compares all four channels at once.
 */
#pragma once
// A straight (not premultiplied) 32-bit ARGB colour.

#include <cstdint>

#include "vuna/base/Object.h"

namespace Osp { namespace Graphics {

class Color : public Osp::Base::Object {
public:
    Color() = default;  // opaque black
    // Alpha defaults to 255, so a colour given as three components is opaque.
    Color(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255) : m_argb(Pack(a, r, g, b)) {}
    explicit Color(std::uint32_t argb) : m_argb(argb) {}

    std::uint8_t GetRed() const { return (m_argb >> 16) & 0xFF; }
    std::uint8_t GetGreen() const { return (m_argb >> 8) & 0xFF; }
    std::uint8_t GetBlue() const { return m_argb & 0xFF; }
    std::uint8_t GetAlpha() const { return m_argb >> 24; }
    std::uint32_t GetRGB32() const { return m_argb; }  // 0xAARRGGBB
    void SetColorComponents(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255)
    {
        m_argb = Pack(a, r, g, b);
    }

    bool operator==(const Color& o) const { return m_argb == o.m_argb; }
    bool operator!=(const Color& o) const { return m_argb != o.m_argb; }

    static const Color COLOR_WHITE;
    static const Color COLOR_BLACK;
    static const Color COLOR_RED;
    static const Color COLOR_GREEN;
    static const Color COLOR_BLUE;
    static const Color COLOR_GREY;

private:
    static std::uint32_t Pack(std::uint8_t a, std::uint8_t r, std::uint8_t g, std::uint8_t b)
    {
        // Each byte is widened before shifting, so a << 24 does not land in the sign bit of the
        // int a uint8_t would otherwise become; (0x80, 0x12, 0x34, 0x56) packs to 0x80123456.
        return (std::uint32_t(a) << 24) | (std::uint32_t(r) << 16) | (std::uint32_t(g) << 8) | b;
    }
    std::uint32_t m_argb = 0xFF000000u;
};

}}  // namespace Osp::Graphics
