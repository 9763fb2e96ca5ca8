/*
 * Checks that Color packs into 32-bit ARGB with alpha in the top byte. It checks the named
 * constants, the four-component constructor and the getters, and that a default Color equals
 * black.
 */
#include "vuna/graphics/Color.h"

#include <gtest/gtest.h>

using Osp::Graphics::Color;

namespace {

struct NamedColour {
    const char* name;
    const Color& colour;
    std::uint32_t argb;
};

TEST(ColorTest, NamedColoursAreOpaqueAndExact)
{
    const NamedColour colours[] = {
        {"white", Color::COLOR_WHITE, 0xFFFFFFFF}, {"black", Color::COLOR_BLACK, 0xFF000000},
        {"red", Color::COLOR_RED, 0xFFFF0000},     {"green", Color::COLOR_GREEN, 0xFF00FF00},
        {"blue", Color::COLOR_BLUE, 0xFF0000FF},   {"grey", Color::COLOR_GREY, 0xFF808080},
    };
    for (const NamedColour& c : colours) {
        EXPECT_EQ(c.argb, c.colour.GetRGB32()) << c.name;
    }
}

TEST(ColorTest, ComponentsPackAsStraightArgb)
{
    // Arguments go red, green, blue, alpha, so 0x12, 0x34, 0x56, 0x78 packs to 0x78123456, with
    // alpha moved to the high byte.
    Color colour(0x12, 0x34, 0x56, 0x78);
    EXPECT_EQ(0x78123456u, colour.GetRGB32());
    EXPECT_EQ(0x12, colour.GetRed());
    EXPECT_EQ(0x34, colour.GetGreen());
    EXPECT_EQ(0x56, colour.GetBlue());
    EXPECT_EQ(0x78, colour.GetAlpha());
    // The result shows that setting only red, green and blue also resets alpha to 0xFF, even
    // though it was 0x78 before.
    colour.SetColorComponents(1, 2, 3);
    EXPECT_EQ(Color(0xFF010203u), colour);
    EXPECT_EQ(Color::COLOR_BLACK, Color());
}

}  // namespace
