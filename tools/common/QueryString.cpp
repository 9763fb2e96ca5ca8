/*
 * Splits a query at '&' and at the first '=' of each pair, percent-decodes name and value, and
 * keeps the pairs in their original order in m_params. Parsing fails as a whole at the first
 * malformed escape. Find scans linearly and returns the first exact match, and Get copies that
 * match or the fallback. '+' is never turned into a blank.
 */
#include "QueryString.h"

namespace ToolsText {
namespace {

int HexValue(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

}  // namespace

bool QueryString::PercentDecode(std::string_view text, std::string& decoded)
{
    decoded.clear();
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            decoded.push_back(text[i]);
            continue;
        }
        // A '%' needs two more characters after it. Since i is below size there is no underflow,
        // and "a=100%" fails here.
        if (text.size() - i < 3) {
            return false;
        }
        const int high = HexValue(text[i + 1]);
        const int low = HexValue(text[i + 2]);
        if (high < 0 || low < 0) {
            return false;
        }
        // For example, %2B gives 2 * 16 + 11 = 43, which is '+'.
        decoded.push_back(static_cast<char>(high * 16 + low));
        i += 2;
    }
    return true;
}

std::optional<QueryString> QueryString::Parse(std::string_view query)
{
    QueryString result;
    std::size_t start = 0;
    // Using <= visits the empty piece after a trailing '&', or the empty query itself, and skips
    // it. Parse("") therefore gives an empty QueryString, not nothing.
    while (start <= query.size()) {
        std::size_t end = query.find('&', start);
        if (end == std::string_view::npos) {
            end = query.size();
        }
        const std::string_view pair = query.substr(start, end - start);
        if (!pair.empty()) {
            const std::size_t equals = pair.find('=');
            std::string name;
            std::string value;
            // With no '=', substr(0, npos) takes the whole pair as the name and the value stays
            // empty.
            const std::string_view rawName = pair.substr(0, equals);
            const std::string_view rawValue =
                equals == std::string_view::npos ? std::string_view() : pair.substr(equals + 1);
            if (!PercentDecode(rawName, name) || !PercentDecode(rawValue, value)) {
                return std::nullopt;
            }
            result.m_params.emplace_back(std::move(name), std::move(value));
        }
        // After the last pair, end + 1 is past the size and the loop ends.
        start = end + 1;
    }
    return result;
}

const std::string* QueryString::Find(std::string_view name) const
{
    for (const auto& param : m_params) {
        if (param.first == name) {
            return &param.second;
        }
    }
    return nullptr;
}

std::string QueryString::Get(std::string_view name, std::string_view fallback) const
{
    const std::string* value = Find(name);
    return value ? *value : std::string(fallback);
}

}  // namespace ToolsText
