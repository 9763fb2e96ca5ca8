#pragma once

#include <string_view>

namespace adserver {

// The end-user action texts of the protocol: the typ of a report and the action of a Halvex
// ad's call to action.
class ActionTypes {
public:
    static bool IsKnown(std::string_view text);
    // PHONECALL, WEBURL and WAPURL come with data (a telephone number, an address); the
    // library reads it from the data element right after the action.
    static bool CarriesData(std::string_view text);
};

}  // namespace adserver
