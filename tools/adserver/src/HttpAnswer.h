#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace adserver {

// What the server sends back for one request, before HTTP framing.
struct HttpAnswer {
    HttpAnswer() = default;
    HttpAnswer(unsigned status, std::string contentType, std::string body,
               std::shared_ptr<const std::string> sharedBody = nullptr)
        : status(status), contentType(std::move(contentType)), body(std::move(body)), sharedBody(std::move(sharedBody))
    {}

    unsigned status = 200;
    std::string contentType;
    std::string body;
    // When set, the body instead of body: one large answer sent to many clients is held once.
    std::shared_ptr<const std::string> sharedBody;
    // Header fields beyond those every answer carries (name, value).
    std::vector<std::pair<std::string, std::string>> headers;

    const std::string& Body() const { return sharedBody ? *sharedBody : body; }
};

}  // namespace adserver
