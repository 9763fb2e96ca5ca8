#pragma once
// Field extraction from the ad server's XML, picture decoding and ad expiry.
// Two styles on purpose: plain text search over the raw answer for the
// values the server wraps in fixed markers, and walks over a parsed tree for
// the repeated image and calltoaction elements of a Halvex ad.
//
// Missing markers or elements are not errors: the text functions return ""
// and callers treat an empty field as absent.

#include <string>

#include <rapidxml/rapidxml.hpp>

#include "vuna/base/String.h"
#include "vuna/graphics/Bitmap.h"

namespace Tavro {

class QEXUtil {
public:
    // Content of the first <clickurl>...</clickurl>, or "".
    static std::string GetAdUrlDataFromXML(const std::string& response);
    // Content of the first <text>...</text>, or "".
    static std::string GetTextAdTextDataFromXML(const std::string& response);
    // Content between the first plain start and end tags of element, or "".
    static std::string GetImageAdNodeDataFromXML(const std::string& response, const std::string& element);
    // CDATA content of the first element written as <element><![CDATA[...]]></element>, or "".
    static std::string GetHalvexAdNodeDataFromXML(const std::string& response, const std::string& element);
    // The CDATA text of the data element that follows the action element
    // naming actionType (a telephone number for PHONECALL), or "".
    static std::string GetHalvexAdActionTypeFromXML(const std::string& response, const std::string& actionType);

    // The tree functions take a node of a tree parsed with rapidxml's default
    // flags, which keep text zero-terminated. A null node gives "" or the
    // empty text.

    // node/storefront/storefrontid's text, or "".
    static std::string GetHalvexAdStoreFrontidDataFromXML(const rapidxml::xml_node<>* node);
    // The url or data text of the first image of imageType (1 banner,
    // 2 landing page, 3 coupon, 4 icon) in the run of image children that
    // starts at node's first image child. The pointer refers into the parsed
    // document (or to a static empty text) and lives as long as the document.
    static const char* GetHalvexImageDataFromXML(const rapidxml::xml_node<>* node, int imageType);
    // Every offered action under node/callstoaction, each followed by " , ".
    // The int is unused; callers pass the non-image action type.
    static std::string GetHalvexCalltoActionDataFromXML(const rapidxml::xml_node<>* node, int actionType);
    // True unless the response has "<ilapresponse>" followed by "</ilapresponse>".
    static bool IsHalvexAdNodeDataEmpty(const std::string& response);

    // count bytes of PNG data decoded to a new ARGB8888 bitmap the caller
    // deletes; null when the bytes are not a decodable PNG.
    static Osp::Graphics::Bitmap* ImageDataToBuffer(const char* bytes, int count);
    // The resource picture "/Res/" + name as a new bitmap the caller deletes.
    // The ending (case-sensitive, dot not required) picks the pixel format:
    // jpg, bmp and gif RGB565, png ARGB8888. Any other ending gives null
    // without touching the file.
    static Osp::Graphics::Bitmap* GetBitmapN(const Osp::Base::String& name);

    // expiryDate is "year.month.day.hour.minute.second" (2011.04.30.23.59.59).
    // True when the device's wall time is later than that moment. An empty
    // text, or one that names no calendar date and time, counts as expired.
    static bool IsAdExpired(const std::string& expiryDate);

    QEXUtil() = delete;
};

}  // namespace Tavro

// The library's assertion reporter: four debug log lines (expression, file,
// function, line), then it returns. format and the further arguments are
// accepted for the callers' convenience and not used. Exported without C++
// name decoration.
extern "C" void assertfAdInternal(const char* file, const char* function, int line, const char* expression,
                                  const char* format, ...);
