/*
 * Reads a JSON campaign file into Campaign values, checking every field and gathering one message
 * per problem instead of stopping at the first. Read checks the file's readability, size, JSON
 * syntax and top-level shape, then hands each list entry to ReadCampaign through a fresh
 * CampaignReader that labels messages with the entry's position and, once valid, its id.
 * ReadCampaign checks id and type first, because the type decides which other fields are allowed,
 * then calls the helpers for keywords, area, colour and the type's own fields. One id set shared
 * across entries catches duplicates. Any message at all empties the campaign list, so a file loads
 * whole or not at all.
 */
#include "CampaignFile.h"

#include "ActionTypes.h"
#include "CampaignMatcher.h"
#include "PictureFile.h"

#include <nlohmann/json.hpp>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

namespace adserver {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// Fields allowed only for a campaign of the matching type, on top of COMMON_FIELDS; ReadCampaign
// consults them once the type is known.
const char* const TYPE_FIELDS_TEXT[] = {"text", "click_url"};
const char* const TYPE_FIELDS_IMAGE[] = {"picture", "text", "click_url"};
const char* const TYPE_FIELDS_HALVEX[] = {"intro",  "message", "store",   "coupon",
                                          "web_url", "wap_url", "actions", "pictures"};
const char* const COMMON_FIELDS[] = {"id", "type", "advertiser", "keywords", "area", "anywhere", "expires", "active", "colour"};
// The allowed members of the nested area, store and pictures objects, each checked by
// RefuseUnknown under its own dotted prefix.
const char* const AREA_FIELDS[] = {"latitude", "longitude", "radius_m"};
const char* const STORE_FIELDS[] = {"id",  "name", "address", "address2", "city",     "state",
                                    "zip", "country", "phone", "latitude", "longitude"};
const char* const PICTURE_FIELDS[] = {"banner", "landing", "coupon", "icon"};

// Linear search of a fixed name table; taking the array by reference lets N come from the table
// itself, so no length is passed.
template <std::size_t N>
bool Among(const std::string& name, const char* const (&names)[N])
{
    for (const char* candidate : names) {
        if (name == candidate) {
            return true;
        }
    }
    return false;
}

// ReadCampaign requires every id character to pass, which keeps ids free of quotes, spaces and
// anything outside ASCII letters and digits.
bool IsIdCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == '.';
}

// Names a JSON value's kind in the wording of the error messages; any kind not matched above falls
// through to "null".
std::string JsonTypeName(const json& value)
{
    if (value.is_number()) {
        return "a number";
    }
    if (value.is_string()) {
        return "a text";
    }
    if (value.is_boolean()) {
        return "true or false";
    }
    if (value.is_array()) {
        return "a list";
    }
    if (value.is_object()) {
        return "an object";
    }
    return "null";
}

// Reads one campaign's fields, adding a line to the file's errors for every problem.
class CampaignReader {
public:
    // The label starts as the one-based position, "#3" for index 2; errors is the file's own list,
    // which every reader of the file appends to.
    CampaignReader(const CampaignFile& file, const fs::path& folder, std::size_t index, std::vector<std::string>& errors)
        : m_file(file), m_folder(folder), m_errors(errors), m_label("#" + std::to_string(index + 1))
    {}

    // Turns "#3" into "\"shop-1\" (#3)" by dropping the leading '#', so it expects the label still
    // in its "#n" form.
    void SetId(const std::string& id) { m_label = "\"" + id + "\" (#" + m_label.substr(1) + ")"; }

    void Fail(const std::string& field, const std::string& problem)
    {
        // Every message names the file, the campaign label and the dotted field path, for example
        // "c.json: campaign \"a\" (#1): store.city: missing".
        m_errors.push_back(m_file.path + ": campaign " + m_label + ": " + field + ": " + problem);
    }

    // The member, or null (a missing required one is an error).
    const json* Member(const json& object, const std::string& prefix, const char* name, bool required)
    {
        // Only absence is judged here, and only reported when required; a present value of any
        // kind is returned for the caller to check.
        const auto found = object.find(name);
        if (found == object.end()) {
            if (required) {
                Fail(prefix + name, "missing");
            }
            return nullptr;
        }
        return &*found;
    }

