#include "XMLNestingDepth.h"

#include <cstring>

namespace Tavro { namespace util { namespace xml {

namespace {

// Character classes as rapidxml's lookup tables define them.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool IsNameChar(char c)
{
    return c != '\0' && !IsBlank(c) && c != '/' && c != '>' && c != '?';
}

bool IsAttributeNameChar(char c)
{
    return IsNameChar(c) && c != '!' && c != '"' && c != '<' && c != '=';
}

void SkipBlanks(const char*& p)
{
    while (IsBlank(*p)) {
        ++p;
    }
}

// Moves p past the next terminator; false when there is none.
bool SkipPast(const char*& p, const char* terminator)
{
    const char* found = std::strstr(p, terminator);
    if (found == nullptr) {
        return false;
    }
    p = found + std::strlen(terminator);
    return true;
}

// After "<!DOCTYPE ": up to the '>' outside any brackets.
bool SkipDoctype(const char*& p)
{
    while (*p != '>') {
        if (*p == '\0') {
            return false;
        }
        if (*p++ == '[') {
            for (int depth = 1; depth > 0; ++p) {
                if (*p == '\0') {
                    return false;
                }
                depth += *p == '[' ? 1 : *p == ']' ? -1 : 0;
            }
        }
    }
    ++p;
    return true;
}

// After '<' and the element's name: the attributes, each name = 'value' or
// name = "value". False where the parser would give up.
bool SkipAttributes(const char*& p)
{
    SkipBlanks(p);
    while (IsAttributeNameChar(*p)) {
        while (IsAttributeNameChar(*p)) {
            ++p;
        }
        SkipBlanks(p);
        if (*p++ != '=') {
            return false;
        }
        SkipBlanks(p);
        const char quote = *p++;
        if (quote != '\'' && quote != '"') {
            return false;
        }
        const char* end = std::strchr(p, quote);
        if (end == nullptr) {
            return false;
        }
        p = end + 1;
        SkipBlanks(p);
    }
    return true;
}

}  // namespace

std::size_t NestingDepth(const std::string& text)
{
    std::size_t depth = 0;
    std::size_t deepest = 0;
    const char* p = text.c_str();
    // Where the parser would stop with an error the scan stops too: what
    // follows is never parsed. A closing tag at the top level, which the
    // parser refuses, is not counted, so the scan never goes below zero.
    while (*p != '\0') {
        if (*p++ != '<') {
            continue;  // text
        }
        if (*p == '/') {
            // The closing name may hold '<' ("</a<b>" closes one element).
            ++p;
            while (IsNameChar(*p)) {
                ++p;
            }
            SkipBlanks(p);
            if (*p++ != '>') {
                break;
            }
            depth = depth > 0 ? depth - 1 : 0;
        } else if (*p == '?') {
            ++p;  // "<?>" does not end itself
            if (!SkipPast(p, "?>")) {
                break;
            }
        } else if (*p == '!') {
            bool complete;
            if (p[1] == '-' && p[2] == '-') {
                p += 3;
                complete = SkipPast(p, "-->");
            } else if (std::strncmp(p + 1, "[CDATA[", 7) == 0) {
                p += 8;
                complete = SkipPast(p, "]]>");
            } else if (std::strncmp(p + 1, "DOCTYPE", 7) == 0 && IsBlank(p[8])) {
                p += 9;
                complete = SkipDoctype(p);
            } else {
                complete = SkipPast(p, ">");
            }
            if (!complete) {
                break;
            }
        } else {
            const char* name = p;
            while (IsNameChar(*p)) {
                ++p;
            }
            if (p == name || !SkipAttributes(p)) {
                break;
            }
            if (*p == '>') {
                ++p;
                if (++depth > deepest) {
                    deepest = depth;
                }
            } else if (p[0] == '/' && p[1] == '>') {
                p += 2;
            } else {
                break;
            }
        }
    }
    return deepest;
}

}}}  // namespace Tavro::util::xml
