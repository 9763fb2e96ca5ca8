/*
 * Checks an action text against the protocol's fixed list by exact, case-sensitive comparison, and
 * names the three actions whose report or call to action is followed by data.
 */
#include "ActionTypes.h"

namespace adserver {

bool ActionTypes::IsKnown(std::string_view text)
{
    static const std::string_view ALL[] = {
        "IMPRESSION", "LANDINGPAGE", "STOREINFO", "MAP",    "ROUTE", "ARRIVAL", "COUPONCODE",
        "USERSAVE",   "PHONECALL",   "WEBURL",    "WAPURL", "SMS",   "UNKNOWN",
    };
    for (std::string_view action : ALL) {
        if (text == action) {
            return true;
        }
    }
    return false;
}

bool ActionTypes::CarriesData(std::string_view text)
{
    return text == "PHONECALL" || text == "WEBURL" || text == "WAPURL";
}

}  // namespace adserver
