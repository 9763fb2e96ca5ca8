// Pictures from the app's resource folder and from PNG bytes.
#include <cstdint>
#include <cwchar>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QEXUtil.h"
#include "TestImageFolder.h"
#include "vuna/app/AppInfo.h"
#include "vuna/base/Result.h"
#include "vuna/device/Apps.h"

namespace {

using Osp::Graphics::Bitmap;
using Osp::Graphics::BITMAP_PIXEL_FORMAT_ARGB8888;
using Osp::Graphics::BITMAP_PIXEL_FORMAT_RGB565;
using Osp::Graphics::BitmapPixelFormat;
using Tavro::QEXUtil;

// Alpha and red bytes are full and green and blue are zero, read in ARGB order as the channel
// shifts below assume (red at bit 16).
const std::uint32_t OPAQUE_RED = 0xFFFF0000u;

class QEXUtilImageTest : public ::testing::Test {
protected:
    // Makes every picture once per suite from a generated 4x3 red canvas. The && chain stops at
    // the first failed step and leaves s_ready false, so each test's SetUp then fails instead of
    // reading missing files.
    static void SetUpTestSuite()
    {
        s_folder = new TestImageFolder;
        const TestImageFolder& f = *s_folder;
        const std::string red = "-size 4x3 xc:red";
        // xpng and red.PNG are written as PNG through the "png:" prefix, so their content is a
        // valid picture and only their names decide the outcome; wide.png is 5000 pixels wide for
        // the oversized cases.
        s_ready = f.Convert(red, "red.png") && f.Convert(red, "red.jpg") && f.Convert(red, "red.bmp") &&
                  f.Convert(red, "red.gif") && f.Convert(red, "xpng", "png:") && f.Convert(red, "red.PNG", "png:") &&
                  f.Convert(red, "red.jpeg") && f.Convert("-size 5000x2 xc:red", "wide.png");
        if (s_ready) {
            const std::vector<char> png = f.Read("red.png");
            // The first half of a good PNG, which cuts off its ending chunk.
            std::vector<char> truncated(png.begin(), png.begin() + static_cast<long>(png.size() / 2));
            std::vector<char> corrupt = png;
            // Keep the signature and header chunk; scramble everything after.
            for (std::size_t i = 33; i < corrupt.size(); ++i) {
                // The first 33 bytes are the 8-byte signature plus the 25-byte header chunk; XOR
                // with a nonzero constant changes every later byte.
                corrupt[i] = static_cast<char>(corrupt[i] ^ 0x5A);
            }
            s_ready = f.Write("truncated.png", truncated) && f.Write("corrupt.png", corrupt);
        }
        // Installed under a test app so the bare resource names passed to GetBitmapN below find
        // these files.
        VunaDevice::Apps::Install(L"ImageTestApp", L"1.0", f.Path());
    }
    static void TearDownTestSuite()
    {
        delete s_folder;
        s_folder = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(s_ready) << "the test pictures could not be made"; }

    static TestImageFolder* s_folder;
    static bool s_ready;
};

TestImageFolder* QEXUtilImageTest::s_folder = nullptr;
bool QEXUtilImageTest::s_ready = false;

// The name's ending alone picks the format: png endings give ARGB8888, while jpg, bmp and gif give
// RGB565, all at the source size 4x3.
TEST_F(QEXUtilImageTest, ResourceEndingChoosesThePixelFormat)
{
    const struct {
        const wchar_t* name;
        BitmapPixelFormat format;
        bool exactRed;  // JPEG is lossy
    } cases[] = {
        {L"red.png", BITMAP_PIXEL_FORMAT_ARGB8888, true}, {L"red.jpg", BITMAP_PIXEL_FORMAT_RGB565, false},
        {L"red.bmp", BITMAP_PIXEL_FORMAT_RGB565, true},   {L"red.gif", BITMAP_PIXEL_FORMAT_RGB565, true},
        {L"xpng", BITMAP_PIXEL_FORMAT_ARGB8888, true},  // no dot needed
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name, c.name + wcslen(c.name)));
        std::unique_ptr<Bitmap> bitmap(QEXUtil::GetBitmapN(c.name));
        ASSERT_NE(nullptr, bitmap);
        EXPECT_EQ(4, bitmap->GetWidth());
        EXPECT_EQ(3, bitmap->GetHeight());
        EXPECT_EQ(c.format, bitmap->GetPixelFormat());
        // The first pixel of the ARGB copy; lossy JPEG only has to stay clearly red, with red
        // above 0xC0 and green and blue below 0x40.
        const std::uint32_t pixel = bitmap->ToArgb()[0];
        if (c.exactRed) {
            EXPECT_EQ(OPAQUE_RED, pixel);
        } else {
            EXPECT_GT((pixel >> 16) & 0xFF, 0xC0u);
            EXPECT_LT((pixel >> 8) & 0xFF, 0x40u);
            EXPECT_LT(pixel & 0xFF, 0x40u);
        }
    }
}

