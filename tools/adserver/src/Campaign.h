#pragma once

#include "GeoPosition.h"

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace adserver {

enum class AdKind { Text, Image, Halvex };

const char* AdKindName(AdKind kind);
bool AdKindFromName(const std::string& name, AdKind& kind);

// One advertising campaign: where and for which keywords it is shown, and everything its
// answer carries. Text and image ads use only the advertiser, text and web address; a Halvex
// ad carries the store front, coupon and offered actions too.
struct Campaign {
    std::int64_t id = 0;  // the row's; orders the rotation
    // The id the campaign file gives it; answers carry it as the campaign id and reports
    // come back with it. Empty for a campaign made in code: the row id stands in.
    std::string publicId;
    std::int64_t accountId = 0;
    AdKind kind = AdKind::Text;
    bool active = true;
    std::time_t endsAt = 0;  // seconds since the epoch, UTC; the Halvex expiry date

    GeoPosition centre;
    double radiusMetres = 0.0;
    bool anywhere = false;  // shown at every position, whatever the radius
    std::string keywords;   // comma-separated words; empty or "*" takes any keyword

    std::string advertiserName;
    std::string adText;  // the text ad's line
    std::string webUrl;  // click address of text and image ads, WEBURL data of Halvex ads
    std::string wapUrl;  // WAPURL data

    std::string introText;
    std::string mainMessage;
    std::string couponCode;
    std::string storeFrontId;
    std::string storeName;
    std::string address1;
    std::string address2;
    std::string city;
    std::string state;
    std::string zip;
    std::string countryCode;
    std::string phone;  // PHONECALL data
    GeoPosition store;
    // The store stands a few hundred metres from wherever the check-in comes from (test
    // ads); store holds nothing then.
    bool storeNearCheckin = false;

    std::vector<std::string> actions;  // action type texts in the order they are offered
    std::uint32_t colour = 0x1F5FAF;   // 0xRRGGBB, the main colour of its pictures

    // Picture files (absolute paths, PNG or JPEG) shown, fitted to the size asked for, in place
    // of the pictures drawn from the texts; empty: drawn.
    std::string bannerFile;
    std::string landingFile;
    std::string couponFile;
    std::string iconFile;
};

// The campaign id answers carry: the public id, or the row id when it has none.
std::string CampaignIdText(const Campaign& campaign);

}  // namespace adserver
