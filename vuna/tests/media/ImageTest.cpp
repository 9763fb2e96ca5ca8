/*
 * Tests Image::DecodeN on files and ByteBuffers for PNG, BMP, GIF and JPEG. Fixtures are written
 * by ImageMagick from known ARGB pixel arrays, then truncated, patched or bit-flipped by the
 * helpers here. Patches go through small byte writers and a CRC-32, so only the intended field
 * changes. Each decode helper resets the last result to E_SUCCESS first, so GetLastResult
 * afterwards reports that decode alone. ExpectPixels compares against a reference Bitmap built in
 * the decoded pixel format, and the fixture makes and removes a temp directory for each test.
 */
#include "vuna/media/Image.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "vuna/app/AppInfo.h"
#include "vuna/base/ByteBuffer.h"
#include "vuna/base/String.h"
#include "vuna/device/Apps.h"

using Osp::App::AppInfo;
using Osp::Base::ByteBuffer;
using Osp::Base::String;
using Osp::Graphics::Bitmap;
using Osp::Graphics::BITMAP_PIXEL_FORMAT_ARGB8888;
using Osp::Graphics::BITMAP_PIXEL_FORMAT_RGB565;
using Osp::Graphics::BitmapPixelFormat;
using Osp::Graphics::Color;
using Osp::Graphics::Dimension;
using Osp::Media::Image;
using Osp::Media::ImageFormat;
using Osp::Media::IMG_FORMAT_BMP;
using Osp::Media::IMG_FORMAT_GIF;
using Osp::Media::IMG_FORMAT_JPG;
using Osp::Media::IMG_FORMAT_NONE;
using Osp::Media::IMG_FORMAT_PNG;

namespace fs = std::filesystem;
using Bytes = std::vector<byte>;

namespace {

// Both pixel formats that the main decode test runs each fixture through.
const BitmapPixelFormat FORMATS[] = {BITMAP_PIXEL_FORMAT_ARGB8888, BITMAP_PIXEL_FORMAT_RGB565};

// Source pixels for a fixture; argb holds width * height entries.
struct Picture {
    int width;
    int height;
    std::vector<std::uint32_t> argb;  // straight 0xAARRGGBB, row by row
};

// Primaries, grey, half and full transparency, and values next to 0 and 255
// that an off-by-one conversion would move.
Picture Pattern()
{
    return {4,
            3,
            {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF, 0xFF000000, 0xFF808080, 0x8000FF00, 0x00000000, 0xFF0A141E,
             0xFFC86432, 0xFF010203, 0xFFFAFBFC}};
}

// Pattern with every alpha forced to opaque, for formats such as 24-bit BMP that store no alpha.
Picture OpaquePattern()
{
    Picture picture = Pattern();
    for (std::uint32_t& pixel : picture.argb)
        pixel |= 0xFF000000u;
    return picture;
}

// Colours far enough apart that a GIF palette keeps each exactly, and one
// transparent pixel.
Picture PalettePattern()
{
    return {4,
            3,
            {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF, 0xFF000000, 0xFF808080, 0xFFFFFF00, 0x00000000, 0xFF00FFFF,
             0xFFFF00FF, 0xFF800000, 0xFF008080}};
}

// JPEG is lossy: flat 16 x 16 blocks (one colour per coding unit) come back
// close to their colour.
Picture BlockPattern()
{
    const std::uint32_t blocks[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF808080};
    // Each 16 x 16 quadrant takes one colour: the index (y / 16) * 2 + x / 16 gives red top-left,
    // green top-right, blue bottom-left and grey bottom-right.
    Picture picture{32, 32, std::vector<std::uint32_t>(32 * 32)};
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x)
            picture.argb[y * 32 + x] = blocks[(y / 16) * 2 + x / 16];
    }
    return picture;
}

// Every pixel is opaque red; the count is computed in size_t so that width times height does not
// overflow int.
Picture Uniform(int width, int height)
{
    return {width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height, 0xFFFF0000u)};
}

