/*
 * Tests QEXBase64's decoder against the test-side encoder: standard vectors, optional padding,
 * blanks skipped anywhere, stopping at padding or a non-alphabet byte, and round trips over many
 * lengths and line wrappings. Where the processor has AVX2, DecodeWith runs the vector and scalar
 * kernels on the same text and requires equal output. The texts are single-byte changes, random
 * mixtures and every line width. The picture tests pass decoded bytes to
 * QEXUtil::ImageDataToBuffer: a PNG encoded by the test encoder or by base64(1) must give a 48 by
 * 32 bitmap, and the malformed texts listed give none.
 */
#include "QEXBase64.h"

#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Base64Encoder.h"
#include "QEXUtil.h"
#include "TestImageFolder.h"

namespace {

using Tavro::QEXBase64;

// With pad set to false the trailing '=' characters are left off.
std::string Encode(const std::string& bytes, bool pad = true)
{
    return TavroTest::Base64Encode(bytes, pad);
}

struct DecodeCase {
    const char* encoded;
    const char* decoded;
};

TEST(QEXBase64Test, Rfc4648Vectors)
{
    // Lengths 0 to 6 cover every remainder modulo 3: one leftover byte gives two '=', two leftover
    // bytes give one.
    const DecodeCase cases[] = {
        {"", ""},
        {"Zg==", "f"},
        {"Zm8=", "fo"},
        {"Zm9v", "foo"},
        {"Zm9vYg==", "foob"},
        {"Zm9vYmE=", "fooba"},
        {"Zm9vYmFy", "foobar"},
    };
    for (const DecodeCase& c : cases) {
        EXPECT_EQ(c.decoded, QEXBase64::base64_decode(c.encoded)) << c.encoded;
    }
}

TEST(QEXBase64Test, PaddingIsOptionalAndBlanksAreSkipped)
{
    // "+/+/" exercises the last two alphabet values, 62 and 63. The bits 111110 111111 111110
    // 111111 regroup into the bytes 0xFB, 0xFF and 0xBF.
    const DecodeCase cases[] = {
        {"Zg", "f"},
        {"Zm8", "fo"},
        {"Zm9vYg", "foob"},
        {"Zm9v\r\nYmFy\r\n", "foobar"},
        {"Zm\n9vY\tm Fy", "foobar"},  // breaks inside a quad
        {"  Zm9vYmFy", "foobar"},
        {"Z", ""},  // a lone sextet carries no whole byte
        {"+/+/", "\xfb\xff\xbf"},
    };
    for (const DecodeCase& c : cases) {
        EXPECT_EQ(c.decoded, QEXBase64::base64_decode(c.encoded)) << c.encoded;
    }
}

TEST(QEXBase64Test, DecodingStopsAtPaddingOrAForeignCharacter)
{
    // Decoding keeps only what came before the stop. "Zm9" is 18 bits, enough for two whole bytes,
    // so "Zm9-YmFy" gives "fo".
    const DecodeCase cases[] = {
        {"Zm9vYmFy=Zm9v", "foobar"}, {"Zg==Zm9v", "f"}, {"Zm9v*YmFy", "foo"},
        {"Zm9-YmFy", "fo"},  // the URL-safe alphabet is not accepted
        {"Zm9v\xc3\xa9YmFy", "foo"}, {"<html>", ""},    {"=", ""},
    };
    for (const DecodeCase& c : cases) {
        EXPECT_EQ(c.decoded, QEXBase64::base64_decode(c.encoded)) << c.encoded;
    }
    // An embedded zero byte is foreign too.
    EXPECT_EQ("foo", QEXBase64::base64_decode(std::string("Zm9v\0YmFy", 9)));
}

TEST(QEXBase64Test, EveryByteValueAndLengthRoundTrips)
{
    std::string bytes;
    for (int i = 0; i < 256 * 3; ++i) {
        // 167 is odd, so 256 consecutive values of i hit every byte value once, and the 768 bytes
        // hold each value three times.
        bytes += static_cast<char>((i * 167 + 13) & 0xFF);
    }
    for (std::size_t length = 0; length <= 64; ++length) {
        const std::string part = bytes.substr(0, length);
        EXPECT_EQ(part, QEXBase64::base64_decode(Encode(part))) << length;
        EXPECT_EQ(part, QEXBase64::base64_decode(Encode(part, false))) << length;
        // Wrapped at an odd width so breaks fall at every position in a quad.
        std::string wrapped;
        const std::string encoded = Encode(part);
        for (std::size_t i = 0; i < encoded.size(); ++i) {
            wrapped += encoded[i];
            // A CRLF goes after every seventh character. Since 7 and 4 share no factor, the breaks
            // fall at every offset inside a quad.
            if (i % 7 == 6) {
                wrapped += "\r\n";
            }
        }
        EXPECT_EQ(part, QEXBase64::base64_decode(wrapped)) << length;
    }
    EXPECT_EQ(bytes, QEXBase64::base64_decode(Encode(bytes)));
}

// ---- The vector kernel against the scalar one ------------------------------

class QEXBase64KernelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!QEXBase64::IsAvailable(QEXBase64::Kernel::Avx2)) {
            GTEST_SKIP() << "this processor has no AVX2; only the scalar kernel runs here";
        }
    }

    // Both kernels on one text; the scalar result, or a test failure.
    static std::string BothAgree(const std::string& text)
    {
        const std::string scalar = QEXBase64::DecodeWith(QEXBase64::Kernel::Scalar, text.data(), text.size());
        const std::string vector = QEXBase64::DecodeWith(QEXBase64::Kernel::Avx2, text.data(), text.size());
        // Only the first 80 characters of the text are shown, to keep failure lines short.
        EXPECT_EQ(scalar, vector) << "text of " << text.size() << " characters: " << text.substr(0, 80);
        return scalar;
    }
};

