#pragma once
// What an ad server's answer to a check-in carries, field by field, read
// as the library reads it: each value is the first element of its name
// (inside its section, for a Halvex answer's campaign and store), a Halvex
// value the whole of its CDATA section, a text or image ad's value its text
// with the five XML entities decoded. For the device page's ad inspector:
// values are cut to MAX_VALUE_BYTES, the lists to MAX_LIST_ITEMS, and a
// picture carried inline is named by its size, not copied.

#include <cstddef>
#include <string>
#include <vector>

#include "JsonLine.h"

namespace VunaSim {

struct AdAction {
    std::string action;  // "MAP", "ROUTE" ...
    std::string data;    // the address or number it opens; "" when it carries none
};

struct AdPicture {
    std::string type;  // as the answer writes it: "1-banner"
    std::string width;
    std::string height;
    std::string source;  // its address, or "inline, N characters of Base64"
};

struct AdFields {
    static constexpr std::size_t MAX_VALUE_BYTES = 2048;
    static constexpr std::size_t MAX_LIST_ITEMS = 16;

    std::string type;  // the root's type attribute ("text", "image", "halvex", "error"); "" without one
    // Halvex
    std::string campaignId;
    std::string advertiser;  // also an image ad's alt text
    std::string intro;
    std::string message;  // also an error answer's message
    std::string expiry;   // "YYYY.MM.DD.hh.mm.ss", UTC
    std::string coupon;
    std::string storeId;
    std::string storeName;
    std::string address;  // the address lines, city, state and zip, as one line
    std::string country;
    std::string phone;
    std::string latitude;  // decimal degrees from the answer's millionths; "" when absent or not a number
    std::string longitude;
    std::vector<AdAction> actions;
    std::vector<AdPicture> pictures;
    // Text and image ads
    std::string text;
    std::string clickUrl;
    std::string pictureUrl;
    std::string width;
    std::string height;
    bool listsCut = false;  // more actions or pictures than MAX_LIST_ITEMS

    static AdFields Read(const std::string& body);
    // The fields that have a value, actions and pictures as arrays of objects.
    void AddTo(JsonLine& line) const;
};

}  // namespace VunaSim