Bytes ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file into memory; a file that cannot be opened gives an empty vector.
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& path, const Bytes& bytes)
{
    // trunc ensures that rewriting the same path never keeps old bytes past the new end.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// SetArray moves the position to the end of the data, and Flip then makes that end the limit and
// the position 0. Empty data skips SetArray and gives a zero-length buffer.
std::unique_ptr<ByteBuffer> ToBuffer(const Bytes& bytes)
{
    std::unique_ptr<ByteBuffer> buffer(new ByteBuffer());
    EXPECT_EQ(E_SUCCESS, buffer->Construct(static_cast<int>(bytes.size())));
    if (!bytes.empty()) {
        EXPECT_EQ(E_SUCCESS, buffer->SetArray(bytes.data(), 0, static_cast<int>(bytes.size())));
    }
    buffer->Flip();
    return buffer;
}

std::uint32_t Crc32(const byte* data, std::size_t length)
{
    // Bitwise reflected CRC-32, as used by PNG chunks: the register starts all ones and is
    // inverted at the end. The mask 0 - (crc & 1) is all ones exactly when the low bit is set,
    // which applies the polynomial without a branch.
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < length; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Big-endian, as PNG and JPEG fields are; writes bytes at through at + 3, which must already lie
// inside the vector.
void PutBe32(Bytes& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<byte>(value >> (24 - 8 * i));
}

// Little-endian, as BMP header fields are.
void PutLe32(Bytes& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<byte>(value >> (8 * i));
}

void PutLe16(Bytes& bytes, std::size_t at, std::uint32_t value)
{
    bytes[at] = static_cast<byte>(value);
    bytes[at + 1] = static_cast<byte>(value >> 8);
}

// An 8-bit BMP (bottom-up, rows padded to four bytes) of the given palette
// colours (0xRRGGBB) and palette indices, row by row from the top.
Bytes PaletteBmp(int width, int height, const std::vector<std::uint32_t>& palette, const Bytes& indices)
{
    // Each row is padded up to a multiple of four bytes: width 3 gives 4 bytes, width 5 gives 8.
    const std::size_t rowBytes = (static_cast<std::size_t>(width) + 3) / 4 * 4;
    // A 14-byte file header and a 40-byte info header, then four bytes per palette entry.
    const std::size_t pixelOffset = 14 + 40 + 4 * palette.size();
    Bytes bmp(pixelOffset + rowBytes * height, 0);
    bmp[0] = 'B';
    bmp[1] = 'M';
    // Offset 2 holds the file size, 10 the pixel offset, 14 the info header size, 18 and 22 width
    // and height, 26 planes, 28 bits per pixel and 46 the palette colour count.
    PutLe32(bmp, 2, static_cast<std::uint32_t>(bmp.size()));
    PutLe32(bmp, 10, static_cast<std::uint32_t>(pixelOffset));
    PutLe32(bmp, 14, 40);
    PutLe32(bmp, 18, static_cast<std::uint32_t>(width));
    PutLe32(bmp, 22, static_cast<std::uint32_t>(height));
    PutLe16(bmp, 26, 1);
    PutLe16(bmp, 28, 8);
    PutLe32(bmp, 46, static_cast<std::uint32_t>(palette.size()));
    for (std::size_t i = 0; i < palette.size(); ++i)
        PutLe32(bmp, 54 + 4 * i, palette[i]);  // blue, green, red, 0
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            bmp[pixelOffset + (height - 1 - y) * rowBytes + x] = indices[y * width + x];
    }
    return bmp;
}

// A PNG whose header declares another size; the header checksum is made to
// match so that only the size can be objected to.
Bytes WithPngSize(Bytes png, std::uint32_t width, std::uint32_t height)
{
    // Offsets 16 and 20 are the IHDR width and height: 8 signature bytes, then the chunk's length
    // and type.
    PutBe32(png, 16, width);
    PutBe32(png, 20, height);
    // The CRC follows the 13 data bytes, at 12 + 4 + 13 = 29.
    PutBe32(png, 29, Crc32(png.data() + 12, 17));  // over "IHDR" and its 13 bytes
    return png;
}

// A JPEG whose frame header declares another size.
Bytes WithJpegSize(Bytes jpeg, int width, int height)
{
    // Finds the first baseline (C0) or progressive (C2) frame marker. The marker and a 2-byte
    // length are followed by the precision byte, then the big-endian height at +5 and width at +7;
    // i + 9 < size keeps i + 8 in range.
    for (std::size_t i = 2; i + 9 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2)) {
            jpeg[i + 5] = static_cast<byte>(height >> 8);
            jpeg[i + 6] = static_cast<byte>(height);
            jpeg[i + 7] = static_cast<byte>(width >> 8);
            jpeg[i + 8] = static_cast<byte>(width);
            return jpeg;
        }
    }
    // Marks the test as failed and returns the bytes unpatched.
    ADD_FAILURE() << "no frame header in the JPEG fixture";
    return jpeg;
}

class ImageTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (access(IMAGEMAGICK_CONVERT, X_OK) != 0) {
            GTEST_SKIP() << "ImageMagick is not installed at " IMAGEMAGICK_CONVERT
                            "; the picture fixtures are made with it (scripts/setup installs imagemagick).";
        }
        // mkdtemp creates a unique directory, so fixture names such as a.png never collide across
        // tests.
        char pattern[] = "/tmp/vuna-image-test-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        m_dir = pattern;
        ASSERT_EQ(E_SUCCESS, m_image.Construct());
    }

    void TearDown() override
    {
        // m_dir is empty when SetUp skipped early, so there is nothing to remove; errors are
        // ignored so that TearDown itself cannot fail.
        if (!m_dir.empty()) {
            std::error_code ignored;
            fs::remove_all(m_dir, ignored);
        }
    }

    // Writes the picture through ImageMagick; output is ImageMagick's name
    // for the file, optionally with a coder prefix ("PNG32:a.png"). -strip
    // leaves out date chunks, so that the file ends where its pixels end.
    fs::path Make(const Picture& picture, const std::string& output, const std::string& options = "")
    {
        // The raw RGBA file is rewritten on each call, so it only ever holds the latest picture.
        const fs::path raw = m_dir / "picture.rgba";
        Bytes rgba;
        for (std::uint32_t pixel : picture.argb) {
            // Splits 0xAARRGGBB into R, G, B, A byte order, the order the rgba: input coder reads.
            rgba.insert(rgba.end(), {static_cast<byte>(pixel >> 16), static_cast<byte>(pixel >> 8),
                                     static_cast<byte>(pixel), static_cast<byte>(pixel >> 24)});
        }
        WriteBytes(raw, rgba);
        // A colon marks a coder prefix: "PNG32:a.png" gives prefix "PNG32:" and name "a.png".
        // Without a colon, ImageMagick picks the format from the extension.
        const std::string::size_type colon = output.find(':');
        const std::string prefix = colon == std::string::npos ? "" : output.substr(0, colon + 1);
        const std::string name = colon == std::string::npos ? output : output.substr(colon + 1);
        const std::string command = std::string(IMAGEMAGICK_CONVERT) + " -size " + std::to_string(picture.width) + "x" +
                                    std::to_string(picture.height) + " -depth 8 rgba:" + raw.string() + " -strip " +
                                    options + " " + prefix + (m_dir / name).string();
        // A failed command fails the test, but the path is still returned.
        EXPECT_EQ(0, std::system(command.c_str())) << command;
        return m_dir / name;
    }

    Bytes MakeBytes(const Picture& picture, const std::string& output, const std::string& options = "")
    {
        return ReadBytes(Make(picture, output, options));
    }

    std::unique_ptr<Bitmap> DecodeFile(const fs::path& path, BitmapPixelFormat format = BITMAP_PIXEL_FORMAT_ARGB8888)
    {
        // Cleared first so that the result read afterwards belongs to this decode alone; DecodeN
        // reports its outcome through GetLastResult.
        SetLastResult(E_SUCCESS);
        return std::unique_ptr<Bitmap>(m_image.DecodeN(String(path.c_str()), format));
    }

    std::unique_ptr<Bitmap> DecodeBytes(const Bytes& bytes, ImageFormat declared = IMG_FORMAT_NONE,
                                        BitmapPixelFormat format = BITMAP_PIXEL_FORMAT_ARGB8888)
    {
        const std::unique_ptr<ByteBuffer> buffer = ToBuffer(bytes);
        SetLastResult(E_SUCCESS);
        // The buffer lives only for this call; the caller owns the returned Bitmap.
        return std::unique_ptr<Bitmap>(m_image.DecodeN(*buffer, declared, format));
    }

    // The expected pixels are the picture stored in the wanted format, so an
    // RGB565 decode is compared with the same quantisation. A transparent
    // pixel's colour means nothing: only its alpha is compared.
    static void ExpectPixels(const Picture& picture, const Bitmap& decoded, int tolerance)
    {
        // The sizes must match before any pixel is indexed.
        ASSERT_EQ(Dimension(picture.width, picture.height), decoded.GetSize());
        Bitmap reference;
        ASSERT_EQ(E_SUCCESS, reference.Construct(picture.argb.data(), decoded.GetSize(), decoded.GetPixelFormat()));
        const std::vector<std::uint32_t> expected = reference.ToArgb();
        const std::vector<std::uint32_t> actual = decoded.ToArgb();
        ASSERT_EQ(expected.size(), actual.size());
        for (std::size_t i = 0; i < actual.size(); ++i) {
            const Color want(expected[i]);
            const Color got(actual[i]);
            const std::string where =
                "pixel " + std::to_string(i % picture.width) + "," + std::to_string(i / picture.width);
            EXPECT_EQ(want.GetAlpha(), got.GetAlpha()) << where;
            // Only fully transparent source pixels skip the colour check; half-transparent ones
            // still compare red, green and blue.
            if (picture.argb[i] >> 24 == 0)
                continue;
            EXPECT_NEAR(want.GetRed(), got.GetRed(), tolerance) << where;
            EXPECT_NEAR(want.GetGreen(), got.GetGreen(), tolerance) << where;
            EXPECT_NEAR(want.GetBlue(), got.GetBlue(), tolerance) << where;
        }
    }

    fs::path m_dir;
    Image m_image;
};

// One fixture: how ImageMagick builds it, and the colour tolerance allowed after decoding.
struct DecodeCase {
    const char* name;
    Picture (*picture)();
    const char* output;
    const char* options;
    int tolerance;
};

const DecodeCase DECODE_CASES[] = {
    {"png_rgba", Pattern, "PNG32:a.png", "", 0},
    {"png_palette", Pattern, "a.png", "", 0},  // ImageMagick picks a palette with a transparency table
    {"png_16bit", Pattern, "PNG64:a.png", "", 0},
    {"png_interlaced", Pattern, "PNG32:a.png", "-interlace PNG", 0},
    {"bmp_32bit_alpha", Pattern, "BMP:a.bmp", "", 0},
    {"bmp_24bit", OpaquePattern, "BMP3:a.bmp", "", 0},
    {"gif", PalettePattern, "a.gif", "", 0},
    {"jpeg", BlockPattern, "a.jpg", "-quality 90", 8},
};

// Prints only the case name, so failures name the case instead of dumping its fields.
void PrintTo(const DecodeCase& c, std::ostream* out)
{
    *out << c.name;
}

class ImageDecodeTest : public ImageTest, public testing::WithParamInterface<DecodeCase> {};

