/*
 * Pulls fields out of server answers, either by plain substring search where the first occurrence
 * of a marker wins, or by a rapidxml tree for the pictures, storefront id and actions of an ad
 * message. The text readers all build on Span, which gives an empty string when a marker is
 * missing. AdType and ConfigInterval return std::nullopt instead, so an absent field differs from
 * an empty one. ReadTree parses its own copy of the answer and copies out every value it keeps
 * before returning. Base64Decode and Encode are standalone conversions.
 */
#include "ClientReader.h"

#include <rapidxml/rapidxml.hpp>

#include <cstring>

namespace adserver_test {

std::string ClientReader::Span(const std::string& text, const std::string& open, const std::string& close)
{
    const std::size_t p = text.find(open);
    if (p == std::string::npos) {
        return "";
    }
    // The close marker is searched from p, not from after open, so it may be found inside the open
    // marker; that case gives an empty string below.
    const std::size_t q = text.find(close, p);
    if (q == std::string::npos || q < p + open.size()) {
        return "";
    }
    // For "<a>xy</a>" with "<a>" and "</a>": p = 0, q = 5, and substr(3, 2) gives "xy".
    return text.substr(p + open.size(), q - p - open.size());
}

std::optional<std::string> ClientReader::AdType(const std::string& answer)
{
    const std::string open = "<ad type=\"";
    const std::size_t p = answer.find(open);
    if (p == std::string::npos) {
        return std::nullopt;
    }
    const std::size_t q = answer.find("\">", p);
    if (q == std::string::npos) {
        return std::nullopt;
    }
    return answer.substr(p + open.size(), q - p - open.size());
}

std::string ClientReader::PlainField(const std::string& answer, const std::string& name)
{
    return Span(answer, "<" + name + ">", "</" + name + ">");
}

std::string ClientReader::CdataField(const std::string& answer, const std::string& name)
{
    return Span(answer, "<" + name + "><![CDATA[", "]]></" + name + ">");
}

std::string ClientReader::ActionData(const std::string& answer, const std::string& action)
{
    // The span starts at the first action with this name, so its data is the data that follows
    // that action. For "<action><![CDATA[go]]></action><data><![CDATA[42]]></data>" and action
    // "go", the span is "<data><![CDATA[42" and the result is "42".
    const std::string span = Span(answer, "<action><![CDATA[" + action + "]]></action>", "]]></data>");
    const std::string marker = "<data><![CDATA[";
    const std::size_t p = span.find(marker);
    return p == std::string::npos ? "" : span.substr(p + marker.size());
}

std::optional<std::string> ClientReader::ConfigInterval(const std::string& answer)
{
    // Both config tags must appear somewhere in the answer, in either order, before the interval
    // is looked at.
    if (answer.find("<HalVexQexConfig>") == std::string::npos ||
        answer.find("</HalVexQexConfig>") == std::string::npos) {
        return std::nullopt;
    }
    const std::size_t p = answer.find("<TimeIntervalToShowAd>");
    if (p == std::string::npos || answer.find("</TimeIntervalToShowAd>", p) == std::string::npos) {
        return std::nullopt;
    }
    // Interval tags that are present but empty give an empty string, not nullopt.
    return Span(answer, "<TimeIntervalToShowAd>", "</TimeIntervalToShowAd>");
}

bool ClientReader::IsHalvexEmpty(const std::string& answer)
{
    const std::size_t p = answer.find("<ilapresponse>");
    // True when there is no "<ilapresponse>" or no closing tag after the first one.
    return p == std::string::npos || answer.find("</ilapresponse>", p) == std::string::npos;
}

int ClientReader::TypeDigit(const std::string& typeText)
{
    if (typeText.empty()) {
        return 0;
    }
    // "12" gives '1' and so 1, "7" gives '4' and so 4, and "x5" gives 0 because its first
    // character is not a digit.
    const char digit = typeText.size() > 1 ? typeText[0] : '4';
    return digit >= '0' && digit <= '9' ? digit - '0' : 0;
}

namespace {

std::string FirstChildValue(rapidxml::xml_node<>* node)
{
    // Under rapidxml's default flags, the first child of "<url>text</url>" is the text or CDATA
    // node. A null node or a node without children gives "".
    rapidxml::xml_node<>* child = node ? node->first_node() : nullptr;
    return child ? std::string(child->value(), child->value_size()) : std::string();
}

}  // namespace

ClientReader::Tree ClientReader::ReadTree(const std::string& answer)
{
    Tree tree;
    // rapidxml parses in place and needs a writable, zero-terminated buffer. Node names and values
    // point into it, so every value kept is copied into a std::string before the buffer goes.
    std::vector<char> buffer(answer.begin(), answer.end());
    buffer.push_back('\0');
    rapidxml::xml_document<> document;
    try {
        document.parse<0>(buffer.data());
    } catch (const rapidxml::parse_error&) {
        // A malformed answer leaves parsed false.
        return tree;
    }
    tree.parsed = true;
    rapidxml::xml_node<>* node = document.first_node("ad");
    // A missing step makes node null, and the remaining steps stay null.
    for (const char* step : {"xhtml", "ilapresponse", "message"}) {
        node = node ? node->first_node(step) : nullptr;
    }
    if (!node) {
        return tree;
    }
    tree.hasMessage = true;

    // Pictures: the unbroken run of "image" siblings from the first one.
    for (int type = 1; type <= 4; ++type) {
        // next_sibling() returns any element, so the name check ends the scan at the first sibling
        // that is not an image.
        for (rapidxml::xml_node<>* image = node->first_node("image"); image && std::strcmp(image->name(), "image") == 0;
             image = image->next_sibling()) {
            rapidxml::xml_node<>* last = image->last_node();
            // An image counts only when its last child is "type" with non-empty text.
            if (!last || std::strcmp(last->name(), "type") != 0 || FirstChildValue(last).empty()) {
                continue;
            }
            if (TypeDigit(FirstChildValue(last)) != type) {
                continue;
            }
            rapidxml::xml_node<>* first = image->first_node();
            if (first && (std::strcmp(first->name(), "url") == 0 || std::strcmp(first->name(), "data") == 0)) {
                tree.imageText[type] = FirstChildValue(first);
            }
            // The first image of a matching type ends the search for that type, even when its
            // first child is neither url nor data and the text stays empty.
            break;
        }
    }

    if (rapidxml::xml_node<>* storeFront = node->first_node("storefront")) {
        tree.storeFrontId = FirstChildValue(storeFront->first_node("storefrontid"));
    }

    if (rapidxml::xml_node<>* calls = node->first_node("callstoaction")) {
        for (rapidxml::xml_node<>* call = calls->first_node("calltoaction"); call && call->name_size() > 0;
             call = call->next_sibling()) {
            const std::string action = FirstChildValue(call->first_node("action"));
            if (!action.empty()) {
                tree.actions += action + " , ";
            }
        }
    }
    return tree;
}

std::string ClientReader::Base64Decode(const std::string& text)
{
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z')
            return c - 'A';
        if (c >= 'a' && c <= 'z')
            return c - 'a' + 26;
        if (c >= '0' && c <= '9')
            return c - '0' + 52;
        if (c == '+')
            return 62;
        if (c == '/')
            return 63;
        return -1;
    };
    std::string bytes;
    unsigned bits = 0;
    int count = 0;
    for (char c : text) {
        // Padding ends decoding. Any other character outside the alphabet makes the whole result
        // empty.
        if (c == '=') {
            break;
        }
        const int v = value(c);
        if (v < 0) {
            return "";
        }
        // "TQ==": 'T' gives bits 19 and count 6. 'Q' gives bits 19 << 6 | 16 = 1232 and count 12,
        // so count becomes 4 and (1232 >> 4) & 0xFF = 77, which is "M". High bits can wrap
        // harmlessly, because only the low count + 8 bits are read.
        bits = bits << 6 | static_cast<unsigned>(v);
        count += 6;
        if (count >= 8) {
            count -= 8;
            bytes.push_back(static_cast<char>((bits >> count) & 0xFF));
        }
    }
    return bytes;
}

std::string Encode(const std::string& text)
{
    static const char HEX[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            // A space (0x20) becomes "%20". Reading bytes as unsigned char keeps both nibbles in
            // 0..15, so the UTF-8 bytes of "é" become "%C3%A9".
            out.push_back(HEX[c >> 4]);
            out.push_back(HEX[c & 15]);
        }
    }
    return out;
}

}  // namespace adserver_test