    template <std::size_t N>
    void RefuseUnknown(const json& object, const std::string& prefix, const char* const (&names)[N], const char* what)
    {
        // Reports every member not in names and keeps going, so one pass lists all unknown members
        // of the object.
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (!Among(it.key(), names)) {
                Fail(prefix + it.key(), std::string("not a field of ") + what);
            }
        }
    }

    // Returns false both when an optional member is absent and when it fails a check; out is
    // written only on success, so a failed or absent field keeps the Campaign default.
    bool Text(const json& object, const std::string& prefix, const char* name, bool required, bool mayBeEmpty,
              std::string& out)
    {
        const json* value = Member(object, prefix, name, required);
        if (!value) {
            return false;
        }
        return CheckedText(*value, prefix + name, mayBeEmpty, out);
    }

    bool CheckedText(const json& value, const std::string& field, bool mayBeEmpty, std::string& out)
    {
        if (!value.is_string()) {
            Fail(field, "must be a text, not " + JsonTypeName(value));
            return false;
        }
        const std::string text = value.get<std::string>();
        if (text.empty() && !mayBeEmpty) {
            Fail(field, "must not be empty");
            return false;
        }
        // The limit counts bytes, not characters, so each byte of a multibyte UTF-8 character
        // counts.
        if (text.size() > CampaignFile::MAX_TEXT_BYTES) {
            Fail(field, "longer than " + std::to_string(CampaignFile::MAX_TEXT_BYTES) + " bytes");
            return false;
        }
        // Answers carry texts in CDATA sections that the library finds by text search.
        if (text.find("]]>") != std::string::npos) {
            Fail(field, "must not hold \"]]>\"");
            return false;
        }
        // Bytes are read unsigned so UTF-8 bytes above 0x7F pass; only C0 controls and DEL are
        // refused.
        for (unsigned char c : text) {
            if (c < 0x20 || c == 0x7F) {
                Fail(field, "must not hold a control character (a line break, a tab)");
                return false;
            }
        }
        out = text;
        return true;
    }

    // Text and image answers carry these between plain tags the library reads without
    // decoding entities: a character that needs one would reach the screen as "&amp;".
    bool PlainText(const json& object, const char* name, bool required, std::string& out)
    {
        // Always refuses an empty text, whatever the field.
        if (!Text(object, "", name, required, false, out)) {
            return false;
        }
        if (out.find_first_of("&<>\"") != std::string::npos) {
            Fail(name, "must not hold & < > or \" (text and image ads show them as XML entities)");
            return false;
        }
        return true;
    }

    bool Url(const json& object, const char* name, bool required, std::string& out)
    {
        if (!Text(object, "", name, required, false, out)) {
            return false;
        }
        if (out.rfind("http://", 0) != 0 && out.rfind("https://", 0) != 0) {
            Fail(name, "must be an http:// or https:// address");
            return false;
        }
        if (out.find(' ') != std::string::npos) {
            Fail(name, "must not hold a space");
            return false;
        }
        return true;
    }

    bool Number(const json& object, const std::string& prefix, const char* name, double minimum, double maximum,
                double& out)
    {
        const json* value = Member(object, prefix, name, true);
        if (!value) {
            return false;
        }
        if (!value->is_number()) {
            Fail(prefix + name, "must be a number, not " + JsonTypeName(*value));
            return false;
        }
        const double number = value->get<double>();
        // The bounds go into the message in %g form, for example "must lie from -90 to 90" for a
        // latitude.
        if (!std::isfinite(number) || number < minimum || number > maximum) {
            char range[96];
            std::snprintf(range, sizeof range, "must lie from %g to %g", minimum, maximum);
            Fail(prefix + name, range);
            return false;
        }
        out = number;
        return true;
    }

    bool Position(const json& object, const std::string& prefix, GeoPosition& out)
    {
        // Both coordinates are read before combining, so a bad latitude does not hide a message
        // about a bad longitude.
        const bool lat = Number(object, prefix, "latitude", -90.0, 90.0, out.latitude);
        const bool lon = Number(object, prefix, "longitude", -180.0, 180.0, out.longitude);
        return lat && lon;
    }

    // Optional: absence returns false and leaves out untouched, so the Campaign default holds, and
    // active stays true when not given.
    bool Bool(const json& object, const char* name, bool& out)
    {
        const json* value = Member(object, "", name, false);
        if (!value) {
            return false;
        }
        if (!value->is_boolean()) {
            Fail(name, "must be true or false, not " + JsonTypeName(*value));
            return false;
        }
        out = value->get<bool>();
        return true;
    }

    const json* Object(const json& object, const std::string& prefix, const char* name, bool required)
    {
        const json* value = Member(object, prefix, name, required);
        // A present value of the wrong kind is reported and then treated as absent, so callers
        // only ever see a real object or null.
        if (value && !value->is_object()) {
            Fail(prefix + name, "must be an object {...}, not " + JsonTypeName(*value));
            return nullptr;
        }
        return value;
    }

    const json* List(const json& object, const char* name)
    {
        // Lists are always required; a missing one is reported by Member.
        const json* value = Member(object, "", name, true);
        if (value && !value->is_array()) {
            Fail(name, "must be a list [...], not " + JsonTypeName(*value));
            return nullptr;
        }
        return value;
    }

    // A picture file named relative to the campaign file, inside its folder.
    bool Picture(const json& object, const std::string& prefix, const char* name, std::string& out)
    {
        std::string relative;
        if (!Text(object, prefix, name, false, false, relative)) {
            return false;
        }
        // An absolute path is refused outright, before any resolving.
        const fs::path given(relative);
        if (given.is_absolute()) {
            Fail(prefix + name, "must be relative to the campaign file's folder");
            return false;
        }
        std::error_code ec;
        // weakly_canonical resolves symbolic links in the existing part of the path and removes
        // "..", so the test below sees where the file really lies; m_folder went through the same
        // call in Read, so both paths compare in one form.
        const fs::path resolved = fs::weakly_canonical(m_folder / given, ec);
        const fs::path inside = resolved.lexically_relative(m_folder);
        // A path leading out of the folder starts with ".." relative to it, for example
        // "../x.png"; an empty result means the two paths have no relative path between them.
        if (ec || inside.empty() || *inside.begin() == "..") {
            Fail(prefix + name, relative + " lies outside the campaign file's folder " + m_folder.string());
            return false;
        }
        // With an error code given, a failed status check counts as no regular file instead of
        // throwing.
        if (!fs::is_regular_file(resolved, ec)) {
            Fail(prefix + name, "no such picture file " + resolved.string());
            return false;
        }
        // PictureFile::Problem gives an empty text for an acceptable file; any other text becomes
        // the message as it stands.
        const std::string problem = PictureFile::Problem(resolved.string());
        if (!problem.empty()) {
            Fail(prefix + name, problem);
            return false;
        }
        // The campaign keeps the resolved absolute path, the form Campaign's picture fields hold.
        out = resolved.string();
        return true;
    }

