#include "QEXBase64.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Base64Encoder.h"
#include "QEXUtil.h"
#include "TestImageFolder.h"

namespace {

using Tavro::QEXBase64;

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
            if (i % 7 == 6) {
                wrapped += "\r\n";
            }
        }
        EXPECT_EQ(part, QEXBase64::base64_decode(wrapped)) << length;
    }
    EXPECT_EQ(bytes, QEXBase64::base64_decode(Encode(bytes)));
}

class QEXBase64PictureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.Convert("-size 48x32 gradient:red-blue", "picture.png"));
        const std::vector<char> png = m_folder.Read("picture.png");
        m_png.assign(png.begin(), png.end());
        ASSERT_GT(m_png.size(), 100u);
    }

    static std::unique_ptr<Osp::Graphics::Bitmap> Decode(const std::string& base64)
    {
        const std::string bytes = QEXBase64::base64_decode(base64);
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