// A clean text long enough for several registers, with every byte value put
// at every position: the vector kernel must hand each one over exactly
// where the scalar rules (skip, stop, decode) apply.
TEST_F(QEXBase64KernelTest, EveryByteValueAtEveryPositionDecodesAlike)
{
    std::string bytes;
    for (int i = 0; i < 72; ++i) {
        bytes += static_cast<char>((i * 89 + 7) & 0xFF);
    }
    // 72 bytes encode to exactly 96 characters (72 / 3 × 4) with no padding.
    const std::string clean = Encode(bytes);
    ASSERT_EQ(96u, clean.size());
    EXPECT_EQ(bytes, BothAgree(clean));
    for (std::size_t position = 0; position < clean.size(); ++position) {
        for (int value = 0; value < 256; ++value) {
            std::string text = clean;
            // 96 positions × 256 values gives 24576 texts. Each replaces one character with any
            // byte, including blanks, '=' and zero.
            text[position] = static_cast<char>(value);
            BothAgree(text);
            // Stopping at the first disagreement makes the report name the byte and position
            // instead of printing thousands of failures.
            if (HasFailure()) {
                FAIL() << "byte " << value << " at " << position;
            }
        }
    }
}

// Texts mixing the alphabet with blanks, padding, zero bytes and foreign
// characters at several densities, from empty to a few registers long.
TEST_F(QEXBase64KernelTest, RandomTextsDecodeAlike)
{
    static const char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    static const char BLANKS[] = " \t\r\n\f\v";
    // A fixed seed, so every run tests the same texts.
    std::mt19937 random(4242u);
    // At density n, each character is something other than an alphabet letter with a chance of 1
    // in n. At 100000 the text is almost pure alphabet.
    const int oddOneIn[] = {2, 5, 40, 200, 100000};
    for (int density : oddOneIn) {
        for (int round = 0; round < 400; ++round) {
            const std::size_t length = random() % 300;
            std::string text;
            for (std::size_t i = 0; i < length; ++i) {
                if (static_cast<int>(random() % static_cast<unsigned>(density)) != 0) {
                    text += ALPHABET[random() % 64];
                    continue;
                }
                switch (random() % 4) {
                case 0:
                    text += BLANKS[random() % 6];
                    break;
                case 1:
                    text += '=';
                    break;
                case 2:
                    text += '\0';
                    break;
                default:
                    // Any byte value, which can also land on an alphabet character or a blank.
                    text += static_cast<char>(random() & 0xFF);
                }
            }
            BothAgree(text);
        }
    }
}

