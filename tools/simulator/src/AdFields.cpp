/*
 * Reads an ad server's answer by plain text search, not an XML parser, into an AdFields that AddTo
 * turns into JSON fields. Read first takes the root's type attribute. A non-Halvex answer's fields
 * are searched for across the whole body; a Halvex answer's are searched within its campaign and
 * storefront elements, each falling back to the whole body when missing. Element finds tag pairs
 * inside a range, Value and Text turn an element into a string, and Cut bounds each value at
 * MAX_VALUE_BYTES.
 */
#include "AdFields.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace VunaSim {

namespace {

// Value reads an element as one CDATA section only when its content starts with the first of these
// and ends with the second.
const std::string CDATA_OPEN = "<![CDATA[";
const std::string CDATA_CLOSE = "]]>";

// A part of the answer; positions are those of the whole body.
struct Span {
    std::size_t begin = 0;
    std::size_t end = 0;
};

// The content of the first <name>...</name> within [from, to); false without both tags.
bool Element(const std::string& body, const std::string& name, std::size_t from, std::size_t to, Span& content)
{
    // Both tags must lie in range: the content starts no later than to and the closing tag begins
    // no later than to. content is written only on success, so a caller's span keeps its old value
    // when nothing is found.
    const std::string open = "<" + name + ">";
    const std::size_t start = body.find(open, from);
    if (start == std::string::npos || start + open.size() > to) {
        return false;
    }
    const std::size_t end = body.find("</" + name + ">", start + open.size());
    if (end == std::string::npos || end > to) {
        return false;
    }
    content.begin = start + open.size();
    content.end = end;
    return true;
}

// Over MAX_VALUE_BYTES, the value is shortened to at most that many bytes and marked with an
// ellipsis, so a cut value runs a few bytes past the limit.
std::string Cut(std::string value)
{
    if (value.size() > AdFields::MAX_VALUE_BYTES) {
        std::size_t size = AdFields::MAX_VALUE_BYTES;
        // Not inside a UTF-8 sequence.
        while (size > 0 && (static_cast<unsigned char>(value[size]) & 0xC0) == 0x80) {
            --size;
        }
        value.resize(size);
        value += "…";
    }
    return value;
}

// The element's text with &amp; &lt; &gt; &quot; &apos; decoded.
std::string Text(const std::string& body, const std::string& name, std::size_t from, std::size_t to)
{
    Span content;
    if (!Element(body, name, from, to, content)) {
        return std::string();
    }
    static const struct {
        const char* entity;
        char c;
    } ENTITIES[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    std::string text;
    // Stops once the text is one byte past the limit, which is enough for Cut to know it must cut,
    // without decoding a huge element in full.
    for (std::size_t i = content.begin; i < content.end && text.size() <= AdFields::MAX_VALUE_BYTES;) {
        bool decoded = false;
        if (body[i] == '&') {
            for (const auto& entity : ENTITIES) {
                const std::string e(entity.entity);
                // An entity counts only if it ends inside the element; any other ampersand,
                // numeric references included, is copied as it stands.
                if (body.compare(i, e.size(), e) == 0 && i + e.size() <= content.end) {
                    text.push_back(entity.c);
                    i += e.size();
                    decoded = true;
                    break;
                }
            }
        }
        if (!decoded) {
            text.push_back(body[i++]);
        }
    }
    return Cut(text);
}

// The element's whole content when it is one CDATA section (the library's
// reading of a Halvex value), else its text.
std::string Value(const std::string& body, const std::string& name, std::size_t from, std::size_t to)
{
    Span content;
    if (!Element(body, name, from, to, content)) {
        return std::string();
    }
    // Content shorter than both markers, such as an empty element, is read as text.
    if (content.end - content.begin >= CDATA_OPEN.size() + CDATA_CLOSE.size() &&
        body.compare(content.begin, CDATA_OPEN.size(), CDATA_OPEN) == 0 &&
        body.compare(content.end - CDATA_CLOSE.size(), CDATA_CLOSE.size(), CDATA_CLOSE) == 0) {
        const std::size_t begin = content.begin + CDATA_OPEN.size();
        const std::size_t end = content.end - CDATA_CLOSE.size();
        // Copies at most one byte past the limit, so a long section is not copied whole before Cut
        // shortens it.
        return Cut(body.substr(begin, std::min(end - begin, AdFields::MAX_VALUE_BYTES + 1)));
    }
    return Text(body, name, from, to);
}

// "39951500" (millionths of a degree) as "39.951500"; "" when not a whole number.
std::string Degrees(const std::string& millionths)
{
    if (millionths.empty()) {
        return std::string();
    }
    errno = 0;
    char* end = nullptr;
    // errno catches values beyond long long, and end must reach the terminator, so "12.5" or "12x"
    // give "".
    const long long value = std::strtoll(millionths.c_str(), &end, 10);
    if (errno != 0 || end == nullptr || *end != '\0') {
        return std::string();
    }
    char text[48];
    // Example: "-75165000" gives "-75.165000".
    std::snprintf(text, sizeof text, "%.6f", static_cast<double>(value) / 1e6);
    return text;
}

// Skips empty parts, so no separator is doubled or left dangling when an address line is missing.
void Append(std::string& line, const std::string& part, const char* separator)
{
    if (part.empty()) {
        return;
    }
    if (!line.empty()) {
        line += separator;
    }
    line += part;
}

void AddIfSet(JsonLine& line, const char* key, const std::string& value)
{
    if (!value.empty()) {
        line.Add(key, value);
    }
}

}  // namespace

AdFields AdFields::Read(const std::string& body)
{
    AdFields fields;
    const std::string typeOpen = "<ad type=\"";
    const std::size_t typeAt = body.find(typeOpen);
    if (typeAt != std::string::npos) {
        // The type runs to the next quote; without a type, it stays "" and the answer is read as a
        // text or image ad.
        const std::size_t typeEnd = body.find('"', typeAt + typeOpen.size());
        if (typeEnd != std::string::npos) {
            fields.type = Cut(body.substr(typeAt + typeOpen.size(), typeEnd - typeAt - typeOpen.size()));
        }
    }
    const std::size_t all = body.size();
    // Any answer not typed "halvex" (text, image, error or untyped) is read from the whole body.
    if (fields.type != "halvex") {
        fields.text = Text(body, "text", 0, all);
        fields.clickUrl = Text(body, "clickurl", 0, all);
        fields.pictureUrl = Text(body, "url", 0, all);
        fields.advertiser = Text(body, "alt", 0, all);
        fields.width = Text(body, "width", 0, all);
        fields.height = Text(body, "height", 0, all);
        fields.message = Text(body, "message", 0, all);
        return fields;
    }

    // Searches the whole body when the answer has no campaign element, since Element leaves the
    // span as it is on failure.
    Span campaign{0, all};
    Element(body, "campaign", 0, all, campaign);
    fields.campaignId = Value(body, "campaignid", campaign.begin, campaign.end);
    fields.advertiser = Value(body, "advertisername", campaign.begin, campaign.end);
    fields.intro = Value(body, "introtext", campaign.begin, campaign.end);
    fields.message = Value(body, "mainmessagetext", campaign.begin, campaign.end);
    fields.expiry = Value(body, "expirydate", campaign.begin, campaign.end);
    fields.coupon = Value(body, "couponcode", campaign.begin, campaign.end);

    Span store{0, all};
    Element(body, "storefront", 0, all, store);
    fields.storeId = Value(body, "storefrontid", store.begin, store.end);
    fields.storeName = Value(body, "name", store.begin, store.end);
    // Example: "12 Main St", no addr2, "Springfield", "PA" and "19104" give "12 Main St,
    // Springfield, PA 19104".
    std::string street;
    Append(street, Value(body, "addr1", store.begin, store.end), ", ");
    Append(street, Value(body, "addr2", store.begin, store.end), ", ");
    std::string place = Value(body, "addrstate", store.begin, store.end);
    Append(place, Value(body, "addrzip", store.begin, store.end), " ");
    std::string address = street;
    Append(address, Value(body, "addrcity", store.begin, store.end), ", ");
    Append(address, place, ", ");
    fields.address = Cut(address);
    fields.country = Value(body, "countrycode", store.begin, store.end);
    fields.phone = Value(body, "phone", store.begin, store.end);
    fields.latitude = Degrees(Value(body, "latitude", store.begin, store.end));
    fields.longitude = Degrees(Value(body, "longitude", store.begin, store.end));

    Span action;
    // Each search resumes at the previous element's closing tag, so each calltoaction is read
    // once, in order.
    for (std::size_t at = 0; Element(body, "calltoaction", at, all, action); at = action.end) {
        // The flag is set only when a seventeenth element exists: exactly MAX_LIST_ITEMS actions
        // leave listsCut false.
        if (fields.actions.size() == MAX_LIST_ITEMS) {
            fields.listsCut = true;
            break;
        }
        fields.actions.push_back(
            AdAction{Value(body, "action", action.begin, action.end), Value(body, "data", action.begin, action.end)});
    }
    Span image;
    for (std::size_t at = 0; Element(body, "image", at, all, image); at = image.end) {
        if (fields.pictures.size() == MAX_LIST_ITEMS) {
            fields.listsCut = true;
            break;
        }
        AdPicture picture;
        picture.type = Text(body, "type", image.begin, image.end);
        picture.width = Text(body, "width", image.begin, image.end);
        picture.height = Text(body, "height", image.begin, image.end);
        Span data;
        // An inline picture is described by the length of its data element instead of being
        // copied.
        if (Element(body, "data", image.begin, image.end, data)) {
            picture.source = "inline, " + std::to_string(data.end - data.begin) + " characters of Base64";
        } else {
            picture.source = Text(body, "url", image.begin, image.end);
        }
        fields.pictures.push_back(picture);
    }
    return fields;
}

void AdFields::AddTo(JsonLine& line) const
{
    AddIfSet(line, "adType", type);
    AddIfSet(line, "campaign", campaignId);
    AddIfSet(line, "advertiser", advertiser);
    AddIfSet(line, "intro", intro);
    AddIfSet(line, "message", message);
    AddIfSet(line, "text", text);
    AddIfSet(line, "clickUrl", clickUrl);
    AddIfSet(line, "pictureUrl", pictureUrl);
    AddIfSet(line, "width", width);
    AddIfSet(line, "height", height);
    AddIfSet(line, "coupon", coupon);
    AddIfSet(line, "expiry", expiry);
    // A store object is written only when the id, name, address or latitude is set; a country,
    // phone or longitude alone does not make one.
    if (!storeId.empty() || !storeName.empty() || !address.empty() || !latitude.empty()) {
        JsonLine store;
        AddIfSet(store, "id", storeId);
        AddIfSet(store, "name", storeName);
        AddIfSet(store, "address", address);
        AddIfSet(store, "country", country);
        AddIfSet(store, "phone", phone);
        AddIfSet(store, "latitude", latitude);
        AddIfSet(store, "longitude", longitude);
        line.Add("store", store);
    }
    if (!actions.empty()) {
        std::vector<JsonLine> list;
        for (const AdAction& a : actions) {
            JsonLine item;
            // The action key is written even when empty; its data only when set.
            item.Add("action", a.action);
            AddIfSet(item, "data", a.data);
            list.push_back(item);
        }
        line.Add("actions", list);
    }
    if (!pictures.empty()) {
        std::vector<JsonLine> list;
        for (const AdPicture& p : pictures) {
            list.push_back(
                JsonLine().Add("type", p.type).Add("width", p.width).Add("height", p.height).Add("source", p.source));
        }
        line.Add("pictures", list);
    }
    if (listsCut) {
        line.Add("listsCut", true);
    }
}

}  // namespace VunaSim
