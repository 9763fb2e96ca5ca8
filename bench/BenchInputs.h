#pragma once
// Inputs shaped like what the ad server sends, made once per benchmark.

#include <cstddef>
#include <string>
#include <vector>

namespace bench {

// count bytes that look like compressed picture data (fixed seed, so every
// run measures the same input).
std::string RandomBytes(std::size_t count);

// Standard Base64 of bytes. A lineLength above 0 breaks the text into lines
// of that many characters ending in CR LF, as mail-style encoders do.
std::string Base64Encode(const std::string& bytes, std::size_t lineLength);

// A PNG file of an ad-like picture (gradient, panel, caption) of the given
// size, drawn with cairo. grain (0 to 1000) puts photo-like noise on that
// many pixels in a thousand, which makes the file larger. Empty when cairo
// fails.
std::string PngPicture(int width, int height, int grain = 0);

// A rich answer as the reference ad server writes it, with four real PNG
// pictures (banner, landing page, coupon, icon) whose grain is chosen so
// that the whole answer comes to about answerBytes. large: the pictures of
// a large screen (480 wide) instead of the usual 300x50 banner and 216x216
// pictures.
struct RichAnswer {
    std::string xml;
    std::vector<std::string> pngs;    // banner, landing page, coupon, icon
    std::vector<std::string> base64;  // the same, as they stand in xml
    std::vector<int> widths;
    std::vector<int> heights;
};
const RichAnswer& RichAnswerOf(std::size_t answerBytes, bool large);

// A text ad answer whose text fills it to about answerBytes.
std::string TextAnswer(std::size_t answerBytes);

}  // namespace bench
