#include "vuna/base/Integer.h"
#include "base/LastResult.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace Osp { namespace Base {

namespace {

bool IsDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

}  // namespace

result Integer::Parse(const String& text, int& value)
{
    const std::u16string& s = text.ToU16String();
    std::size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) {
        negative = s[i] == u'-';
        ++i;
    }
    if (i == s.size()) {
        return Recorded(E_NUM_FORMAT);
    }
    // One past INT_MAX is allowed while reading so that INT_MIN parses.
    const std::int64_t bound = static_cast<std::int64_t>(std::numeric_limits<int>::max()) + (negative ? 1 : 0);
    std::int64_t magnitude = 0;
    for (; i < s.size(); ++i) {
        if (!IsDigit(s[i])) {
            return Recorded(E_NUM_FORMAT);
        }
        magnitude = magnitude * 10 + (s[i] - u'0');
        if (magnitude > bound) {
            return Recorded(E_NUM_FORMAT);
        }
    }
    value = static_cast<int>(negative ? -magnitude : magnitude);
    return Recorded(E_SUCCESS);
}

String Integer::ToString(int value)
{
    return String(std::to_string(value).c_str());
}

result Float::Parse(const String& text, float& value)
{
    const std::u16string& s = text.ToU16String();
    std::string ascii;
    ascii.reserve(s.size());
    for (char16_t c : s) {
        if (c >= 0x80) {
            return Recorded(E_NUM_FORMAT);
        }
        ascii.push_back(static_cast<char>(c));
    }
    // from_chars is used rather than strtof because it ignores the process
    // locale (the decimal point is always '.') and reports the range itself.
    // It takes no '+', and it would take "inf" and "nan", which are not
    // numbers in decimal notation.
    const bool plus = !ascii.empty() && ascii[0] == '+';
    const bool minus = !ascii.empty() && ascii[0] == '-';
    const std::size_t start = plus ? 1 : 0;                // where from_chars begins
    const std::size_t mantissa = (plus || minus) ? 1 : 0;  // first character after the sign
    if (mantissa >= ascii.size() || !(IsDigit(static_cast<char16_t>(ascii[mantissa])) || ascii[mantissa] == '.')) {
        return Recorded(E_NUM_FORMAT);
    }
    float parsed = 0.0f;
    const char* begin = ascii.data() + start;
    const char* end = ascii.data() + ascii.size();
    const std::from_chars_result r = std::from_chars(begin, end, parsed);
    if (r.ec != std::errc() || r.ptr != end || !std::isfinite(parsed)) {
        return Recorded(E_NUM_FORMAT);
    }
    value = parsed;
    return Recorded(E_SUCCESS);
}

String Float::ToString(float value)
{
    // to_chars without a precision gives the shortest text that reads back
    // as exactly this float.
    char buffer[64];
    const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof(buffer) - 1, value);
    *r.ptr = '\0';
    return String(buffer);
}

}}  // namespace Osp::Base