TEST_P(ImageDecodeTest, DecodesFileAndBytesToBothFormats)
{
    const DecodeCase& c = GetParam();
    const Picture picture = c.picture();
    const fs::path path = Make(picture, c.output, c.options);
    for (BitmapPixelFormat format : FORMATS) {
        SCOPED_TRACE(testing::Message() << "format " << format);
        std::unique_ptr<Bitmap> fromFile = DecodeFile(path, format);
        ASSERT_NE(nullptr, fromFile) << std::hex << GetLastResult();
        EXPECT_EQ(E_SUCCESS, GetLastResult());
        EXPECT_EQ(format, fromFile->GetPixelFormat());
        // A lossy value near a 5-bit step can land one step (8) away from
        // where the exact colour quantises.
        const int stepSlack = c.tolerance > 0 && format == BITMAP_PIXEL_FORMAT_RGB565 ? 8 : 0;
        ExpectPixels(picture, *fromFile, c.tolerance + stepSlack);

        // Decoding the same bytes from memory must give exactly the pixels the file decode gave.
        std::unique_ptr<Bitmap> fromBytes = DecodeBytes(ReadBytes(path), IMG_FORMAT_NONE, format);
        ASSERT_NE(nullptr, fromBytes) << std::hex << GetLastResult();
        EXPECT_EQ(fromFile->ToArgb(), fromBytes->ToArgb());
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, ImageDecodeTest, testing::ValuesIn(DECODE_CASES),
                         [](const testing::TestParamInfo<DecodeCase>& info) { return info.param.name; });

struct CutCase {
    const char* name;
    const char* output;
    std::size_t magicLength;  // shorter data is in no known format
    std::size_t tailLength;   // bytes after the pixel data that a decoder may do without
};

void PrintTo(const CutCase& c, std::ostream* out)
{
    *out << c.name;
}

class ImageCutTest : public ImageTest, public testing::WithParamInterface<CutCase> {};

TEST_P(ImageCutTest, EveryCutBeforeTheEndOfThePixelsIsRefused)
{
    const CutCase& c = GetParam();
    // The JPEG case cuts the block picture the JPEG decode test uses; the other formats cut the
    // palette picture.
    const Picture picture = std::string(c.name) == "jpeg" ? BlockPattern() : PalettePattern();
    const Bytes whole = MakeBytes(picture, c.output);
    // There must be cut points both past the signature and before the tail, and the whole file
    // must decode.
    ASSERT_GT(whole.size(), c.tailLength + c.magicLength);
    ASSERT_NE(nullptr, DecodeBytes(whole));

    // Tries every length from 1 up to where only the tail would be missing. A cut shorter than
    // magicLength must be unsupported and a longer one invalid; for PNG, cuts 1 to 3 give
    // E_UNSUPPORTED_FORMAT and 4 onward E_INVALID_DATA.
    for (std::size_t cut = 1; cut < whole.size() - c.tailLength; ++cut) {
        const std::unique_ptr<Bitmap> bitmap = DecodeBytes(Bytes(whole.begin(), whole.begin() + cut));
        EXPECT_EQ(nullptr, bitmap) << "cut at " << cut << " of " << whole.size();
        EXPECT_EQ(cut < c.magicLength ? E_UNSUPPORTED_FORMAT : E_INVALID_DATA, GetLastResult())
            << "cut at " << cut << " of " << whole.size();
    }

    // The same through files, at a few points.
    for (std::size_t cut : {c.magicLength, whole.size() / 3, whole.size() / 2, whole.size() - c.tailLength - 1}) {
        const fs::path path = m_dir / ("cut-" + std::to_string(cut));
        WriteBytes(path, Bytes(whole.begin(), whole.begin() + cut));
        EXPECT_EQ(nullptr, DecodeFile(path)) << "cut at " << cut;
        EXPECT_EQ(E_INVALID_DATA, GetLastResult()) << "cut at " << cut;
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, ImageCutTest,
                         testing::Values(CutCase{"png", "PNG32:a.png", 4, 12},  // IEND chunk
                                         CutCase{"bmp", "BMP:a.bmp", 2, 0},
                                         CutCase{"gif", "a.gif", 6, 1},    // trailer byte
                                         CutCase{"jpeg", "a.jpg", 3, 2}),  // end-of-image marker
                         [](const testing::TestParamInfo<CutCase>& info) { return info.param.name; });

TEST_F(ImageTest, FlippedBytesGiveAPictureOrAnErrorButNeverACrash)
{
    // Each byte of each fixture is flipped in turn, one at a time; XOR with 0xA5 changes four of
    // its bits.
    const Bytes fixtures[] = {MakeBytes(Pattern(), "PNG32:a.png"), MakeBytes(Pattern(), "BMP:a.bmp"),
                              MakeBytes(PalettePattern(), "a.gif"), MakeBytes(BlockPattern(), "a.jpg")};
    for (const Bytes& whole : fixtures) {
        for (std::size_t at = 0; at < whole.size(); ++at) {
            Bytes corrupt = whole;
            corrupt[at] ^= 0xA5;
            const std::unique_ptr<Bitmap> bitmap = DecodeBytes(corrupt);
            // A flip may land in data a decoder ignores or tolerates, so a picture is allowed, but
            // never one with a side over Bitmap::MAX_SIDE.
            if (bitmap) {
                EXPECT_EQ(E_SUCCESS, GetLastResult()) << "byte " << at;
                EXPECT_LE(bitmap->GetWidth(), Bitmap::MAX_SIDE);
                EXPECT_LE(bitmap->GetHeight(), Bitmap::MAX_SIDE);
            } else {
                EXPECT_TRUE(IsFailed(GetLastResult())) << "byte " << at;
            }
        }
    }
}

// The chunk checksums guard a PNG's compressed pixels; the stream's own
// Adler-32, over the inflated rows, is not read. A damaged pixel chunk is
// refused by its checksum; a stream checksum that no longer matches, in a
// chunk whose checksum was made to, still gives the picture.
TEST_F(ImageTest, PngPixelsAreGuardedByTheirChunkChecksum)
{
    const Picture picture = Pattern();
    const Bytes png = MakeBytes(picture, "PNG32:a.png");
    // The last pixel chunk ends with the stream's Adler-32.
    const auto chunkLength = [&png](std::size_t at) {
        return (std::size_t(png[at]) << 24) | (std::size_t(png[at + 1]) << 16) | (std::size_t(png[at + 2]) << 8) |
               png[at + 3];
    };
    std::size_t lastPixels = 0;
    // Walks the chunks from just past the 8-byte signature; each takes 12 bytes (length, type,
    // CRC) plus its data. The last IDAT seen is kept.
    for (std::size_t at = 8; at + 12 <= png.size(); at += 12 + chunkLength(at)) {
        if (std::memcmp(png.data() + at + 4, "IDAT", 4) == 0) {
            lastPixels = at;
        }
    }
    ASSERT_NE(0u, lastPixels) << "no pixel chunk in the fixture";
    const std::size_t length = chunkLength(lastPixels);
    const std::size_t checksumAt = lastPixels + 8 + length;  // the chunk's CRC
    // The Adler-32 is the last four data bytes, just before the CRC.
    const std::size_t adlerAt = checksumAt - 4;

    Bytes damagedChunk = png;
    damagedChunk[adlerAt] ^= 0x5A;
    EXPECT_EQ(nullptr, DecodeBytes(damagedChunk));
    EXPECT_EQ(E_INVALID_DATA, GetLastResult());

    Bytes otherStreamChecksum = damagedChunk;
    // Recomputes the chunk CRC over type and data (4 + length bytes from the type), so only the
    // Adler-32 disagrees.
    PutBe32(otherStreamChecksum, checksumAt, Crc32(otherStreamChecksum.data() + lastPixels + 4, 4 + length));
    const std::unique_ptr<Bitmap> decoded = DecodeBytes(otherStreamChecksum);
    ASSERT_NE(nullptr, decoded) << std::hex << GetLastResult();
    ExpectPixels(picture, *decoded, 0);
}

TEST_F(ImageTest, DataInNoKnownFormatIsUnsupported)
{
    Bytes garbage(256);
    // A fixed linear congruential sequence gives the same 256 bytes on every run.
    std::uint32_t state = 12345;
    for (byte& b : garbage) {
        state = state * 1103515245u + 12345u;
        b = static_cast<byte>(state >> 16);
    }
    // Checks that the garbage does not happen to begin like a BMP or PNG signature.
    ASSERT_NE('B', garbage[0]);
    ASSERT_NE(0x89, garbage[0]);

    const fs::path garbageFile = m_dir / "garbage.png";
    WriteBytes(garbageFile, garbage);
    const fs::path emptyFile = m_dir / "empty.png";
    WriteBytes(emptyFile, Bytes());
    const fs::path textFile = m_dir / "text.gif";
    // "GIF90a" is neither of the GIF versions, 87a or 89a, so even this GIF-like start is
    // unsupported.
    WriteBytes(textFile, Bytes{'G', 'I', 'F', '9', '0', 'a', 0, 0});

    for (const fs::path& path : {garbageFile, emptyFile, textFile}) {
        EXPECT_EQ(nullptr, DecodeFile(path)) << path;
        EXPECT_EQ(E_UNSUPPORTED_FORMAT, GetLastResult()) << path;
        EXPECT_EQ(nullptr, DecodeBytes(ReadBytes(path))) << path;
        EXPECT_EQ(E_UNSUPPORTED_FORMAT, GetLastResult()) << path;
    }

    // A known signature in front of garbage is a corrupt picture of that kind.
    const Bytes magics[] = {{0x89, 'P', 'N', 'G'}, {0xFF, 0xD8, 0xFF}, {'G', 'I', 'F', '8', '9', 'a'}, {'B', 'M'}};
    for (const Bytes& magic : magics) {
        Bytes corrupt = magic;
        corrupt.insert(corrupt.end(), garbage.begin(), garbage.end());
        EXPECT_EQ(nullptr, DecodeBytes(corrupt)) << "signature " << int(magic[0]);
        const result r = GetLastResult();
        // Either result is accepted: the garbage may read as an oversized header before it fails
        // as data.
        EXPECT_TRUE(r == E_INVALID_DATA || r == E_MAX_EXCEEDED)
            << "signature " << int(magic[0]) << std::hex << " result " << r;
    }
}

struct HugeCase {
    const char* name;
    Bytes bytes;
};

TEST_F(ImageTest, DeclaredSidesAboveTheLimitAreRefusedBeforeDecoding)
{
    const Bytes png = MakeBytes(Pattern(), "PNG32:a.png");
    const Bytes bmp = MakeBytes(Pattern(), "BMP:a.bmp");
    const Bytes gif = MakeBytes(PalettePattern(), "a.gif");
    const Bytes jpeg = MakeBytes(BlockPattern(), "a.jpg");

    std::vector<HugeCase> cases = {
        {"png 5000x5000", WithPngSize(png, 5000, 5000)},        {"png 4097x3", WithPngSize(png, 4097, 3)},
        {"png 4x2147483647", WithPngSize(png, 4, 2147483647u)}, {"jpeg 5000x5000", WithJpegSize(jpeg, 5000, 5000)},
        {"jpeg 65535x1", WithJpegSize(jpeg, 65535, 1)},
    };
    // BMP width is at offset 18 and height at 22; 0x80000000 is the most negative int32 height,
    // which has no positive counterpart.
    const std::uint32_t bmpSizes[][2] = {{100000, 3}, {4, 5000}, {4, 0xFFFFEC78u /* -5000 */}, {4, 0x80000000u}};
    for (const auto& size : bmpSizes) {
        Bytes patched = bmp;
        PutLe32(patched, 18, size[0]);
        PutLe32(patched, 22, size[1]);
        cases.push_back({"bmp patched", patched});
    }
    Bytes wideGif = gif;
    wideGif[6] = 0x88;  // logical screen 5000 wide
    wideGif[7] = 0x13;
    cases.push_back({"gif 5000 wide", wideGif});

    for (const HugeCase& c : cases) {
        EXPECT_EQ(nullptr, DecodeBytes(c.bytes)) << c.name;
        // E_MAX_EXCEEDED, not E_INVALID_DATA: the declared size is judged before any pixel is
        // read, even though the pixel data is far too short.
        EXPECT_EQ(E_MAX_EXCEEDED, GetLastResult()) << c.name;
    }
}

TEST_F(ImageTest, PicturesOneSideOverTheLimitAreRefused)
{
    const char* outputs[] = {"PNG32:a.png", "BMP:a.bmp", "a.gif", "a.jpg"};
    for (const char* output : outputs) {
        // One side at Bitmap::MAX_SIDE + 1 and the other at 1, in each format, so the limit
        // applies to each side, not to the area.
        for (const Picture& picture : {Uniform(Bitmap::MAX_SIDE + 1, 1), Uniform(1, Bitmap::MAX_SIDE + 1)}) {
            const fs::path path = Make(picture, output);
            EXPECT_EQ(nullptr, DecodeFile(path)) << output << " " << picture.width << "x" << picture.height;
            EXPECT_EQ(E_MAX_EXCEEDED, GetLastResult()) << output;
        }
    }
    // A side of exactly MAX_SIDE is still accepted, so the limit is inclusive.
    const std::unique_ptr<Bitmap> atLimit = DecodeFile(Make(Uniform(Bitmap::MAX_SIDE, 1), "PNG32:a.png"));
    ASSERT_NE(nullptr, atLimit);
    EXPECT_EQ(Dimension(Bitmap::MAX_SIDE, 1), atLimit->GetSize());
}

TEST_F(ImageTest, TopDownBmpComesOutUpright)
{
    const Picture picture = Pattern();
    Bytes bmp = MakeBytes(picture, "BMP:a.bmp");
    // Negating the height says the rows are stored top row first, so the
    // picture read that way is the original upside down.
    PutLe32(bmp, 22, static_cast<std::uint32_t>(-picture.height));
    const std::unique_ptr<Bitmap> bitmap = DecodeBytes(bmp);
    ASSERT_NE(nullptr, bitmap) << std::hex << GetLastResult();
    // The expected picture has source row height - 1 - y at row y.
    Picture flipped = picture;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            flipped.argb[y * picture.width + x] = picture.argb[(picture.height - 1 - y) * picture.width + x];
        }
    }
    ExpectPixels(flipped, *bitmap, 0);
}

