#pragma once
// The codes of the ad protocol and, beside each, the texts under which the
// codes travel in requests and in the server's XML. The enumerators are plain
// names at global scope (the protocol's lower-case ad types included) because
// every module of the library spells them that way; the tables are constant
// data, fixed at compile time, so they exist before any library code runs.

#include <string>

// How a picture is delivered.
enum EImageType : unsigned char {
    BINARY = 0,
    URL = 1,
};

// Content size codes.
enum ESizesTypeCode : unsigned short {
    SmallIntroIcon = 1,
    MediumIntroIcon = 2,
    LargeIntroIcon = 3,
    XLargeIntroIcon = 4,
    SmallBanner = 101,
    MediumBanner = 102,
    LargeBanner = 103,
    XLargeBanner = 104,
    SmallMainImage = 201,
    MediumMainImage = 202,
    LargeMainImage = 203,
    XLargeMainImage = 204,
    SmallCouponImage = 301,
    MediumCouponImage = 302,
    LargeCouponImage = 303,
    XLargeCouponImage = 304,
    IntroAudio = 1001,
    MainAudio = 1002,
};

// End-user actions reported to the ad server.
enum EUserActionType : unsigned char {
    IMPRESSION = 1,
    LANDINGPAGE = 2,
    STOREINFO = 3,
    MAP = 4,
    ROUTE = 5,
    ARRIVAL = 6,
    COUPONCODE = 7,
    USERSAVE = 8,
    PHONECALL = 9,
    WEBURL = 10,
    WAPURL = 11,
    SMS = 12,
    UNKNOWN = 13,
};

// Kinds of ad-server answer.
enum EAdType : unsigned char {
    error = 1,
    text = 2,
    image = 3,
    halvex = 4,
    config = 5,
};

static_assert(sizeof(EImageType) == 1, "image types travel as one byte");
static_assert(sizeof(ESizesTypeCode) == 2, "size codes are 16-bit");
static_assert(sizeof(EUserActionType) == 1, "action types travel as one byte");
static_assert(sizeof(EAdType) == 1, "ad types travel as one byte");

// Entry i is the decimal text of the i-th size code in enumerator order, so
// 1001 and 1002 sit at indices 16 and 17.
inline constexpr const char* enSizesTypeCode[18] = {
    "1",   "2",   "3",   "4",   "101", "102", "103", "104",  "201",
    "202", "203", "204", "301", "302", "303", "304", "1001", "1002",
};

// The text of action type v is entry v - 1; value 0 has no text.
inline constexpr const char* enUserActionType[13] = {
    "IMPRESSION", "LANDINGPAGE", "STOREINFO", "MAP",    "ROUTE", "ARRIVAL", "COUPONCODE",
    "USERSAVE",   "PHONECALL",   "WEBURL",    "WAPURL", "SMS",   "UNKNOWN",
};

// The "a" parameter of a request: 0 check-in, 1 registration (unused), 2 action report.
inline constexpr const char* enRequestType[3] = {
    "endusercheckin",
    "enduserregistration",
    "enduseractions",
};

// The text of image type v is entry v.
inline constexpr const char* enImageType[2] = {"BINARY", "URL"};

// The text of ad type v is entry v - 1; config has none, because a
// configuration answer is recognised by its root element, not by a type text.
inline constexpr const char* enAdType[4] = {"error", "text", "image", "halvex"};

// Element names of a Halvex ad.
inline constexpr const char* enHalvexXmlParserNodeNameParameterType[18] = {
    "advertisername", "introtext", "mainmessagetext", "expirydate", "campaignid",  "storefrontid",
    "couponcode",     "name",      "addr1",           "addr2",      "addrcity",    "addrstate",
    "addrzip",        "phone",     "longitude",       "latitude",   "countrycode", "enduserid",
};

// Element names of an image ad.
inline constexpr const char* enImageAdNodeNameParameterType[5] = {"url", "alt", "width", "height", "clickurl"};

namespace Tavro {

// The ad type whose enAdType text equals typeText exactly (case-sensitive),
// searching entries 0 to 3 in order. False, leaving type alone, when no entry
// matches; config is never found this way.
bool AdTypeFromText(const std::string& typeText, EAdType& type);

}  // namespace Tavro
