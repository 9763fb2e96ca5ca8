#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ToolsText {

// The parameters of a request's query string, decoded.
//
// The library percent-encodes every value it inserts and writes a blank as %20, never as
// "+", so a "+" here is a literal plus sign (a telephone number's, for instance).
class QueryString {
public:
    // Splits at "&" and at the first "=" of each pair and percent-decodes names and values.
    // Nothing when an escape is malformed ("%" not followed by two hex digits).
    static std::optional<QueryString> Parse(std::string_view query);

    // Decodes %XX escapes; false for a malformed escape.
    static bool PercentDecode(std::string_view text, std::string& decoded);

    // The value of the first parameter with this exact name, or null. Later repetitions
    // are ignored, so a repeated name cannot override what came first.
    const std::string* Find(std::string_view name) const;

    // The value, or the fallback when the parameter is missing.
    std::string Get(std::string_view name, std::string_view fallback = {}) const;

private:
    std::vector<std::pair<std::string, std::string>> m_params;
};

}  // namespace ToolsText