TEST_F(ImageTest, BmpPaletteIndicesMustLieWithinThePalette)
{
    const std::vector<std::uint32_t> threeColours = {0xFF0000, 0x00FF00, 0x0000FF};
    // Indices run row by row from the top: row 0 is red, green, blue and row 1 is blue, green,
    // red.
    const std::unique_ptr<Bitmap> within = DecodeBytes(PaletteBmp(3, 2, threeColours, {0, 1, 2, 2, 1, 0}));
    ASSERT_NE(nullptr, within) << std::hex << GetLastResult();
    ExpectPixels({3, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF0000FF, 0xFF00FF00, 0xFFFF0000}}, *within, 0);

    // Colours for indices past the palette would come from memory the file
    // never filled.
    const struct {
        const char* what;
        Bytes bmp;
    } cases[] = {
        {"index just past a short palette", PaletteBmp(3, 2, threeColours, {0, 1, 2, 3, 1, 0})},
        {"last index, one colour", PaletteBmp(2, 1, {0xFFFFFF}, {0, 255})},
    };
    // Index 3 with three colours, and index 255 with one colour, each point past the palette's end
    // and must give E_INVALID_DATA.
    for (const auto& c : cases) {
        EXPECT_EQ(nullptr, DecodeBytes(c.bmp)) << c.what;
        EXPECT_EQ(E_INVALID_DATA, GetLastResult()) << c.what;
    }
}