private:
    const CampaignFile& m_file;
    const fs::path& m_folder;
    std::vector<std::string>& m_errors;
    std::string m_label;
};

// Each accepted keyword adds the one word Words made of it, joined by commas; a rejected entry is
// reported and skipped, and an empty list leaves keywords empty, which takes any keyword.
void ReadKeywords(CampaignReader& reader, const json& object, Campaign& c)
{
    const json* list = reader.List(object, "keywords");
    if (!list) {
        return;
    }
    std::string joined;
    for (std::size_t i = 0; i < list->size(); ++i) {
        const std::string field = "keywords[" + std::to_string(i) + "]";
        std::string keyword;
        if (!reader.CheckedText((*list)[i], field, false, keyword)) {
            continue;
        }
        // Requests are matched word by word, so a keyword of two words would match either.
        const std::vector<std::string> words = CampaignMatcher::Words(keyword);
        // Commas and '*' are refused even within one word because they are the separator and the
        // wildcard of Campaign::keywords.
        if (words.size() != 1 || keyword.find_first_of(",*") != std::string::npos) {
            reader.Fail(field, "\"" + keyword + "\" must be one word (letters and digits); list words apart");
            continue;
        }
        joined += (joined.empty() ? "" : ",") + words[0];
    }
    c.keywords = joined;
}

