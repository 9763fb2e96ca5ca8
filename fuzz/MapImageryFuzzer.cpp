// An arbitrary answer to a map imagery request, read as the map provider's
// imagery reads it, with a 2xx status and with a refusing one. A tile comes
// only from a 2xx answer, is exactly one tile large, and comes without a
// failure; a failure carries a documented result, a code and a message.
// The input's bytes sent as an inline picture (Base64, in one line or
// wrapped) must come back byte for byte, and the tile read from that answer
// must be what the platform's decoder makes of the same bytes.
#include <openssl/evp.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "locations/MapImagery.h"
#include "locations/OpenLsReader.h"
#include "locations/WebMercator.h"
#include "net/HttpFetch.h"
#include "vuna/base/ByteBuffer.h"
#include "vuna/base/Log.h"
#include "vuna/graphics/Bitmap.h"
#include "vuna/media/Image.h"

namespace {

using Osp::Graphics::Bitmap;
using Osp::Locations::Services::MapImagery;
using Osp::Locations::Services::OpenLsFailure;
using Osp::Locations::Services::OpenLsReader;
using Osp::Locations::Services::WebMercator;
using Osp::Net::Http::HttpFetchAnswer;

const int STATUS_OK = 200;
const int STATUS_NOT_FOUND = 404;
// Servers that wrap Base64 do so at 76 characters, with CR LF.
const std::size_t WRAP_COLUMN = 76;

std::shared_ptr<const Bitmap> Read(int status, const std::string& body, OpenLsFailure& failure)
{
    HttpFetchAnswer answer;
    answer.status = status;
    answer.body = body;
    std::shared_ptr<const Bitmap> tile = MapImagery::ReadAnswer(answer, failure);
    Require((tile != nullptr) == !IsFailed(failure.r), "a tile came with a failure, or none without one");
    if (tile != nullptr) {
        Require(answer.IsOk(), "a tile came from an answer that is not 2xx");
        Require(tile->GetWidth() == WebMercator::TILE_SIZE && tile->GetHeight() == WebMercator::TILE_SIZE &&
                    tile->GetPixelFormat() == Osp::Graphics::BITMAP_PIXEL_FORMAT_ARGB8888,
                "a tile is not one ARGB8888 tile large");
    } else {
        Require(failure.r == E_INVALID_DATA || failure.r == E_FAILURE || failure.r == E_OUT_OF_MEMORY,
                "an answer was refused with an undocumented result");
        // Only a host's own error list may leave the code empty.
        Require(!failure.message.empty() && (failure.r == E_FAILURE || !failure.code.empty()),
                "a refusal without a code or message");
    }
    return tile;
}

std::string Base64(const std::string& bytes, bool wrapped)
{
    std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int size =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(&text[0]),
                        reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    text.resize(static_cast<std::size_t>(size));
    if (!wrapped) {
        return text;
    }
    std::string lines;
    for (std::size_t at = 0; at < text.size(); at += WRAP_COLUMN) {
        lines += text.substr(at, WRAP_COLUMN) + "\r\n";
    }
    return lines;
}

std::string PortrayalAnswer(const std::string& base64)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xls:XLS xmlns:xls=\"http://www.opengis.net/xls\" "
           "xmlns:gml=\"http://www.opengis.net/gml\" version=\"1.1\"><xls:ResponseHeader/>"
           "<xls:Response requestID=\"1\" version=\"1.1\"><xls:PortrayMapResponse><xls:Map>"
           "<xls:Content format=\"image/png\" width=\"256\" height=\"256\"><xls:Data>" +
           base64 + "</xls:Data></xls:Content></xls:Map></xls:PortrayMapResponse></xls:Response></xls:XLS>";
}

// The platform decoder's reading of the bytes as a PNG, or null.
std::unique_ptr<Bitmap> DecodePng(const std::string& bytes)
{
    Osp::Base::ByteBuffer buffer;
    const int count = static_cast<int>(bytes.size());
    if (count == 0 || IsFailed(buffer.Construct(count)) ||
        IsFailed(buffer.SetArray(reinterpret_cast<const byte*>(bytes.data()), 0, count))) {
        return nullptr;
    }
    buffer.Flip();
    Osp::Media::Image decoder;
    decoder.Construct();
    return std::unique_ptr<Bitmap>(
        decoder.DecodeN(buffer, Osp::Media::IMG_FORMAT_PNG, Osp::Graphics::BITMAP_PIXEL_FORMAT_ARGB8888));
}

// The input as the picture of a well-formed answer.
void CheckInlinePicture(const std::string& bytes)
{
    const bool wrapped = bytes.size() % 2 == 1;
    const std::string answer = PortrayalAnswer(Base64(bytes, wrapped));
    std::string png;
    OpenLsFailure failure;
    const bool read = OpenLsReader::ReadPortrayal(answer, png, failure);
    if (bytes.empty()) {
        Require(!read && failure.r == E_INVALID_DATA, "an empty picture was read");
        return;
    }
    Require(read && png == bytes, "an inline picture did not come back byte for byte");

    OpenLsFailure tileFailure;
    const std::shared_ptr<const Bitmap> tile = Read(STATUS_OK, answer, tileFailure);
    const std::unique_ptr<Bitmap> decoded = DecodePng(bytes);
    const bool isTile = decoded != nullptr && decoded->GetWidth() == WebMercator::TILE_SIZE &&
                        decoded->GetHeight() == WebMercator::TILE_SIZE;
    Require((tile != nullptr) == isTile, "the imagery judged a picture otherwise than the decoder");
    if (tile != nullptr) {
        Require(tile->ToArgb() == decoded->ToArgb(), "the tile's pixels differ from the decoder's");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool quiet = (Osp::Base::Log::SetThreshold(Osp::Base::LogLevel::None), true);
    (void)quiet;

    const std::string body(reinterpret_cast<const char*>(data), size);
    OpenLsFailure okFailure;
    const std::shared_ptr<const Bitmap> tile = Read(STATUS_OK, body, okFailure);
    OpenLsFailure refusedFailure;
    Require(Read(STATUS_NOT_FOUND, body, refusedFailure) == nullptr, "a 404 answer gave a tile");
    if (tile != nullptr) {
        Require(refusedFailure.r == E_FAILURE && refusedFailure.code == std::to_string(STATUS_NOT_FOUND),
                "a tile's answer with a refusing status is not the host's refusal");
    }
    CheckInlinePicture(body);
    return 0;
}
