/*
 * Turns an answer from the ad server into an AdAnswer. ClassifyAnswer takes the type from the
 * root's type attribute or, if there is none, from a config element, and ReadAdAnswer then fills
 * only the fields of that type. A Halvex ad is read through the tables: its text fields and action
 * data by plain text search, then its pictures and call-to-action data from a rapidxml parse. That
 * parse rewrites the answer in place, which is why the answer is taken by non-const reference and
 * searched first. StoreHalvexAd moves a read ad into another record using the same tables, so
 * reading and storing cover the same members.
 */
#include "AdAnswer.h"

#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include <rapidxml/rapidxml.hpp>

#include "QEXBase64.h"
#include "QEXRequestHandler.h"
#include "QEXUtil.h"
#include "TextSpan.h"
#include "XMLUtil.h"
#include "vuna/base/Integer.h"
#include "vuna/base/StringUtil.h"
#include "vuna/graphics/Bitmap.h"
#include "xmlguard/XMLNestingDepth.h"

namespace Tavro {

namespace {

// The server writes the ad type as the first attribute of the root: <ad type="halvex">.
const std::string OPEN_TAG = "<ad type=\"";
const std::string CLOSE_TAG = "\">";
const std::string CONFIG_OPEN_TAG = "<HalVexQexConfig>";
const std::string CONFIG_CLOSE_TAG = "</HalVexQexConfig>";
const std::string TIMER_CONFIG_OPEN_TAG = "<TimeIntervalToShowAd>";
const std::string TIMER_CONFIG_CLOSE_TAG = "</TimeIntervalToShowAd>";

// A Halvex ad's single-valued fields: the element (an index into
// enHalvexXmlParserNodeNameParameterType) and the record's field, in the
// order they are read.
struct HalvexField {
    // An index into enHalvexXmlParserNodeNameParameterType, which gives the element's name.
    int element;
    std::string QEXEndUserCheckinResponse::*member;
    // Set for the numeric fields, which become "0" when the element is empty or missing.
    bool zeroWhenEmpty;
};

// The entries follow the read order, not the index order: 16 comes before 13, and 15 before 14.
const HalvexField HALVEX_FIELDS[] = {
    {0, &QEXEndUserCheckinResponse::m_advertiserName, false},
    {1, &QEXEndUserCheckinResponse::m_introText, false},
    {2, &QEXEndUserCheckinResponse::m_mainMessageText, false},
    {3, &QEXEndUserCheckinResponse::m_expiryDate, false},
    {4, &QEXEndUserCheckinResponse::m_campaignId, false},
    {5, &QEXEndUserCheckinResponse::m_storeFrontId, true},
    {6, &QEXEndUserCheckinResponse::m_couponCode, false},
    {7, &QEXEndUserCheckinResponse::m_storeFrontName, false},
    {8, &QEXEndUserCheckinResponse::m_address1, false},
    {9, &QEXEndUserCheckinResponse::m_address2, false},
    {10, &QEXEndUserCheckinResponse::m_addressCity, false},
    {11, &QEXEndUserCheckinResponse::m_addressState, false},
    {12, &QEXEndUserCheckinResponse::m_addressZip, false},
    {16, &QEXEndUserCheckinResponse::m_addressCountryCode, false},
    {13, &QEXEndUserCheckinResponse::m_addressPhone, false},
    {15, &QEXEndUserCheckinResponse::m_latitude, true},
    {14, &QEXEndUserCheckinResponse::m_longitude, true},
};

// The data of the WAPURL, WEBURL and PHONECALL actions (entries of
// enUserActionType), in the order they are read.
struct HalvexActionData {
    // An index into enUserActionType.
    int action;
    std::string QEXEndUserCheckinResponse::*member;
};

const HalvexActionData HALVEX_ACTION_DATA[] = {
    {10, &QEXEndUserCheckinResponse::m_AdWapURL},
    {9, &QEXEndUserCheckinResponse::m_AdWebURL},
    {8, &QEXEndUserCheckinResponse::m_actionTypePhoneCall},
};

// The pictures, by the kind the tree walk is asked for.
struct HalvexPicture {
    EHalvexImageType type;
    Osp::Graphics::Bitmap* QEXEndUserCheckinResponse::*member;
};

const HalvexPicture HALVEX_PICTURES[] = {
    {bannerImage, &QEXEndUserCheckinResponse::m_pBannerBmp},
    {landingPageImage, &QEXEndUserCheckinResponse::m_pLandingPageBmp},
    {couponImage, &QEXEndUserCheckinResponse::m_pCouponBmp},
    {iconImage, &QEXEndUserCheckinResponse::m_pIconBmp},
};

// Compares the type text with the first four enAdType names; a match at index i gives EAdType i +
// 1, so a match on enAdType[2] yields 3. An ad tag with an unknown type is an error, without
// trying the config check. Without an ad tag, the answer is config if the config element is
// present, and an error otherwise.
EAdType ClassifyAnswer(const std::string& answer)
{
    std::string typeText;
    if (FindSpan(answer, OPEN_TAG, CLOSE_TAG, typeText)) {
        for (int i = 0; i < 4; ++i) {
            if (typeText == enAdType[i]) {
                return static_cast<EAdType>(i + 1);
            }
        }
        return error;
    }
    std::string ignored;
    return FindSpan(answer, CONFIG_OPEN_TAG, CONFIG_CLOSE_TAG, ignored) ? config : error;
}

// A size that is not a decimal integer counts as unknown (0).
int ParseSize(const std::string& answer)
{
    // "120" gives 120; a text such as "12px", or one that is not UTF-8, gives 0.
    Osp::Base::String converted;
    int value = 0;
    if (IsFailed(Osp::Base::Utility::StringUtil::Utf8ToString(answer, converted)) ||
        IsFailed(Osp::Base::Integer::Parse(converted, value))) {
        return 0;
    }
    return value;
}

void ReadImageAd(const std::string& answer, QEXEndUserCheckinResponse& ad)
{
    ad.m_imageAdWidth = ParseSize(QEXUtil::GetImageAdNodeDataFromXML(answer, enImageAdNodeNameParameterType[2]));
    ad.m_imageAdHeight = ParseSize(QEXUtil::GetImageAdNodeDataFromXML(answer, enImageAdNodeNameParameterType[3]));
    ad.m_advertiserName = QEXUtil::GetImageAdNodeDataFromXML(answer, enImageAdNodeNameParameterType[1]);
    ad.m_imageAdImageURL = QEXUtil::GetImageAdNodeDataFromXML(answer, enImageAdNodeNameParameterType[0]);
    ad.m_AdWebURL = QEXUtil::GetImageAdNodeDataFromXML(answer, enImageAdNodeNameParameterType[4]);
}

}  // namespace

// Fills ad from a Halvex answer and leaves the answer's text changed by the parse.
void ReadHalvexAd(std::string& answer, QEXEndUserCheckinResponse& ad)
{
    // The plain text searches first: the parse below changes the text.
    for (const HalvexField& field : HALVEX_FIELDS) {
        std::string value =
            QEXUtil::GetHalvexAdNodeDataFromXML(answer, enHalvexXmlParserNodeNameParameterType[field.element]);
        // An empty numeric field becomes "0", so the record holds a parsable number.
        if (value.empty() && field.zeroWhenEmpty) {
            value = "0";
        }
        ad.*field.member = std::move(value);
    }
    for (const HalvexActionData& data : HALVEX_ACTION_DATA) {
        ad.*data.member = QEXUtil::GetHalvexAdActionTypeFromXML(answer, enUserActionType[data.action]);
    }
    // The WAP flag is set whenever a WAP URL was found.
    ad.m_bIsUsingWAPUrl = !ad.m_AdWapURL.empty();

    // An answer that cannot be parsed (or nests too deep to try) is an ad
    // without pictures and actions.
    std::unique_ptr<rapidxml::xml_document<>> document(new (std::nothrow) rapidxml::xml_document<>());
    rapidxml::xml_node<>* message = nullptr;
    // The parse is tried only if the document was allocated and the nesting depth is within the
    // limit; otherwise message stays null.
    if (document != nullptr && xmlguard::NestingDepth(answer.c_str()) <= xmlguard::MAX_NESTING_DEPTH) {
        try {
            document->parse<0>(&answer[0]);  // zero-terminated, as every std::string
            // The message node is looked up along the path ad/xhtml/ilapresponse/message.
            message = util::xml::AdNodeAtPath(document.get(), "ad", "xhtml", "ilapresponse", "message");
        } catch (const rapidxml::parse_error&) {
            message = nullptr;
        } catch (const std::bad_alloc&) {
            message = nullptr;
        }
    }
    for (const HalvexPicture& picture : HALVEX_PICTURES) {
        const char* encoded = QEXUtil::GetHalvexImageDataFromXML(message, picture.type);
        // A null encoding is decoded with length 0.
        const std::string bytes = QEXBase64::base64_decode(encoded, encoded != nullptr ? std::strlen(encoded) : 0);
        // Any bitmap left in the record is deleted before it is replaced.
        delete (ad.*picture.member);
        ad.*picture.member = QEXUtil::ImageDataToBuffer(bytes.data(), static_cast<int>(bytes.size()));
    }
    ad.m_clickActionResponseTypes = QEXUtil::GetHalvexCalltoActionDataFromXML(message, nonImageActionType);
}

// Moves every tabled field, the WAP flag, the pictures and the actions from from into to. The
// picture pointers are handed over and nulled in from, so afterwards only to points at them.
void StoreHalvexAd(QEXEndUserCheckinResponse& from, QEXEndUserCheckinResponse& to)
{
    for (const HalvexField& field : HALVEX_FIELDS) {
        to.*field.member = std::move(from.*field.member);
    }
    for (const HalvexActionData& data : HALVEX_ACTION_DATA) {
        to.*data.member = std::move(from.*data.member);
    }
    to.m_bIsUsingWAPUrl = from.m_bIsUsingWAPUrl;
    // The earlier ad's pictures may still be on the banner; its label keeps
    // its own copy, so they can go now.
    for (const HalvexPicture& picture : HALVEX_PICTURES) {
        delete (to.*picture.member);
        to.*picture.member = from.*picture.member;
        from.*picture.member = nullptr;
    }
    to.m_clickActionResponseTypes = std::move(from.m_clickActionResponseTypes);
}

// Each type fills only its own fields; the error type leaves ad as it was.
void ReadAdAnswer(std::string& answer, AdAnswer& out)
{
    out.type = ClassifyAnswer(answer);
    QEXEndUserCheckinResponse& ad = out.ad;
    switch (out.type) {
    case text:
        ad.m_advertiserName = QEXUtil::GetTextAdTextDataFromXML(answer);
        ad.m_AdWebURL = QEXUtil::GetAdUrlDataFromXML(answer);
        break;
    case image:
        ReadImageAd(answer, ad);
        break;
    case halvex:
        // An empty Halvex ad stops here, without the expiry check.
        out.halvexEmpty = QEXUtil::IsHalvexAdNodeDataEmpty(answer);
        if (out.halvexEmpty) {
            break;
        }
        // The expiry date is element 3, the one HALVEX_FIELDS stores as m_expiryDate. An expired
        // ad leaves the record's fields unread.
        out.halvexExpired = QEXUtil::IsAdExpired(
            QEXUtil::GetHalvexAdNodeDataFromXML(answer, enHalvexXmlParserNodeNameParameterType[3]));
        if (!out.halvexExpired) {
            ReadHalvexAd(answer, ad);
        }
        break;
    case config:
        // hasInterval tells whether the interval element was found; intervalText is its text.
        out.hasInterval = FindSpan(answer, TIMER_CONFIG_OPEN_TAG, TIMER_CONFIG_CLOSE_TAG, out.intervalText);
        break;
    case error:
        break;
    }
}

}  // namespace Tavro
