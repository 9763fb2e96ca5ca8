#pragma once

#include <string>

namespace ToolsText {

// Texts as JSON string literals, for the ad server's /stats and the simulator's events alike.
class JsonText {
public:
    // A JSON string literal, quotes included. Bytes that are not UTF-8 become U+FFFD so the
    // document stays valid JSON; control characters are escaped.
    static std::string Quote(const std::string& text);

    JsonText() = delete;
};

}  // namespace ToolsText
