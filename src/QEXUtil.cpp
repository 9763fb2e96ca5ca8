#include "QEXUtil.h"

#include <cstring>
#include <exception>

#include <boost/format.hpp>

#include "TextSpan.h"
#include "XMLUtil.h"
#include "vuna/base/ByteBuffer.h"
#include "vuna/base/DateTime.h"
#include "vuna/base/Log.h"
#include "vuna/media/Image.h"
#include "vuna/system/SystemTime.h"

using rapidxml::xml_node;
using Tavro::util::xml::AdNodeAtPath;

namespace Tavro {

namespace {

// Marker templates; %s is replaced by an element or action name unchanged.
const char* const OPEN_TAG = "<%s><![CDATA[";
const char* const CLOSE_TAG = "]]></%s>";
const char* const OPEN_ACTION_TYPE_TAG = "<action><![CDATA[%s]]></action>";
const char* const CLOSE_ACTION_TYPE_TAG = "]]></data>";
const char* const ACTION_TYPE_DATA_TAG = "<data><![CDATA[";
const char* const OPEN_TAG_FOR_IMAGE_AD = "<%s>";
const char* const CLOSE_TAG_FOR_IMAGE_AD = "</%s>";

const char* const ACTION_SEPARATOR = " , ";

// The template with its one %s replaced, or "" when formatting fails (out of
// memory); an empty marker never yields a span.
std::string FillMarker(const char* markerTemplate, const std::string& name)
{
    try {
        return (boost::format(markerTemplate) % name).str();
    } catch (const std::exception&) {
        return std::string();
    }
}

// The text between the first openMarker and the first closeMarker at or after
// it; "" when either is missing.
std::string Span(const std::string& response, const std::string& openMarker, const std::string& closeMarker)
{
    std::string span;
    FindSpan(response, openMarker, closeMarker, span);
    return span;
}

bool NameIs(const xml_node<>* node, const char* name)
{
    const std::size_t nameSize = std::strlen(name);
    return node->name_size() == nameSize && std::memcmp(node->name(), name, nameSize) == 0;
}

xml_node<>* FirstChildElement(const xml_node<>* node)
{
    xml_node<>* child = node->first_node();
    while (child != nullptr && child->type() != rapidxml::node_element) {
        child = child->next_sibling();
    }
    return child;
}

xml_node<>* LastChildElement(const xml_node<>* node)
{
    xml_node<>* last = nullptr;
    for (xml_node<>* child = node->first_node(); child != nullptr; child = child->next_sibling()) {
        if (child->type() == rapidxml::node_element) {
            last = child;
        }
    }
    return last;
}

xml_node<>* NextSiblingElement(const xml_node<>* node)
{
    xml_node<>* sibling = node->next_sibling();
    while (sibling != nullptr && sibling->type() != rapidxml::node_element) {
        sibling = sibling->next_sibling();
    }
    return sibling;
}

// The value of node's first child node (its text or CDATA), or null when it
// has none or the value is empty.
const xml_node<>* NonEmptyTextChild(const xml_node<>* node)
{
    const xml_node<>* child = node->first_node();
    if (child == nullptr || child->value_size() == 0) {
        return nullptr;
    }
    return child;
}

std::string TextOf(const xml_node<>* node)
{
    return std::string(node->value(), node->value_size());
}

// The server marks an image's kind with a digit in its last "type" element.
// A one-character type text stands for the icon (4) whatever it holds; a
// longer one is read by its first character. -1 when the image carries no
// usable type, so it matches no request.
int ImageTypeOf(const xml_node<>* imageNode)
{
    const xml_node<>* typeNode = LastChildElement(imageNode);
    if (typeNode == nullptr || !NameIs(typeNode, "type")) {
        return -1;
    }
    const xml_node<>* value = NonEmptyTextChild(typeNode);
    if (value == nullptr) {
        return -1;
    }
    const char digit = value->value_size() > 1 ? value->value()[0] : '4';
    if (digit < '0' || digit > '9') {
        return -1;
    }
    return digit - '0';
}

// Leading decimal digits of text[begin, end), 0 when there are none. Values
// are capped well above any valid field so that long digit runs cannot
// overflow; a capped value then fails the calendar check.
int LeadingNumber(const std::string& text, std::string::size_type begin, std::string::size_type end)
{
    int value = 0;
    for (std::string::size_type i = begin; i < end && text[i] >= '0' && text[i] <= '9'; ++i) {
        if (value < 1000000) {
            value = value * 10 + (text[i] - '0');
        }
    }
    return value;
}

// "year.month.day.hour.minute.second" to a date and time. Missing trailing
// fields count as 0 and fields past the sixth are ignored; false when the
// fields name no calendar date and time (month 0, 31 April, hour 24...).
bool ParseExpiryDate(const std::string& expiryDate, Osp::Base::DateTime& expiry)
{
    int fields[6] = {0, 0, 0, 0, 0, 0};
    std::string::size_type begin = 0;
    for (int& field : fields) {
        const std::string::size_type dot = expiryDate.find('.', begin);
        const std::string::size_type end = dot == std::string::npos ? expiryDate.size() : dot;
        field = LeadingNumber(expiryDate, begin, end);
        if (dot == std::string::npos) {
            break;
        }
        begin = dot + 1;
    }
    return expiry.SetValue(fields[0], fields[1], fields[2], fields[3], fields[4], fields[5]) == E_SUCCESS;
}

}  // namespace

std::string QEXUtil::GetAdUrlDataFromXML(const std::string& response)
{
    static const std::string OPEN_CLICKURL = "<clickurl>";
    static const std::string CLOSE_CLICKURL = "</clickurl>";
    return Span(response, OPEN_CLICKURL, CLOSE_CLICKURL);
}

std::string QEXUtil::GetTextAdTextDataFromXML(const std::string& response)
{
    static const std::string OPEN_TEXT = "<text>";
    static const std::string CLOSE_TEXT = "</text>";
    return Span(response, OPEN_TEXT, CLOSE_TEXT);
}

std::string QEXUtil::GetImageAdNodeDataFromXML(const std::string& response, const std::string& element)
{
    return Span(response, FillMarker(OPEN_TAG_FOR_IMAGE_AD, element), FillMarker(CLOSE_TAG_FOR_IMAGE_AD, element));
}

std::string QEXUtil::GetHalvexAdNodeDataFromXML(const std::string& response, const std::string& element)
{
    return Span(response, FillMarker(OPEN_TAG, element), FillMarker(CLOSE_TAG, element));
}

std::string QEXUtil::GetHalvexAdActionTypeFromXML(const std::string& response, const std::string& actionType)
{
    const std::string span = Span(response, FillMarker(OPEN_ACTION_TYPE_TAG, actionType), CLOSE_ACTION_TYPE_TAG);
    const std::string dataTag = ACTION_TYPE_DATA_TAG;
    const std::string::size_type data = span.find(dataTag);
    // An action without a data element has no data, whatever else follows it.
    if (data == std::string::npos) {
        return std::string();
    }
    return span.substr(data + dataTag.size());
}

std::string QEXUtil::GetHalvexAdStoreFrontidDataFromXML(const xml_node<>* node)
{
    const xml_node<>* storeFrontId = AdNodeAtPath(node, "storefront", "storefrontid");
    if (storeFrontId == nullptr) {
        return std::string();
    }
    const xml_node<>* value = NonEmptyTextChild(storeFrontId);
    return value != nullptr ? TextOf(value) : std::string();
}

const char* QEXUtil::GetHalvexImageDataFromXML(const xml_node<>* node, int imageType)
{
    static const char EMPTY_TEXT[] = "";
    for (const xml_node<>* imageNode = AdNodeAtPath(node, "image"); imageNode != nullptr && NameIs(imageNode, "image");
         imageNode = NextSiblingElement(imageNode)) {
        if (ImageTypeOf(imageNode) != imageType) {
            continue;
        }
        const xml_node<>* content = FirstChildElement(imageNode);
        if (content == nullptr || !(NameIs(content, "url") || NameIs(content, "data"))) {
            return EMPTY_TEXT;
        }
        const xml_node<>* value = content->first_node();
        return value != nullptr ? value->value() : EMPTY_TEXT;
    }
    return EMPTY_TEXT;
}

std::string QEXUtil::GetHalvexCalltoActionDataFromXML(const xml_node<>* node, int /*actionType*/)
{
    std::string actions;
    const xml_node<>* callsToAction = AdNodeAtPath(node, "callstoaction");
    if (callsToAction == nullptr) {
        return actions;
    }
    // Siblings after the first calltoaction count whatever their name; a text
    // node ends the list.
    for (const xml_node<>* call = AdNodeAtPath(callsToAction, "calltoaction"); call != nullptr && call->name_size() > 0;
         call = call->next_sibling()) {
        const xml_node<>* action = AdNodeAtPath(call, "action");
        const xml_node<>* value = action != nullptr ? NonEmptyTextChild(action) : nullptr;
        if (value != nullptr) {
            actions.append(value->value(), value->value_size());
            actions += ACTION_SEPARATOR;
        }
    }
    return actions;
}

bool QEXUtil::IsHalvexAdNodeDataEmpty(const std::string& response)
{
    static const std::string OPEN_RESPONSE = "<ilapresponse>";
    static const std::string CLOSE_RESPONSE = "</ilapresponse>";
    const std::string::size_type open = response.find(OPEN_RESPONSE);
    return open == std::string::npos || response.find(CLOSE_RESPONSE, open) == std::string::npos;
}

Osp::Graphics::Bitmap* QEXUtil::ImageDataToBuffer(const char* bytes, int count)
{
    if (bytes == nullptr || count <= 0) {
        return nullptr;
    }
    Osp::Base::ByteBuffer buffer;
    if (IsFailed(buffer.Construct(count)) ||
        IsFailed(buffer.SetArray(reinterpret_cast<const byte*>(bytes), 0, count))) {
        return nullptr;
    }
    buffer.Flip();
    Osp::Media::Image decoder;
    if (IsFailed(decoder.Construct())) {
        return nullptr;
    }
    return decoder.DecodeN(buffer, Osp::Media::IMG_FORMAT_PNG, Osp::Graphics::BITMAP_PIXEL_FORMAT_ARGB8888);
}

Osp::Graphics::Bitmap* QEXUtil::GetBitmapN(const Osp::Base::String& name)
{
    Osp::Graphics::BitmapPixelFormat format;
    if (name.EndsWith(Osp::Base::String("jpg"))) {
        format = Osp::Graphics::BITMAP_PIXEL_FORMAT_RGB565;
    } else if (name.EndsWith(Osp::Base::String("bmp"))) {
        format = Osp::Graphics::BITMAP_PIXEL_FORMAT_RGB565;
    } else if (name.EndsWith(Osp::Base::String("png"))) {
        format = Osp::Graphics::BITMAP_PIXEL_FORMAT_ARGB8888;
    } else if (name.EndsWith(Osp::Base::String("gif"))) {
        format = Osp::Graphics::BITMAP_PIXEL_FORMAT_RGB565;
    } else {
        return nullptr;
    }
    Osp::Media::Image decoder;
    if (IsFailed(decoder.Construct())) {
        return nullptr;
    }
    return decoder.DecodeN(Osp::Base::String("/Res/") + name, format);
}

bool QEXUtil::IsAdExpired(const std::string& expiryDate)
{
    if (expiryDate.empty()) {
        return true;
    }
    Osp::Base::DateTime expiry;
    if (!ParseExpiryDate(expiryDate, expiry)) {
        return true;
    }
    Osp::Base::DateTime now;
    if (IsFailed(Osp::System::SystemTime::GetCurrentTime(Osp::System::WALL_TIME, now))) {
        // Without a clock no ad can be shown as current.
        AppLogException("Reading the system time failed.");
        return true;
    }
    return now > expiry;
}

}  // namespace Tavro

namespace {

const char* OrNull(const char* text)
{
    return text != nullptr ? text : "(null)";
}

}  // namespace

extern "C" void assertfAdInternal(const char* file, const char* function, int line, const char* expression,
                                  const char* /*format*/, ...)
{
    AppLogDebug("Assert failed: %s\n", OrNull(expression));
    AppLogDebug("File: %s\n", OrNull(file));
    AppLogDebug("Function: %s\n", OrNull(function));
    AppLogDebug("Line: %d\n", line);
}