TEST_F(ImageTest, BmpLayoutsTheDecoderWouldMisreadAreRefused)
{
    // The same valid 3 x 2 palette BMP as above, changed one field at a time.
    const Bytes good = PaletteBmp(3, 2, {0xFF0000, 0x00FF00, 0x0000FF}, {0, 1, 2, 2, 1, 0});
    ASSERT_NE(nullptr, DecodeBytes(good));
    const struct {
        const char* what;
        std::size_t at;
        std::uint32_t value;
        bool twoBytes;
    } cases[] = {
        {"pixels said to start inside the headers", 10, 20, false},
        {"compression field with its top bit set", 30, 0x8A000000u, false},
        {"run-length compression", 30, 1, false},
        {"two bits a pixel", 28, 2, true},
    };
    // at is the byte offset: 10 is the pixel offset (20 points inside the 54 header bytes), 30 the
    // compression, and 28 the 16-bit bits-per-pixel field.
    for (const auto& c : cases) {
        Bytes bmp = good;
        if (c.twoBytes) {
            PutLe16(bmp, c.at, c.value);
        } else {
            PutLe32(bmp, c.at, c.value);
        }
        EXPECT_EQ(nullptr, DecodeBytes(bmp)) << c.what;
        EXPECT_EQ(E_INVALID_DATA, GetLastResult()) << c.what;
    }
}

