/*
 * Builds the canned pieces an OpenLS test server sends back, and helpers that inspect what the
 * server received. XlsAnswer wraps a fragment in the xls-prefixed envelope that PortrayalAnswer
 * and the route tests fill in. ErrorAnswer instead writes a whole document with a default
 * namespace and an error list, and XmlResponse turns either kind into an HTTP response. ExtraInfo
 * ties a provider to a running TestHttpServer using the shared client name and password.
 * AttributeIn and CountIn search a raw request body as plain text, without parsing XML.
 */
#pragma once
// Shared by the location service tests: what an OpenLS host answers (tile
// pictures, routes, error lists), the extra information that points a
// provider at the test's server, and a look into the requests it receives.

#include <cairo.h>
#include <openssl/evp.h>

#include <cstdint>
#include <string>

#include "net/HttpTestSupport.h"
#include "vuna/base/String.h"

namespace VunaTest {

const char* const CLIENT_NAME = "demo";
// The password holds an ampersand, a less-than sign and a double quote, so a test can check that
// each one is escaped when the provider writes it into XML.
const char* const CLIENT_PASSWORD = "s3cret&<\"pw";

// A 256 x 256 PNG of one colour, drawn with cairo.
inline std::string SolidTilePng(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 256, 256);
    cairo_t* cr = cairo_create(surface);
    // Each channel is scaled from 0..255 to cairo's 0..1 range, so 255 gives 1.0 and 128 gives
    // about 0.502.
    cairo_set_source_rgb(cr, red / 255.0, green / 255.0, blue / 255.0);
    cairo_paint(cr);
    cairo_destroy(cr);
    std::string png;
    // The callback appends each chunk cairo hands over to the string passed as closure, so the
    // whole PNG is in png before the surface is destroyed.
    cairo_surface_write_to_png_stream(
        surface,
        [](void* closure, const unsigned char* data, unsigned int length) {
            static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
            return CAIRO_STATUS_SUCCESS;
        },
        &png);
    cairo_surface_destroy(surface);
    return png;
}

inline std::string Base64(const std::string& bytes)
{
    // EVP_EncodeBlock writes four characters for each started group of three bytes, plus a
    // terminating NUL. For 5 bytes that is 4*((5+2)/3)+1 = 9 chars. It returns 8, which leaves out
    // the NUL, and the resize drops the NUL.
    std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int size =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(&text[0]),
                        reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    text.resize(static_cast<std::size_t>(size));
    return text;
}

inline std::string XlsAnswer(const std::string& inner)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xls:XLS xmlns:xls=\"http://www.opengis.net/xls\" "
           "xmlns:gml=\"http://www.opengis.net/gml\" version=\"1.1\"><xls:ResponseHeader/>" +
           inner + "</xls:XLS>";
}

inline std::string PortrayalAnswer(const std::string& png)
{
    // The base64 PNG is declared as 256 by 256, the same size SolidTilePng draws.
    return XlsAnswer("<xls:Response requestID=\"1\" version=\"1.1\"><xls:PortrayMapResponse><xls:Map>"
                     "<xls:Content format=\"image/png\" width=\"256\" height=\"256\"><xls:Data>" +
                     Base64(png) + "</xls:Data></xls:Content></xls:Map></xls:PortrayMapResponse></xls:Response>");
}

inline std::string ErrorAnswer(const std::string& code, const std::string& message)
{
    // Unlike XlsAnswer, this uses an unprefixed default namespace and puts the error in the
    // response header. The code and message are pasted into attributes unescaped, so callers pass
    // text without quotes or ampersands.
    return "<?xml version=\"1.0\"?><XLS xmlns=\"http://www.opengis.net/xls\" version=\"1.1\"><ResponseHeader>"
           "<ErrorList highestSeverity=\"Error\"><Error errorCode=\"" +
           code + "\" severity=\"Error\" message=\"" + message + "\"/></ErrorList></ResponseHeader></XLS>";
}

// The answer as an HTTP response with its length.
inline std::string XmlResponse(int status, const std::string& body)
{
    return TestHttpServer::Response(status, body, "Content-Type: text/xml; charset=utf-8\r\n");
}

inline Osp::Base::String ExtraInfo(const TestHttpServer& server)
{
    // HostUrl is whatever server.Url gives for /openls, the path the route tests expect requests
    // on.
    const std::string text = std::string("ClientName=") + CLIENT_NAME + ";ClientPassword=" + CLIENT_PASSWORD +
                             ";HostUrl=" + server.Url("/openls");
    return Osp::Base::String(text.c_str());
}

// The value of the first attribute of that name in the text, or "".
inline std::string AttributeIn(const std::string& text, const std::string& name)
{
    // The leading space anchors the match at a whole attribute name, so looking for name does not
    // hit inside clientName.
    const std::string marker = " " + name + "=\"";
    const std::size_t at = text.find(marker);
    if (at == std::string::npos) {
        return std::string();
    }
    const std::size_t start = at + marker.size();
    // If no closing quote follows, find returns npos and substr keeps the rest of the text.
    return text.substr(start, text.find('"', start) - start);
}

inline int CountIn(const std::string& text, const std::string& piece)
{
    int count = 0;
    // The search restarts one character past each hit, so overlapping matches count: "aa" occurs
    // twice in "aaa".
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) {
        ++count;
    }
    return count;
}

}  // namespace VunaTest