void ReadWhere(CampaignReader& reader, const json& object, Campaign& c)
{
    bool anywhere = false;
    const bool saysAnywhere = reader.Bool(object, "anywhere", anywhere);
    // The area is read before the branch, so an area that is not an object is reported whichever
    // branch follows.
    const json* area = reader.Object(object, "", "area", false);
    // Only an explicit true selects anywhere; "anywhere": false is handled like an absent member,
    // so an area is then required.
    if (saysAnywhere && anywhere) {
        if (object.contains("area")) {
            reader.Fail("area", "a campaign shown anywhere has no area");
        }
        c.anywhere = true;
        return;
    }
    if (!object.contains("area")) {
        reader.Fail("area", "missing (or \"anywhere\": true)");
        return;
    }
    // The area is present but not an object: Object has already reported it.
    if (!area) {
        return;
    }
    reader.RefuseUnknown(*area, "area.", AREA_FIELDS, "an area");
    // Position's result is not needed here: its messages are already recorded, and the rest of the
    // area is still checked.
    reader.Position(*area, "area.", c.centre);
    const json* radius = reader.Member(*area, "area.", "radius_m", true);
    if (!radius) {
        return;
    }
    if (!radius->is_number()) {
        reader.Fail("area.radius_m", "must be a number, not " + JsonTypeName(*radius));
        return;
    }
    const double metres = radius->get<double>();
    // Half the Earth's circumference covers every place already.
    if (!std::isfinite(metres) || metres <= 0.0 || metres > 20037509.0) {
        reader.Fail("area.radius_m", "must be more than 0 and at most 20037509 metres");
        return;
    }
    c.radiusMetres = metres;
}

void ReadHalvex(CampaignReader& reader, const json& object, Campaign& c)
{
    // Every text is read before the actions below, which test phone, webUrl, wapUrl and couponCode
    // for the data an action needs.
    reader.Text(object, "", "intro", true, false, c.introText);
    reader.Text(object, "", "message", true, false, c.mainMessage);
    reader.Text(object, "", "coupon", false, true, c.couponCode);
    reader.Url(object, "web_url", false, c.webUrl);
    reader.Url(object, "wap_url", false, c.wapUrl);

    if (const json* store = reader.Object(object, "", "store", true)) {
        reader.RefuseUnknown(*store, "store.", STORE_FIELDS, "a store");
        reader.Text(*store, "store.", "name", true, false, c.storeName);
        reader.Text(*store, "store.", "address", true, false, c.address1);
        reader.Text(*store, "store.", "address2", false, true, c.address2);
        reader.Text(*store, "store.", "city", true, false, c.city);
        // State, zip and phone must be present but may be "", and an empty phone then blocks
        // PHONECALL.
        reader.Text(*store, "store.", "state", true, true, c.state);
        reader.Text(*store, "store.", "zip", true, true, c.zip);
        reader.Text(*store, "store.", "country", true, false, c.countryCode);
        reader.Text(*store, "store.", "phone", true, true, c.phone);
        reader.Position(*store, "store.", c.store);
        // An absent or refused store id falls back to "sf-" plus the public id, for example
        // "sf-shop-1"; ReadCampaign has already set publicId.
        if (!reader.Text(*store, "store.", "id", false, false, c.storeFrontId)) {
            c.storeFrontId = "sf-" + c.publicId;
        }
    }

    if (const json* actions = reader.List(object, "actions")) {
        // An empty list is reported but still walked, which does nothing.
        if (actions->empty()) {
            reader.Fail("actions", "must offer at least one action");
        }
        for (std::size_t i = 0; i < actions->size(); ++i) {
            const std::string field = "actions[" + std::to_string(i) + "]";
            std::string action;
            if (!reader.CheckedText((*actions)[i], field, false, action)) {
                continue;
            }
            // IMPRESSION and UNKNOWN are known action types, but not ones a Halvex ad may offer.
            if (!ActionTypes::IsKnown(action) || action == "IMPRESSION" || action == "UNKNOWN") {
                reader.Fail(field, "\"" + action +
                                       "\" is not an action a Halvex ad offers (LANDINGPAGE, STOREINFO, PHONECALL, "
                                       "WEBURL, WAPURL, MAP, ROUTE, ARRIVAL, COUPONCODE, USERSAVE, SMS)");
                continue;
            }
            const bool missingData = (action == "PHONECALL" && c.phone.empty()) ||
                                     (action == "WEBURL" && c.webUrl.empty()) ||
                                     (action == "WAPURL" && c.wapUrl.empty()) ||
                                     (action == "COUPONCODE" && c.couponCode.empty());
            if (missingData) {
                const char* needs = action == "PHONECALL" ? "store.phone"
                                    : action == "WEBURL"  ? "web_url"
                                    : action == "WAPURL"  ? "wap_url"
                                                          : "coupon";
                reader.Fail(field, action + " needs " + needs);
                continue;
            }
            // Only accepted actions are kept, in file order, which is the order in which they are
            // offered.
            c.actions.push_back(action);
        }
    }

    // Pictures are optional, and so is each of their members: Picture reads with required false.
    if (const json* pictures = reader.Object(object, "", "pictures", false)) {
        reader.RefuseUnknown(*pictures, "pictures.", PICTURE_FIELDS, "pictures");
        reader.Picture(*pictures, "pictures.", "banner", c.bannerFile);
        reader.Picture(*pictures, "pictures.", "landing", c.landingFile);
        reader.Picture(*pictures, "pictures.", "coupon", c.couponFile);
        reader.Picture(*pictures, "pictures.", "icon", c.iconFile);
    }
}

