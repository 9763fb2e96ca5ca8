/*
 * Builds request targets for tests as strings. Credentials, Checkin and ActionReport carry
 * defaults that a test overrides field by field before handing them to ConfigTarget, CheckinTarget
 * or ActionTarget. Text values pass through Encode from ClientReader.h. Coordinates pass through
 * Fixed6 and are not encoded, since its output holds only digits, '-' and '.'. The default
 * credentials are the demo account's, so a test that sets none talks as that account.
 */
#pragma once

// Request targets laid out as the library builds them, every value percent-encoded.

#include "ClientReader.h"

#include <cstdio>
#include <string>

namespace adserver_test {

// "%f" prints six decimals, so 39.9526 becomes "39.952600" and -75.1652 becomes "-75.165200".
inline std::string Fixed6(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%f", value);
    return text;
}

struct Credentials {
    std::string name = "demo";
    std::string password = "demo-secret";
};

inline std::string ConfigTarget(const Credentials& credentials = {}, const std::string& partner = "acme")
{
    return "/rest/ad/xml?a=sdkconfigxml&clientName=" + Encode(credentials.name) +
           "&clientPassword=" + Encode(credentials.password) + "&partnerName=" + Encode(partner);
}

struct Checkin {
    std::string keywords;
    double latitude = 0.0;
    double longitude = 0.0;
    std::string device = "device-1";
    bool highResolution = true;
    std::string imageType = "binary";
    Credentials credentials;
    std::string partner = "acme";
};

// highResolution picks one of two fixed sets of size parameters. The comma between the two
// coordinates is written literally, not encoded.
inline std::string CheckinTarget(const Checkin& c)
{
    const char* sizes = c.highResolution ? "&bannerSizes=104&imageSizes=203&couponSizes=303&iconsizes=4"
                                         : "&bannerSizes=103&imageSizes=202&couponSizes=302&iconsizes=3";
    return "/rest/ad/xml?siteId=2158&keywords=" + Encode(c.keywords) + "&geoLocation=" + Fixed6(c.latitude) + "," +
           Fixed6(c.longitude) + "&partnerName=" + Encode(c.partner) + "&deviceSerialNum=" + Encode(c.device) +
           "&a=endusercheckin&clientName=" + Encode(c.credentials.name) +
           "&clientPassword=" + Encode(c.credentials.password) + sizes + "&imageType=" + Encode(c.imageType);
}

// latitude and longitude are strings sent exactly as given. requestLatitude and requestLongitude
// are doubles, formatted through Fixed6 into lat_req and lon_req.
struct ActionReport {
    bool impression = false;  // the form without a store-front id
    std::string latitude = "39.95";
    std::string longitude = "-75.16";
    std::string campaignId = "3";
    std::string storeFrontId = "sf-phl-01";
    std::string timeStamp = "2011.04.03.17.08.52";
    std::string actionType = "PHONECALL";
    std::string device = "device-1";
    std::string partner = "acme";
    Credentials credentials;
    double requestLatitude = 39.9526;
    double requestLongitude = -75.1652;
};

inline std::string ActionTarget(const ActionReport& r)
{
    std::string target = "/rest/ad/xml?a=enduseractions&lon=" + Encode(r.longitude) + "&lat=" + Encode(r.latitude) +
                         "&actioncount=1&cid=" + Encode(r.campaignId);
    // An impression report has no sid parameter at all.
    if (!r.impression) {
        target += "&sid=" + Encode(r.storeFrontId);
    }
    // For an impression, typ is IMPRESSION whatever actionType holds.
    target += "&tim=" + Encode(r.timeStamp) + "&typ=" + Encode(r.impression ? "IMPRESSION" : r.actionType) +
              "&prm=here&deviceSerialNum=" + Encode(r.device) + "&clientName=" + Encode(r.credentials.name) +
              "&clientPassword=" + Encode(r.credentials.password) + "&partnerName=" + Encode(r.partner) +
              "&lat_req=" + Fixed6(r.requestLatitude) + "&lon_req=" + Fixed6(r.requestLongitude);
    return target;
}

}  // namespace adserver_test