// The position just after the first marker of that kind (its length field).
std::size_t AfterMarker(const Bytes& jpeg, byte marker)
{
    // Starts at 2, past the start-of-image marker; when the marker is absent it returns 0 and
    // fails the test.
    for (std::size_t i = 2; i + 1 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == marker)
            return i + 2;
    }
    ADD_FAILURE() << "no marker " << std::hex << int(marker) << " in the JPEG fixture";
    return 0;
}

// stb_image would build such tables past their end, or decode with tables
// or components it never filled and show what memory held.
TEST_F(ImageTest, JpegTablesMustFitAndBeDefinedBeforeUse)
{
    const Bytes jpeg = MakeBytes(BlockPattern(), "a.jpg");
    ASSERT_NE(nullptr, DecodeBytes(jpeg)) << "the fixture decodes";
    const std::size_t huffman = AfterMarker(jpeg, 0xC4) + 2;  // the first table's class and slot
    const std::size_t frame = AfterMarker(jpeg, 0xC0) + 2;    // precision, height, width, components
    const std::size_t scan = AfterMarker(jpeg, 0xDA) + 2;     // components, then (id, tables) each
    // frame + 5 is the component count, after the precision, height and width bytes.
    ASSERT_EQ(3, jpeg[frame + 5]) << "a colour fixture";
    ASSERT_EQ(3, jpeg[scan]) << "one scan of all components";

    std::vector<std::pair<const char*, Bytes>> cases;
    Bytes tooManyCodes = jpeg;
    tooManyCodes[huffman + 15] = 150;  // 150 codes of 15 bits and 150 of 16: 300 for a table of 256
    tooManyCodes[huffman + 16] = 150;
    cases.emplace_back("a Huffman table of 300 codes", tooManyCodes);
    Bytes undefinedHuffman = jpeg;
    undefinedHuffman[scan + 2] = 0x23;  // first component: DC table 2, AC table 3, neither defined
    cases.emplace_back("a scan with Huffman tables never defined", undefinedHuffman);
    Bytes undefinedQuantisation = jpeg;
    undefinedQuantisation[frame + 8] = 3;  // first component: quantisation table 3, not defined
    cases.emplace_back("a component with a quantisation table never defined", undefinedQuantisation);
    // The scan keeps only its first component: the other two are never filled.
    Bytes partialScan = jpeg;
    partialScan[scan - 1] = 8;  // segment length 6 + 2 a component
    partialScan[scan] = 1;
    // Removes the (id, tables) pairs of the other two components, 4 bytes from scan + 3, and keeps
    // the first pair at scan + 1.
    partialScan.erase(partialScan.begin() + static_cast<std::ptrdiff_t>(scan + 3),
                      partialScan.begin() + static_cast<std::ptrdiff_t>(scan + 7));
    cases.emplace_back("components no scan fills", partialScan);

    for (const auto& c : cases) {
        EXPECT_EQ(nullptr, DecodeBytes(c.second)) << c.first;
        EXPECT_EQ(E_INVALID_DATA, GetLastResult()) << c.first;
    }
}

TEST_F(ImageTest, FileAboveTheSizeLimitIsRefusedUnread)
{
    const Bytes png = MakeBytes(Pattern(), "PNG32:a.png");
    const fs::path big = m_dir / "big.png";
    WriteBytes(big, png);
    // Sparse: the size is only declared, nothing is written to disk.
    fs::resize_file(big, static_cast<std::uintmax_t>(Image::MAX_FILE_BYTES) + 1);
    // Refused on the file's size alone; its content is a valid PNG followed by zeros.
    EXPECT_EQ(nullptr, DecodeFile(big));
    EXPECT_EQ(E_MAX_EXCEEDED, GetLastResult());
}

TEST_F(ImageTest, MissingFilesAreNotFound)
{
    const fs::path png = Make(Pattern(), "PNG32:a.png");
    // A missing file, a missing directory, a path below a regular file, and a directory itself
    // each report E_FILE_NOT_FOUND.
    const fs::path paths[] = {m_dir / "missing.png", m_dir / "no" / "such" / "dir.png", png / "below-a-file.png",
                              m_dir};
    for (const fs::path& path : paths) {
        EXPECT_EQ(nullptr, DecodeFile(path)) << path;
        EXPECT_EQ(E_FILE_NOT_FOUND, GetLastResult()) << path;
    }
}

TEST_F(ImageTest, ResourcePathsNameFilesInTheAppResourceFolder)
{
    const String oldName = AppInfo::GetName();
    const String oldVersion = AppInfo::GetVersion();
    const std::string oldDir = AppInfo::GetResourceDir();
    // Points the app's resource folder at the temp directory, so /Res/ paths resolve into it; the
    // previous app is installed again at the end.
    VunaDevice::Apps::Install("ImageTest", "1.0", m_dir.string());

    Make(Pattern(), "PNG32:banner.png");
    // /Res/banner.png maps to banner.png in the folder just installed.
    std::unique_ptr<Bitmap> bitmap(m_image.DecodeN("/Res/banner.png", BITMAP_PIXEL_FORMAT_ARGB8888));
    EXPECT_NE(nullptr, bitmap);
    if (bitmap)
        ExpectPixels(Pattern(), *bitmap, 0);
    bitmap.reset(m_image.DecodeN("/Res/absent.png", BITMAP_PIXEL_FORMAT_ARGB8888));
    EXPECT_EQ(nullptr, bitmap);
    EXPECT_EQ(E_FILE_NOT_FOUND, GetLastResult());

    VunaDevice::Apps::Install(oldName, oldVersion, oldDir);
}

