// An arbitrary ad server answer through everything the answer handler does
// with it: the text searches for fields, ad type and expiry, then (after the
// nesting check) the parse and the walks for pictures and actions, each
// picture decoded from Base64 PNG; and the whole reading of an answer into
// its value, stored into a record as the handler stores it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include <rapidxml/rapidxml.hpp>

#include "AdAnswer.h"
#include "FuzzCheck.h"
#include "QEXBase64.h"
#include "QEXUtil.h"
#include "XMLUtil.h"
#include "vuna/base/Integer.h"
#include "vuna/base/String.h"
#include "vuna/base/StringUtil.h"
#include "xmlguard/XMLNestingDepth.h"

namespace {

using rapidxml::xml_node;
using Tavro::QEXUtil;

const char* const HALVEX_FIELDS[] = {
    "advertisername", "introtext",   "mainmessagetext", "expirydate", "campaignid", "storefrontid",
    "couponcode",     "name",        "addr1",           "addr2",      "addrcity",   "addrstate",
    "addrzip",        "countrycode", "phone",           "latitude",   "longitude",  "enduserid"};
const char* const IMAGE_AD_FIELDS[] = {"url", "alt", "width", "height", "clickurl"};
const char* const ACTION_TYPES[] = {"PHONECALL", "WEBURL", "WAPURL"};
// The handler asks for image types 1 to 4; the digits around them are tried
// as well, since the server's type text is read by its first digit.
const int FIRST_IMAGE_TYPE = 0;
const int LAST_IMAGE_TYPE = 9;
const int NON_IMAGE_ACTION_TYPE = 5;
// Bounds the walk over large replayed files; fuzzer inputs stay far below.
const std::size_t MAX_WALKED_ELEMENTS = 20000;

// Every text search gives a piece of the answer, or "".
void CheckSpan(const std::string& span, const std::string& answer)
{
    Require(answer.find(span) != std::string::npos, "a field is not a piece of the answer");
}

// The handler parses width and height with the platform's integer parse.
void ParseNumber(const std::string& text)
{
    Osp::Base::String converted;
    if (!IsFailed(Osp::Base::Utility::StringUtil::Utf8ToString(text, converted))) {
        int value = 0;
        Osp::Base::Integer::Parse(converted, value);
    }
}

void SearchFields(const std::string& answer)
{
    CheckSpan(QEXUtil::GetAdUrlDataFromXML(answer), answer);
    CheckSpan(QEXUtil::GetTextAdTextDataFromXML(answer), answer);
    for (const char* field : IMAGE_AD_FIELDS) {
        const std::string value = QEXUtil::GetImageAdNodeDataFromXML(answer, field);
        CheckSpan(value, answer);
        ParseNumber(value);
    }
    for (const char* field : HALVEX_FIELDS) {
        CheckSpan(QEXUtil::GetHalvexAdNodeDataFromXML(answer, field), answer);
    }
    for (const char* action : ACTION_TYPES) {
        CheckSpan(QEXUtil::GetHalvexAdActionTypeFromXML(answer, action), answer);
    }
    QEXUtil::IsHalvexAdNodeDataEmpty(answer);
    QEXUtil::IsAdExpired(QEXUtil::GetHalvexAdNodeDataFromXML(answer, "expirydate"));

    // The answer's first line as a name and as a date reaches what fixed
    // names cannot: names with '%', markers that overlap, odd dates.
    const std::string firstLine = answer.substr(0, std::min(answer.find('\n'), std::size_t(64)));
    CheckSpan(QEXUtil::GetImageAdNodeDataFromXML(answer, firstLine), answer);
    CheckSpan(QEXUtil::GetHalvexAdNodeDataFromXML(answer, firstLine), answer);
    CheckSpan(QEXUtil::GetHalvexAdActionTypeFromXML(answer, firstLine), answer);
    QEXUtil::IsAdExpired(firstLine);
}

// How many elements the parser held open at once, at least: an element with
// children was open while they were parsed.
std::size_t TreeDepth(const xml_node<>* root)
{
    std::size_t deepest = 0;
    std::vector<std::pair<const xml_node<>*, std::size_t>> pending{{root, 0}};
    while (!pending.empty()) {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        deepest = std::max(deepest, depth);
        for (const xml_node<>* child = node->first_node(); child != nullptr; child = child->next_sibling()) {
            if (child->type() == rapidxml::node_element && child->first_node() != nullptr) {
                pending.emplace_back(child, depth + 1);
            }
        }
    }
    return deepest;
}

// A picture lookup gives a zero-terminated text inside the parsed document,
// or an empty text.
void CheckPictureText(const char* picture, const std::vector<char>& document)
{
    Require(picture != nullptr, "a picture lookup gave null");
    const std::size_t length = std::strlen(picture);
    const auto at = reinterpret_cast<std::uintptr_t>(picture);
    const auto begin = reinterpret_cast<std::uintptr_t>(document.data());
    Require(length == 0 || (at >= begin && at + length < begin + document.size()),
            "a picture text lies outside the document");
}

// What the handler does with a picture's text.
void DecodePicture(const char* picture)
{
    const std::string bytes = Tavro::QEXBase64::base64_decode(picture);
    std::unique_ptr<Osp::Graphics::Bitmap> bitmap(
        QEXUtil::ImageDataToBuffer(bytes.data(), static_cast<int>(bytes.size())));
    if (bitmap != nullptr) {
        Require(bitmap->GetPixelFormat() == Osp::Graphics::BITMAP_PIXEL_FORMAT_ARGB8888,
                "an ad picture is not ARGB8888");
    }
}

// Every tree function from node, as the handler calls them on the message
// element.
void WalkFrom(const xml_node<>* node, const std::vector<char>& document, bool decodePictures)
{
    for (int imageType = FIRST_IMAGE_TYPE; imageType <= LAST_IMAGE_TYPE; ++imageType) {
        const char* picture = QEXUtil::GetHalvexImageDataFromXML(node, imageType);
        CheckPictureText(picture, document);
        if (decodePictures && imageType >= 1 && imageType <= 4) {
            DecodePicture(picture);
        }
    }
    QEXUtil::GetHalvexCalltoActionDataFromXML(node, NON_IMAGE_ACTION_TYPE);
    QEXUtil::GetHalvexAdStoreFrontidDataFromXML(node);
}

// The parser's recursion can be trusted with a text of at most this many
// '<': no more elements can be open at once.
const std::size_t MAX_TAGS_TO_PARSE_UNGUARDED = 2000;

void WalkTree(const std::string& answer)
{
    const std::size_t nesting = xmlguard::NestingDepth(answer);
    const bool readable = nesting != xmlguard::UNREADABLE_DEPTH;
    const bool smallEnough =
        static_cast<std::size_t>(std::count(answer.begin(), answer.end(), '<')) <= MAX_TAGS_TO_PARSE_UNGUARDED;
    if (nesting > xmlguard::MAX_NESTING_DEPTH && !smallEnough) {
        return;
    }
    std::vector<char> text(answer.begin(), answer.end());
    text.push_back('\0');
    rapidxml::xml_document<> document;
    try {
        document.parse<0>(text.data());
    } catch (const rapidxml::parse_error&) {
        // The scan reads as the parser does, so it saw the same error.
        Require(!readable, "the parser refused a text NestingDepth read");
        return;  // an answer without pictures or actions
    } catch (const std::bad_alloc&) {
        return;
    }
    Require(readable, "NestingDepth refused a text the parser reads");
    // An element without children leaves no trace of its depth in the tree
    // when it was written "<a></a>", so the scan may count one level more.
    const std::size_t treeDepth = TreeDepth(&document);
    Require(treeDepth <= nesting, "the parser nested deeper than NestingDepth said");
    Require(nesting <= treeDepth + 1, "NestingDepth counted levels the parser never opened");
    if (nesting > xmlguard::MAX_NESTING_DEPTH) {
        return;  // the handler never parses it
    }

    WalkFrom(Tavro::util::xml::AdNodeAtPath(&document, "ad", "xhtml", "ilapresponse", "message"), text, true);

    // Every element as the start: shapes no real answer has.
    std::vector<const xml_node<>*> pending{&document};
    for (std::size_t walked = 0; !pending.empty() && walked < MAX_WALKED_ELEMENTS; ++walked) {
        const xml_node<>* node = pending.back();
        pending.pop_back();
        WalkFrom(node, text, false);
        for (const xml_node<>* child = node->first_node(); child != nullptr; child = child->next_sibling()) {
            if (child->type() == rapidxml::node_element) {
                pending.push_back(child);
            }
        }
    }
}

// The answer read once into its value: every text it holds is a piece of the
// answer, every picture a bitmap of the library's format, and the value
// stores into a record and goes without leaving anything behind.
void ReadWhole(const std::string& answer)
{
    std::string text = answer;
    Tavro::AdAnswer value;
    Tavro::ReadAdAnswer(text, value);
    Require(value.type >= EAdType::error && value.type <= EAdType::config, "the answer's kind is out of range");
    const Tavro::QEXEndUserCheckinResponse& ad = value.ad;
    if (value.type == EAdType::text || value.type == EAdType::image) {
        CheckSpan(ad.m_advertiserName, answer);
        CheckSpan(ad.m_AdWebURL, answer);
    }
    if (value.type == EAdType::config && value.hasInterval) {
        CheckSpan(value.intervalText, answer);
    }
    if (value.type != EAdType::halvex || value.halvexEmpty || value.halvexExpired) {
        return;
    }
    Require(!ad.m_latitude.empty() && !ad.m_longitude.empty() && !ad.m_storeFrontId.empty(),
            "a Halvex ad's position or store front is empty, not \"0\"");
    for (const Osp::Graphics::Bitmap* picture :
         {ad.m_pBannerBmp, ad.m_pLandingPageBmp, ad.m_pCouponBmp, ad.m_pIconBmp}) {
        Require(picture == nullptr || picture->GetPixelFormat() == Osp::Graphics::BITMAP_PIXEL_FORMAT_ARGB8888,
                "an ad picture is not ARGB8888");
    }
    Tavro::QEXEndUserCheckinResponse record;
    Tavro::StoreHalvexAd(value.ad, record);
    Tavro::StoreHalvexAd(value.ad, record);  // a second store replaces the first's pictures
    Require(value.ad.m_pBannerBmp == nullptr && value.ad.m_pIconBmp == nullptr, "a stored picture stayed behind");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string answer(reinterpret_cast<const char*>(data), size);
    SearchFields(answer);
    WalkTree(answer);
    ReadWhole(answer);
    return 0;
}
