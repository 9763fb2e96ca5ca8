#pragma once

#include <cstdint>
#include <string>

namespace adserver {

// A client account of the ad server: the credentials the library sends with every request
// and the rotation interval the configuration answer hands out.
struct Account {
    std::int64_t id = 0;
    std::string clientName;
    std::string clientPassword;
    int intervalSeconds = 30;
};

}  // namespace adserver