struct DeclaredCase {
    const char* name;
    int fixture;  // index into the fixtures below
    ImageFormat declared;
    result expected;
};

TEST_F(ImageTest, DeclaredFormatMustMatchTheData)
{
    const Bytes fixtures[] = {MakeBytes(Pattern(), "PNG32:a.png"), MakeBytes(PalettePattern(), "a.gif"),
                              Bytes{'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'}};
    // A declared format must agree with the signature, and IMG_FORMAT_NONE lets the data decide. A
    // value outside the enum is an argument error, not a format mismatch.
    const DeclaredCase cases[] = {
        {"png declared png", 0, IMG_FORMAT_PNG, E_SUCCESS},
        {"png undeclared", 0, IMG_FORMAT_NONE, E_SUCCESS},
        {"png declared jpeg", 0, IMG_FORMAT_JPG, E_UNSUPPORTED_FORMAT},
        {"png declared bmp", 0, IMG_FORMAT_BMP, E_UNSUPPORTED_FORMAT},
        {"gif declared png", 1, IMG_FORMAT_PNG, E_UNSUPPORTED_FORMAT},
        {"gif declared gif", 1, IMG_FORMAT_GIF, E_SUCCESS},
        {"text declared png", 2, IMG_FORMAT_PNG, E_UNSUPPORTED_FORMAT},
        {"png declared nonsense", 0, static_cast<ImageFormat>(7), E_INVALID_ARG},
    };
    for (const DeclaredCase& c : cases) {
        const std::unique_ptr<Bitmap> bitmap = DecodeBytes(fixtures[c.fixture], c.declared);
        EXPECT_EQ(c.expected, GetLastResult()) << c.name;
        EXPECT_EQ(c.expected == E_SUCCESS, bitmap != nullptr) << c.name;
    }
}

TEST_F(ImageTest, OnlyTheBytesBetweenPositionAndLimitAreDecoded)
{
    const Bytes png = MakeBytes(Pattern(), "PNG32:a.png");
    // Seven 0xEE bytes before the PNG and five after it; the position and limit select just the
    // PNG.
    Bytes framed(7, 0xEE);
    framed.insert(framed.end(), png.begin(), png.end());
    framed.insert(framed.end(), 5, 0xEE);
    const std::unique_ptr<ByteBuffer> buffer = ToBuffer(framed);
    ASSERT_EQ(E_SUCCESS, buffer->SetLimit(static_cast<int>(7 + png.size())));
    ASSERT_EQ(E_SUCCESS, buffer->SetPosition(7));

    std::unique_ptr<Bitmap> bitmap(m_image.DecodeN(*buffer, IMG_FORMAT_PNG, BITMAP_PIXEL_FORMAT_RGB565));
    ASSERT_NE(nullptr, bitmap) << std::hex << GetLastResult();
    ExpectPixels(Pattern(), *bitmap, 0);
    // Decoding leaves the buffer's position where it was.
    EXPECT_EQ(7, buffer->GetPosition());

    ByteBuffer empty;
    ASSERT_EQ(E_SUCCESS, empty.Construct(0));
    // A zero-length buffer has no signature, so it is unsupported.
    bitmap.reset(m_image.DecodeN(empty, IMG_FORMAT_NONE, BITMAP_PIXEL_FORMAT_RGB565));
    EXPECT_EQ(nullptr, bitmap);
    EXPECT_EQ(E_UNSUPPORTED_FORMAT, GetLastResult());
}

TEST_F(ImageTest, UnknownPixelFormatIsRefused)
{
    const fs::path path = Make(Pattern(), "PNG32:a.png");
    // Values 0 and 3 are each refused as pixel formats with E_INVALID_ARG, through a file and
    // through bytes alike.
    EXPECT_EQ(nullptr, DecodeFile(path, static_cast<BitmapPixelFormat>(0)));
    EXPECT_EQ(E_INVALID_ARG, GetLastResult());
    EXPECT_EQ(nullptr, DecodeBytes(ReadBytes(path), IMG_FORMAT_NONE, static_cast<BitmapPixelFormat>(3)));
    EXPECT_EQ(E_INVALID_ARG, GetLastResult());
}

// Both decode paths need Construct first, and a second Construct is refused with E_INVALID_STATE.
TEST(ImageStateTest, DecodingNeedsConstructOnce)
{
    Image image;
    ByteBuffer buffer;
    ASSERT_EQ(E_SUCCESS, buffer.Construct(4));
    std::unique_ptr<Bitmap> bitmap(image.DecodeN("/tmp/anything.png", BITMAP_PIXEL_FORMAT_ARGB8888));
    EXPECT_EQ(nullptr, bitmap);
    EXPECT_EQ(E_INVALID_STATE, GetLastResult());
    bitmap.reset(image.DecodeN(buffer, IMG_FORMAT_NONE, BITMAP_PIXEL_FORMAT_ARGB8888));
    EXPECT_EQ(nullptr, bitmap);
    EXPECT_EQ(E_INVALID_STATE, GetLastResult());

    EXPECT_EQ(E_SUCCESS, image.Construct());
    EXPECT_EQ(E_INVALID_STATE, image.Construct());
}

}  // namespace
