/*
 * Checks PictureMaker::Render, which turns a Campaign, a PictureKind and a PictureSize into PNG
 * bytes, by decoding each result with DecodePng and looking at its size and pixels. It also checks
 * PictureCache, which keeps one drawn picture per campaign, kind and size, returns references to
 * it and finds it again by a name built from those three.
 */
#include "PictureMaker.h"

#include "PictureCache.h"
#include "PngInfo.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

namespace adserver { namespace {

using adserver_test::DecodePng;
using adserver_test::HasPngSignature;
using adserver_test::PngInfo;

Campaign Sample()
{
    Campaign c;
    // Id 12 is what the cache name "c12-..." is built from, and colour 0x336699 is what the icon
    // and banner pixels are compared with.
    c.id = 12;
    c.advertiserName = "\xC3\x89"
                       "clair Bakery";  // starts with a two-byte character
    c.adText = "Warm bread until noon";
    c.introText = "Fresh every day";
    c.couponCode = "BREAD-5";
    c.colour = 0x336699;
    return c;
}

TEST(PictureMakerTest, DrawsEveryKindAtTheAskedSize)
{
    struct Case {
        PictureKind kind;
        PictureSize size;
    };
    // Each kind is drawn at two sizes, a larger and a smaller one.
    const Case cases[] = {
        {PictureKind::Banner, {300, 50}},   {PictureKind::Banner, {216, 36}},  {PictureKind::Landing, {216, 216}},
        {PictureKind::Landing, {120, 120}}, {PictureKind::Coupon, {216, 216}}, {PictureKind::Coupon, {120, 120}},
        {PictureKind::Icon, {24, 24}},      {PictureKind::Icon, {12, 12}},
    };
    for (const Case& c : cases) {
        const std::string png = PictureMaker::Render(c.kind, Sample(), c.size);
        ASSERT_TRUE(HasPngSignature(png)) << PictureKindName(c.kind);
        const PngInfo info = DecodePng(png);
        ASSERT_TRUE(info.decoded) << PictureKindName(c.kind);
        EXPECT_EQ(info.width, c.size.width);
        EXPECT_EQ(info.height, c.size.height);
        // Something is drawn: more than a flat fill and an outline.
        const std::set<std::uint32_t> colours(info.pixels.begin(), info.pixels.end());
        EXPECT_GT(colours.size(), 3u) << PictureKindName(c.kind) << " " << c.size.width;
    }
}

TEST(PictureMakerTest, IconIsAPinOnATransparentGround)
{
    const PngInfo icon = DecodePng(PictureMaker::Render(PictureKind::Icon, Sample(), {24, 24}));
    ASSERT_TRUE(icon.decoded);
    // Pixel packs alpha in the top byte and RGB below it, so >> 24 reads opacity and & 0xFFFFFF
    // the colour.
    EXPECT_EQ(icon.Pixel(0, 0) >> 24, 0u);  // corner: transparent
    EXPECT_EQ(icon.Pixel(23, 23) >> 24, 0u);
    EXPECT_EQ(icon.Pixel(12, 3) >> 24, 255u);  // the pin's head: opaque campaign colour
    EXPECT_EQ(icon.Pixel(12, 3) & 0xFFFFFF, 0x336699u);
}

TEST(PictureMakerTest, BannerIsOpaqueInTheCampaignColour)
{
    const PngInfo banner = DecodePng(PictureMaker::Render(PictureKind::Banner, Sample(), {300, 50}));
    ASSERT_TRUE(banner.decoded);
    // The top-right pixel must be fully opaque and exactly the campaign colour.
    EXPECT_EQ(banner.Pixel(299, 0), 0xFF336699u);
}

TEST(PictureMakerTest, RefusesSizesOutOfRange)
{
    // A zero width, a negative height and a width of 5000 must each throw std::runtime_error.
    for (PictureSize size : {PictureSize{0, 10}, PictureSize{10, -1}, PictureSize{5000, 10}}) {
        EXPECT_THROW(PictureMaker::Render(PictureKind::Banner, Sample(), size), std::runtime_error);
    }
}

TEST(PictureMakerTest, CacheDrawsOnceAndFindsByName)
{
    PictureCache cache;
    const std::string& first = cache.Get(Sample(), PictureKind::Coupon, {120, 120});
    const std::string& second = cache.Get(Sample(), PictureKind::Coupon, {120, 120});
    // Equal addresses show the second Get returned the stored string instead of drawing again.
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(cache.Size(), 1u);
    const std::string name = PictureCache::NameFor(12, PictureKind::Coupon, {120, 120});
    EXPECT_EQ(name, "c12-coupon-120x120");
    EXPECT_EQ(cache.Find(name), &first);
    // A size never drawn is not found, so Find returns nullptr.
    EXPECT_EQ(cache.Find("c12-coupon-216x216"), nullptr);
}

}}  // namespace adserver
