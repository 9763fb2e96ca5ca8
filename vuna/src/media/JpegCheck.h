#pragma once
// stb_image decodes a JPEG with whatever its tables hold. It writes a
// Huffman table's codes without bounding their count, and it never checks
// that the tables a scan uses were defined, or that every component of the
// picture was in a scan: it then reads (and shows) memory it never filled.
// CheckJpeg reads the markers the way stb_image does and refuses such
// pictures before stb_image runs.

#include <cstddef>

#include "vuna/base/ByteBuffer.h"
#include "vuna/base/Result.h"

namespace Osp { namespace Media {

// E_INVALID_DATA for a Huffman table of more than 256 codes (JPEG allows
// 256), a scan that uses a table not defined before it, or a picture that
// ends with a component no scan has filled; E_SUCCESS otherwise (anything
// else wrong is left to the decoder).
result CheckJpeg(const byte* data, std::size_t length);

}}  // namespace Osp::Media