TEST_F(QEXUtilImageTest, OtherEndingsGiveNullWithoutTouchingTheFile)
{
    // red.PNG and red.jpeg hold good pictures, but endings are case-sensitive
    // and must be spelled exactly; the decoder is never asked, so it cannot
    // leave a failure behind.
    for (const wchar_t* name : {L"red.PNG", L"red.jpeg", L"red", L"absent.txt"}) {
        // Reset first, so a failure seen afterwards can only come from this GetBitmapN call.
        SetLastResult(E_SUCCESS);
        EXPECT_EQ(nullptr, QEXUtil::GetBitmapN(name));
        EXPECT_EQ(E_SUCCESS, GetLastResult()) << "the decoder was asked";
    }
}

// These endings are accepted, but the files cannot become a picture: one is missing, one is cut
// short, one is scrambled after the header and one is 5000 pixels wide. Unlike rejected endings,
// each leaves a failed last result.
TEST_F(QEXUtilImageTest, UnusableResourceFilesGiveNull)
{
    for (const wchar_t* name : {L"absent.png", L"truncated.png", L"corrupt.png", L"wide.png"}) {
        SetLastResult(E_SUCCESS);
        EXPECT_EQ(nullptr, QEXUtil::GetBitmapN(name));
        EXPECT_TRUE(IsFailed(GetLastResult())) << std::string(name, name + wcslen(name));
    }
}

TEST_F(QEXUtilImageTest, PngBytesDecodeToArgb)
{
    const std::vector<char> png = s_folder->Read("red.png");
    std::unique_ptr<Bitmap> bitmap(QEXUtil::ImageDataToBuffer(png.data(), static_cast<int>(png.size())));
    ASSERT_NE(nullptr, bitmap);
    EXPECT_EQ(4, bitmap->GetWidth());
    EXPECT_EQ(3, bitmap->GetHeight());
    EXPECT_EQ(BITMAP_PIXEL_FORMAT_ARGB8888, bitmap->GetPixelFormat());
    // Index 11 is the last of 4 x 3 = 12 pixels, so the decode filled the picture to its end.
    EXPECT_EQ(OPAQUE_RED, bitmap->ToArgb()[11]);
}

TEST_F(QEXUtilImageTest, BytesThatAreNoPngGiveNull)
{
    const std::vector<char> png = s_folder->Read("red.png");
    const std::string garbage = "this is not a picture at all";
    const struct {
        const char* note;
        std::vector<char> bytes;
    } cases[] = {
        {"half a PNG", std::vector<char>(png.begin(), png.begin() + static_cast<long>(png.size() / 2))},
        {"PNG signature only", std::vector<char>(png.begin(), png.begin() + 8)},
        {"JPEG declared as PNG", s_folder->Read("red.jpg")},
        {"text", std::vector<char>(garbage.begin(), garbage.end())},
        {"oversized PNG", s_folder->Read("wide.png")},
    };
    for (const auto& c : cases) {
        // A non-empty input rules out a file that failed to load, so a null result comes from the
        // bytes themselves.
        ASSERT_FALSE(c.bytes.empty()) << c.note;
        EXPECT_EQ(nullptr, QEXUtil::ImageDataToBuffer(c.bytes.data(), static_cast<int>(c.bytes.size()))) << c.note;
    }
    // Zero length, a null pointer with a nonzero length, and an empty text each give null.
    EXPECT_EQ(nullptr, QEXUtil::ImageDataToBuffer(png.data(), 0));
    EXPECT_EQ(nullptr, QEXUtil::ImageDataToBuffer(nullptr, 10));
    EXPECT_EQ(nullptr, QEXUtil::ImageDataToBuffer("", 0));
}

}  // namespace
