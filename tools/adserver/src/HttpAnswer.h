#pragma once

#include <string>

namespace adserver {

// What the server sends back for one request, before HTTP framing.
struct HttpAnswer {
    unsigned status = 200;
    std::string contentType;
    std::string body;
};

}  // namespace adserver