void ReadColour(CampaignReader& reader, const json& object, Campaign& c)
{
    std::string text;
    // An absent colour leaves the default colour in place.
    if (!reader.Text(object, "", "colour", false, false, text)) {
        return;
    }
    unsigned value = 0;
    int length = 0;
    // %n records how many characters sscanf consumed, so "#12G456" stops after two digits and is
    // refused.
    if (text.size() != 7 || text[0] != '#' || std::sscanf(text.c_str() + 1, "%6x%n", &value, &length) != 1 ||
        length != 6) {
        reader.Fail("colour", "must be #RRGGBB, for example #6D4C41");
        return;
    }
    c.colour = value;
}

// A text or image ad's click address travels between plain tags, as its texts do.
void PlainUrl(CampaignReader& reader, const json& object, Campaign& c)
{
    if (reader.Url(object, "click_url", true, c.webUrl) && c.webUrl.find_first_of("&<>\"") != std::string::npos) {
        reader.Fail("click_url", "must not hold & < > or \"");
    }
}

Campaign ReadCampaign(CampaignReader& reader, const json& object, std::set<std::string>& ids)
{
    Campaign c;
    // The id is read first, so the label names it in every later message and ReadHalvex can derive
    // the store id from it.
    if (reader.Text(object, "", "id", true, false, c.publicId)) {
        // An empty id never reaches this point, since Text refused it, so this covers the 1 to 64
        // range.
        bool valid = c.publicId.size() <= 64;
        for (char ch : c.publicId) {
            valid = valid && IsIdCharacter(ch);
        }
        if (!valid) {
            reader.Fail("id", "must be 1 to 64 letters, digits, '-', '_' or '.'");
        } else {
            // The label takes the id only once it is well formed; a reserved or duplicate id is
            // still reported under it.
            reader.SetId(c.publicId);
            // Only a valid, unreserved id enters the set, so a duplicate is reported on its second
            // and every later use.
            if (c.publicId.rfind(CampaignFile::RESERVED_ID_PREFIX, 0) == 0) {
                reader.Fail("id", std::string("ids beginning with \"") + CampaignFile::RESERVED_ID_PREFIX +
                                      "\" are the test ads'");
            } else if (!ids.insert(c.publicId).second) {
                reader.Fail("id", "another campaign of the file has this id");
            }
        }
    }

    std::string type;
    bool typeKnown = false;
    if (reader.Text(object, "", "type", true, false, type)) {
        typeKnown = AdKindFromName(type, c.kind);
        if (!typeKnown) {
            reader.Fail("type", "\"" + type + "\" is not text, image or halvex");
        }
    }
    for (auto it = object.begin(); it != object.end(); ++it) {
        const std::string& key = it.key();
        const bool known = Among(key, COMMON_FIELDS) ||
                           (typeKnown && ((c.kind == AdKind::Text && Among(key, TYPE_FIELDS_TEXT)) ||
                                          (c.kind == AdKind::Image && Among(key, TYPE_FIELDS_IMAGE)) ||
                                          (c.kind == AdKind::Halvex && Among(key, TYPE_FIELDS_HALVEX))));
        // With an unknown type, a field of any type is let through, so a bad type gives one
        // message instead of one per type field; only names no type knows are reported. With a
        // known type, another type's field is reported by name.
        if (!known && (typeKnown || !(Among(key, TYPE_FIELDS_TEXT) || Among(key, TYPE_FIELDS_IMAGE) ||
                                      Among(key, TYPE_FIELDS_HALVEX)))) {
            reader.Fail(key, typeKnown ? "not a field of a " + type + " campaign" : "not a field of a campaign");
        }
    }

    // Text and image campaigns take the advertiser as a plain text (see PlainText), while a Halvex
    // advertiser may hold the characters plain tags refuse.
    if (c.kind == AdKind::Text || c.kind == AdKind::Image) {
        reader.PlainText(object, "advertiser", true, c.advertiserName);
    } else {
        reader.Text(object, "", "advertiser", true, false, c.advertiserName);
    }
    ReadKeywords(reader, object, c);
    ReadWhere(reader, object, c);
    std::string expires;
    // The expiry is required; ParseTime writes endsAt only on success.
    if (reader.Text(object, "", "expires", true, false, expires) && !CampaignFile::ParseTime(expires, c.endsAt)) {
        reader.Fail("expires", "\"" + expires + "\" is not a date and time like 2099-12-31T23:59:59");
    }
    reader.Bool(object, "active", c.active);
    ReadColour(reader, object, c);

    // The common fields above are checked even with no known type, so one pass reports as much as
    // it can.
    if (!typeKnown) {
        return c;
    }
    switch (c.kind) {
    case AdKind::Text:
        reader.PlainText(object, "text", true, c.adText);
        PlainUrl(reader, object, c);
        break;
    case AdKind::Image: {
        reader.Picture(object, "", "picture", c.bannerFile);
        reader.Text(object, "", "text", false, false, c.adText);
        // contains is used rather than the read results, so a present but refused picture or text
        // is reported once, by its own reader.
        if (!object.contains("picture") && !object.contains("text")) {
            reader.Fail("picture", "missing (or a \"text\" to draw the banner from)");
        }
        PlainUrl(reader, object, c);
        break;
    }
    case AdKind::Halvex:
        ReadHalvex(reader, object, c);
        break;
    }
    return c;
}