// Wrapped pictures: lines of every width, so that breaks fall at every
// place inside a register and a quad, with and without padding at the end.
TEST_F(QEXBase64KernelTest, WrappedTextsOfEveryLineWidthRoundTrip)
{
    std::string bytes;
    for (int i = 0; i < 1000; ++i) {
        bytes += static_cast<char>((i * 131 + 17) & 0xFF);
    }
    // The cuts leave remainders 2, 0 and 1 modulo 3, so the encodings end with one '=', none and
    // two '='.
    for (std::size_t cut = 998; cut <= 1000; ++cut) {
        const std::string part = bytes.substr(0, cut);
        const std::string encoded = Encode(part);
        for (std::size_t width = 1; width <= 80; ++width) {
            std::string wrapped;
            for (std::size_t i = 0; i < encoded.size(); i += width) {
                // Even widths end their lines with CRLF and odd widths with LF, so both break
                // styles are used.
                wrapped += encoded.substr(i, width) + (width % 2 == 0 ? "\r\n" : "\n");
            }
            EXPECT_EQ(part, BothAgree(wrapped)) << "width " << width << ", " << cut << " bytes";
        }
    }
}

TEST(QEXBase64Test, TextOutsideAStringDecodesLikeTheString)
{
    const std::string text = "Zm9vYmFy=ignored";
    // Seven characters carry 42 bits, which is five whole bytes, "fooba"; the '=' beyond the given
    // length is never read.
    EXPECT_EQ("fooba", QEXBase64::base64_decode(text.data(), 7));
    EXPECT_EQ("foobar", QEXBase64::base64_decode(text.data(), text.size()));
    // A null pointer decodes to an empty string even when a length is given.
    EXPECT_EQ("", QEXBase64::base64_decode(nullptr, 12));
}

class QEXBase64PictureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A 48 by 32 picture is made in the folder; setup fails if it cannot be made.
        ASSERT_TRUE(m_folder.Convert("-size 48x32 gradient:red-blue", "picture.png"));
        const std::vector<char> png = m_folder.Read("picture.png");
        m_png.assign(png.begin(), png.end());
        // More than 100 bytes, so the cut-short and misaligned cases below still hold real PNG
        // content.
        ASSERT_GT(m_png.size(), 100u);
    }

    static std::unique_ptr<Osp::Graphics::Bitmap> Decode(const std::string& base64)
    {
        const std::string bytes = QEXBase64::base64_decode(base64);
        // The unique_ptr owns the returned bitmap, which is null when the bytes are not a picture.
        return std::unique_ptr<Osp::Graphics::Bitmap>(
            Tavro::QEXUtil::ImageDataToBuffer(bytes.data(), static_cast<int>(bytes.size())));
    }

    TestImageFolder m_folder;
    std::string m_png;
};

TEST_F(QEXBase64PictureTest, PngRoundTripsThroughTheLibraryEncoder)
{
    EXPECT_EQ(m_png, QEXBase64::base64_decode(Encode(m_png)));
    std::unique_ptr<Osp::Graphics::Bitmap> bitmap = Decode(Encode(m_png));
    ASSERT_NE(nullptr, bitmap);
    EXPECT_EQ(48, bitmap->GetWidth());
    EXPECT_EQ(32, bitmap->GetHeight());
}

TEST_F(QEXBase64PictureTest, PngEncodedByCoreutilsDecodes)
{
    // base64(1) wraps its output at 76 columns.
    const std::string command =
        "base64 '" + m_folder.FilePath("picture.png") + "' > '" + m_folder.FilePath("picture.b64") + "'";
    // Needs the base64 command to be available; a nonzero exit status fails the test.
    ASSERT_EQ(0, std::system(command.c_str()));
    const std::vector<char> text = m_folder.Read("picture.b64");
    const std::string wrapped(text.begin(), text.end());
    ASSERT_NE(std::string::npos, wrapped.find('\n', 0)) << "expected wrapped output";
    EXPECT_EQ(m_png, QEXBase64::base64_decode(wrapped));
    EXPECT_NE(nullptr, Decode(wrapped));
}

TEST_F(QEXBase64PictureTest, TextThatIsNoBase64PngDecodesToNoPicture)
{
    const std::string encoded = Encode(m_png);
    // Cutting the text in half leaves only the front of the PNG. Dropping the first four
    // characters loses the first three bytes, so the PNG signature is gone.
    const std::string cases[] = {
        "",
        "http://img.example/banner.png",
        "<html><body>404 Not Found</body></html>",
        "====",
        "%%%%%%%%",
        m_png,                                             // raw bytes instead of Base64
        encoded.substr(0, encoded.size() / 2),             // cut short
        encoded.substr(0, 40) + "*" + encoded.substr(40),  // a foreign character inside
        encoded.substr(4),                                 // misaligned start
        Encode("just some text that is not a picture"),
    };
    for (const std::string& text : cases) {
        EXPECT_EQ(nullptr, Decode(text)) << text.substr(0, 60);
    }
}

}  // namespace
