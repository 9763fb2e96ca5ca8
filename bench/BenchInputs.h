#pragma once
// Inputs shaped like what the ad server sends, made once per benchmark.

#include <cstddef>
#include <string>

namespace bench {

// count bytes that look like compressed picture data (fixed seed, so every
// run measures the same input).
std::string RandomBytes(std::size_t count);

// Standard Base64 of bytes. A lineLength above 0 breaks the text into lines
// of that many characters ending in CR LF, as mail-style encoders do.
std::string Base64Encode(const std::string& bytes, std::size_t lineLength);

// A Halvex answer as the ad server writes it: fields in CDATA sections, four
// pictures as Base64 data, three offered actions. The pictures fill it to
// about answerBytes.
std::string HalvexAnswer(std::size_t answerBytes);

// A PNG file of an ad-like picture (gradient, panel, caption) of the given
// size, drawn with cairo. Empty when cairo fails.
std::string PngPicture(int width, int height);

}  // namespace bench