// Reads the Linux /proc/self/exe link and returns the folder of the program's file; readlink adds
// no terminating zero, hence the explicit length, and a failed read gives an empty text.
std::string FolderOfProgram()
{
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (length <= 0) {
        return std::string();
    }
    return fs::path(std::string(path, static_cast<std::size_t>(length))).parent_path().string();
}

}  // namespace

// Accepts exactly "YYYY-MM-DDThh:mm:ss" with an optional trailing 'Z', read as UTC either way.
bool CampaignFile::ParseTime(const std::string& text, std::time_t& when)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, used = 0;
    if (text.size() < 19 || text.size() > 20 || (text.size() == 20 && text[19] != 'Z') || text[4] != '-' ||
        text[7] != '-' || text[10] != 'T' || text[13] != ':' || text[16] != ':') {
        return false;
    }
    // Each digit position is checked first because sscanf's %d would also take a sign or leading
    // space, such as "+1" as a month.
    for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18}) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
    }
    // used must be 19, so the scan ends right before any trailing 'Z'.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &year, &month, &day, &hour, &minute, &second,
                    &used) != 6 ||
        used != 19) {
        return false;
    }
    // Days above a month's length are left to the check after timegm; a second of 60 is refused,
    // and years before 1970 are refused as well.
    if (year < 1970 || month < 1 || month > 12 || day < 1 || hour > 23 || minute > 59 || second > 59) {
        return false;
    }
    std::tm parts{};
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    const std::time_t seconds = timegm(&parts);
    // timegm carries 31 April over into May: such a day does not exist.
    if (parts.tm_mday != day || parts.tm_mon != month - 1) {
        return false;
    }
    when = seconds;
    return true;
}

