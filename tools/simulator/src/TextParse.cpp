/*
 * ParseDouble checks the text's shape with IsDecimalNumber before strtod, because strtod also
 * takes leading blanks, hexadecimal, "inf" and "nan". ParseInt refuses a leading blank, which
 * strtol would skip. Both succeed only when the conversion ends exactly at the end of the text,
 * and both leave value untouched on failure. Trim strips blanks at both ends, newline included.
 */
#include "TextParse.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace VunaSim {

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// [+-]digits[.digits][e[+-]digits], or with digits only after the point:
// what strtod reads besides (hexadecimal, "inf", "nan") is no number a
// person writes in a script or on the command line.
bool IsDecimalNumber(const std::string& text)
{
    std::size_t at = 0;
    const auto digits = [&text, &at] {
        const std::size_t from = at;
        while (at < text.size() && IsDigit(text[at])) {
            ++at;
        }
        return at - from;
    };
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        ++at;
    }
    // Digits before and after the point are counted together: ".5" and "5." pass, while "." and
    // "-" alone give 0 and are refused.
    std::size_t mantissa = digits();
    if (at < text.size() && text[at] == '.') {
        ++at;
        mantissa += digits();
    }
    if (mantissa == 0) {
        return false;
    }
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
            ++at;
        }
        // An exponent mark needs at least one digit, so "1e" and "1e+" are refused.
        if (digits() == 0) {
            return false;
        }
    }
    // Any character left over, such as a trailing blank or "1.5x", refuses the text; a leading
    // blank fails too, since it is no sign, digit or point.
    return at == text.size();
}

}  // namespace

bool ParseDouble(const std::string& text, double& value)
{
    if (!IsDecimalNumber(text)) {
        return false;
    }
    char* end = nullptr;
    // strtod sets errno only on error, so it is cleared first to tell a stale value from a new
    // one.
    errno = 0;
    const double parsed = std::strtod(text.c_str(), &end);
    // ERANGE refuses overflow such as "1e999"; whether underflow sets it is implementation-defined
    // in C.
    if (end != text.c_str() + text.size() || errno == ERANGE || !std::isfinite(parsed)) {
        return false;
    }
    value = parsed;
    return true;
}

bool ParseInt(const std::string& text, int& value)
{
    // strtol would skip leading blanks, so " 5" is refused here; "+5" is still accepted.
    if (text.empty() || IsBlank(text.front())) {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    const long parsed = std::strtol(text.c_str(), &end, 10);
    // Where long is wider than int, "3000000000" raises no ERANGE but fails the INT_MAX test.
    if (end != text.c_str() + text.size() || errno == ERANGE || parsed < INT_MIN || parsed > INT_MAX) {
        return false;
    }
    value = static_cast<int>(parsed);
    return true;
}

std::string Trim(const std::string& text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    // A text made only of blanks gives an empty string, since begin reaches end.
    while (begin < end && IsBlank(text[begin])) {
        ++begin;
    }
    while (end > begin && IsBlank(text[end - 1])) {
        --end;
    }
    return text.substr(begin, end - begin);
}

}  // namespace VunaSim
