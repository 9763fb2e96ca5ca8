#include "AnswerWriter.h"

#include "ActionTypes.h"
#include "UtcTime.h"

#include <cmath>
#include <cstdio>

namespace adserver {
namespace {

const char* const DECLARATION = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// An element whose whole content is one CDATA section: the form the library's
// "<name><![CDATA[" ... "]]></name>" search expects.
void AppendCdataElement(std::string& out, const char* name, const std::string& value)
{
    out += '<';
    out += name;
    out += '>';
    out += AnswerWriter::Cdata(value);
    out += "</";
    out += name;
    out += '>';
}

void AppendTextElement(std::string& out, const char* name, const std::string& value)
{
    out += '<';
    out += name;
    out += '>';
    out += AnswerWriter::Escape(value);
    out += "</";
    out += name;
    out += '>';
}

// The answer format carries a store's position in whole millionths of a degree
// ("39951500" for 39.9515 degrees), which is what the library's position reading expects.
std::string Millionths(double degrees)
{
    return std::to_string(std::llround(degrees * 1e6));
}

const std::string& ActionData(const Campaign& c, const std::string& action)
{
    if (action == "PHONECALL") {
        return c.phone;
    }
    return action == "WAPURL" ? c.wapUrl : c.webUrl;
}

}  // namespace

std::string AnswerWriter::Escape(const std::string& text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

std::string AnswerWriter::Cdata(const std::string& text)
{
    // A "]]>" inside would end the section; split it over two sections so the XML stays
    // well formed. The store refuses such texts, as the library's search would cut them.
    std::string out = "<![CDATA[";
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("]]>", start)) != std::string::npos; start = end + 2) {
        out.append(text, start, end + 2 - start);
        out += "]]><![CDATA[";
    }
    out.append(text, start, std::string::npos);
    out += "]]>";
    return out;
}

std::string AnswerWriter::ExpiryDate(std::time_t when)
{
    return UtcTime::Format(when, "%04d.%02d.%02d.%02d.%02d.%02d");
}

std::string AnswerWriter::ImageTypeText(PictureKind kind)
{
    return std::to_string(static_cast<int>(kind)) + "-" + PictureKindName(kind);
}

std::string AnswerWriter::Configuration(int intervalSeconds)
{
    return std::string(DECLARATION) + "<HalVexQexConfig><TimeIntervalToShowAd>" + std::to_string(intervalSeconds) +
           "</TimeIntervalToShowAd></HalVexQexConfig>\n";
}

std::string AnswerWriter::Error(const std::string& message)
{
    std::string out = DECLARATION;
    out += "<ad type=\"error\">";
    AppendTextElement(out, "message", message);
    out += "</ad>\n";
    return out;
}

std::string AnswerWriter::TextAd(const Campaign& campaign)
{
    // The library reads these two elements by plain text search without entity decoding:
    // escaped characters would reach it as entities, which is why the catalog keeps to
    // plain texts and addresses.
    std::string out = DECLARATION;
    out += "<ad type=\"text\">";
    AppendTextElement(out, "text", campaign.adText);
    AppendTextElement(out, "clickurl", campaign.webUrl);
    out += "</ad>\n";
    return out;
}

std::string AnswerWriter::ImageAd(const Campaign& campaign, const std::string& pictureUrl, PictureSize size)
{
    std::string out = DECLARATION;
    out += "<ad type=\"image\">";
    AppendTextElement(out, "url", pictureUrl);
    AppendTextElement(out, "alt", campaign.advertiserName);
    AppendTextElement(out, "width", std::to_string(size.width));
    AppendTextElement(out, "height", std::to_string(size.height));
    AppendTextElement(out, "clickurl", campaign.webUrl);
    out += "</ad>\n";
    return out;
}

std::string AnswerWriter::HalvexAd(const Campaign& c, const std::vector<HalvexPicture>& pictures)
{
    std::string out = DECLARATION;
    out += "<ad type=\"halvex\"><xhtml><ilapresponse><message>\n";

    out += "<campaign>";
    AppendCdataElement(out, "campaignid", CampaignIdText(c));
    AppendCdataElement(out, "advertisername", c.advertiserName);
    AppendCdataElement(out, "introtext", c.introText);
    AppendCdataElement(out, "mainmessagetext", c.mainMessage);
    AppendCdataElement(out, "expirydate", ExpiryDate(c.endsAt));
    AppendCdataElement(out, "couponcode", c.couponCode);
    out += "</campaign>\n";

    // The store's own name is the only "name" element of the answer: the library takes the
    // first one it finds.
    out += "<storefront>";
    AppendCdataElement(out, "storefrontid", c.storeFrontId);
    AppendCdataElement(out, "name", c.storeName);
    AppendCdataElement(out, "addr1", c.address1);
    AppendCdataElement(out, "addr2", c.address2);
    AppendCdataElement(out, "addrcity", c.city);
    AppendCdataElement(out, "addrstate", c.state);
    AppendCdataElement(out, "addrzip", c.zip);
    AppendCdataElement(out, "countrycode", c.countryCode);
    AppendCdataElement(out, "phone", c.phone);
    AppendCdataElement(out, "latitude", Millionths(c.store.latitude));
    AppendCdataElement(out, "longitude", Millionths(c.store.longitude));
    out += "</storefront>\n";

    // No other element may come between the pictures: the library stops at the first sibling
    // that is not an image.
    for (const HalvexPicture& picture : pictures) {
        out += "<image>";
        AppendTextElement(out, picture.form == HalvexPicture::Form::Data ? "data" : "url", picture.content);
        AppendTextElement(out, "width", std::to_string(picture.size.width));
        AppendTextElement(out, "height", std::to_string(picture.size.height));
        AppendTextElement(out, "type", ImageTypeText(picture.kind));
        out += "</image>\n";
    }

    out += "<callstoaction>";
    for (const std::string& action : c.actions) {
        out += "<calltoaction>";
        AppendCdataElement(out, "action", action);
        // The library finds an action's data as the "data" element right after its action.
        if (ActionTypes::CarriesData(action)) {
            AppendCdataElement(out, "data", ActionData(c, action));
        }
        out += "</calltoaction>";
    }
    out += "</callstoaction>\n";

    out += "</message></ilapresponse></xhtml></ad>\n";
    return out;
}

std::string AnswerWriter::ReportAccepted(const std::string& endUserId)
{
    std::string out = DECLARATION;
    out += "<enduseractions>";
    AppendCdataElement(out, "enduserid", endUserId);
    out += "</enduseractions>\n";
    return out;
}

std::string AnswerWriter::ReportRejected(const std::string& message)
{
    std::string out = DECLARATION;
    out += "<enduseractions>";
    AppendTextElement(out, "error", message);
    out += "</enduseractions>\n";
    return out;
}

}  // namespace adserver