// Looks for the installed sample file under the share folder beside the program's own folder, so a
// program in /usr/local/bin is looked for under /usr/local/share; failing that, returns builtIn
// unchanged.
std::string CampaignFile::DefaultPath(const std::string& builtIn)
{
    const std::string folder = FolderOfProgram();
    if (!folder.empty()) {
        const fs::path installed = fs::path(folder).parent_path() / "share/tavro/campaigns/sample.json";
        std::error_code ec;
        if (fs::is_regular_file(installed, ec)) {
            return installed.string();
        }
    }
    return builtIn;
}

CampaignFile CampaignFile::Read(const std::string& path)
{
    CampaignFile file;
    file.path = path;
    std::ifstream in(path, std::ios::binary);
    std::error_code ec;
    if (!in || fs::is_directory(path, ec)) {
        file.errors.push_back(path + ": cannot read the campaign file");
        return file;
    }
    // The size is checked before the whole text is read into memory; a size that cannot be read is
    // reported as too large too.
    const std::uintmax_t size = fs::file_size(path, ec);
    if (ec || size > MAX_FILE_BYTES) {
        // The figure shown is MAX_FILE_BYTES in whole MiB, rounded down.
        file.errors.push_back(path + ": larger than " + std::to_string(MAX_FILE_BYTES / (1024 * 1024)) + " MiB");
        return file;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    json document;
    try {
        document = json::parse(text);
    } catch (const json::exception& e) {
        // The parser says where: "parse error at line 3, column 5: ...".
        const std::string what = e.what();
        // The library's messages begin with a bracketed tag such as
        // "[json.exception.parse_error.101] "; the text after "] " is kept, or the whole message
        // when there is no tag.
        const std::size_t bracket = what.find("] ");
        file.errors.push_back(path + ": not valid JSON: " +
                              (bracket == std::string::npos ? what : what.substr(bracket + 2)));
        return file;
    }
    if (!document.is_object() || !document.contains("campaigns")) {
        file.errors.push_back(path + ": must be an object with a \"campaigns\" list: {\"campaigns\": [...]}");
        return file;
    }
    // Unknown top-level members are reported without stopping, so the campaigns' own messages are
    // gathered too.
    for (auto it = document.begin(); it != document.end(); ++it) {
        if (it.key() != "campaigns" && it.key() != "description") {
            file.errors.push_back(path + ": " + it.key() + ": not a field of a campaign file (campaigns, description)");
        }
    }
    if (document.contains("description") && !document["description"].is_string()) {
        file.errors.push_back(path + ": description: must be a text");
    }
    const json& list = document["campaigns"];
    if (!list.is_array()) {
        file.errors.push_back(path + ": campaigns: must be a list [...], not " + JsonTypeName(list));
        return file;
    }
    if (list.size() > MAX_CAMPAIGNS) {
        file.errors.push_back(path + ": campaigns: more than " + std::to_string(MAX_CAMPAIGNS) + " campaigns");
        return file;
    }

    // The folder is made absolute and canonical, so Picture compares it with resolved picture
    // paths in one form.
    const fs::path folder = fs::weakly_canonical(fs::absolute(path, ec), ec).parent_path();
    std::set<std::string> ids;
    for (std::size_t i = 0; i < list.size(); ++i) {
        // A fresh reader for each entry gives it its own label, while all of them append to
        // file.errors.
        CampaignReader reader(file, folder, i, file.errors);
        // An entry that is not an object is reported and skipped, and later entries are still
        // read.
        if (!list[i].is_object()) {
            reader.Fail("campaign", "must be an object {...}, not " + JsonTypeName(list[i]));
            continue;
        }
        file.campaigns.push_back(ReadCampaign(reader, list[i], ids));
    }
    // Any message, including a top-level one from above, drops every campaign: callers get all of
    // the campaigns or none.
    if (!file.errors.empty()) {
        file.campaigns.clear();
    }
    return file;
}

}  // namespace adserver
