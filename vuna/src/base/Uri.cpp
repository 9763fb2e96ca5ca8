/*
 * Checks a string against the generic URI grammar by hand and splits it into scheme, host, port,
 * path, query and fragment. Parse cuts the text from the end inward: the fragment at the first
 * '#', the query at the first '?', then a scheme, then an authority after "//", leaving the path.
 * Each piece is checked with the character tests in the anonymous namespace. Uri::SetUri narrows
 * the UTF-16 input to ASCII, runs Parse into a local Parts and then copies the pieces into its
 * members.
 */
#include "vuna/base/Uri.h"
#include "base/LastResult.h"

#include <new>
#include <string>

namespace Osp { namespace Base { namespace Utility {

namespace {

bool IsAlpha(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsHexDigit(char c)
{
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool IsUnreserved(char c)
{
    return IsAlpha(c) || IsDigit(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

bool IsSubDelim(char c)
{
    switch (c) {
    case '!':
    case '$':
    case '&':
    case '\'':
    case '(':
    case ')':
    case '*':
    case '+':
    case ',':
    case ';':
    case '=':
        return true;
    default:
        return false;
    }
}

// True when every character of text is unreserved, a sub-delimiter, one of
// extra, or part of a well-formed %XX escape.
bool IsEncodedText(const std::string& text, const char* extra)
{
    // Example: "a%2Fb" passes, with the escape skipping its two hex digits; "a%2" fails because
    // the escape runs past the end, and "a%zz" fails the hex test. extra is searched as a C
    // string, so an empty extra adds nothing.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%') {
            if (i + 2 >= text.size()) {
                return false;
            }
            if (!IsHexDigit(text[i + 1]) || !IsHexDigit(text[i + 2])) {
                return false;
            }
            i += 2;
        } else if (!IsUnreserved(c) && !IsSubDelim(c) && std::string(extra).find(c) == std::string::npos) {
            return false;
        }
    }
    return true;
}

bool IsScheme(const std::string& text)
{
    // A scheme starts with a letter and continues with letters, digits, '+', '-' or '.'; ":x"
    // gives an empty scheme, which fails here.
    if (text.empty() || !IsAlpha(text[0])) {
        return false;
    }
    for (char c : text) {
        if (!IsAlpha(c) && !IsDigit(c) && c != '+' && c != '-' && c != '.') {
            return false;
        }
    }
    return true;
}

bool IsDecOctet(const std::string& text)
{
    // One to three digits, no leading zero unless the octet is "0" itself, and a value of at most
    // 255: "0" and "255" pass, "01" and "256" fail. The length check keeps stoi far from overflow.
    if (text.empty() || text.size() > 3 || (text.size() > 1 && text[0] == '0')) {
        return false;
    }
    for (char c : text) {
        if (!IsDigit(c)) {
            return false;
        }
    }
    return std::stoi(text) <= 255;
}

bool IsIpv4(const std::string& text)
{
    std::size_t start = 0;
    for (int part = 0; part < 4; ++part) {
        const std::size_t dot = text.find('.', start);
        const bool last = part == 3;
        // The first three octets must each end at a dot and the last must run to the end, so
        // "1.2.3" fails when its third part finds no dot, and "1.2.3.4.5" fails when its fourth
        // part finds one.
        if (last != (dot == std::string::npos)) {
            return false;
        }
        const std::size_t end = last ? text.size() : dot;
        if (!IsDecOctet(text.substr(start, end - start))) {
            return false;
        }
        start = end + 1;
    }
    return true;
}

// Eight 16-bit groups, at most one "::" standing for one or more zero groups,
// and an IPv4 address allowed in place of the last two groups.
bool IsIpv6(const std::string& text)
{
    const std::size_t gap = text.find("::");
    // A second "::" anywhere after the first rejects the text; ":::" is caught too, because the
    // search restarts one character in.
    if (gap != std::string::npos && text.find("::", gap + 1) != std::string::npos) {
        return false;
    }
    // Counts the colon-separated hex groups of one side of the gap into groups. An empty side
    // counts as zero groups, and a dotted last group counts as two when it is a valid IPv4 address
    // and mayEndInIpv4 is set.
    auto countGroups = [](const std::string& part, bool mayEndInIpv4, int& groups) {
        groups = 0;
        if (part.empty()) {
            return true;
        }
        std::size_t start = 0;
        for (;;) {
            const std::size_t colon = part.find(':', start);
            const std::string group =
                part.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
            if (colon == std::string::npos && mayEndInIpv4 && group.find('.') != std::string::npos) {
                if (!IsIpv4(group)) {
                    return false;
                }
                groups += 2;
                return true;
            }
            // An empty group rejects a stray single colon, such as a leading or trailing ':'
            // outside a "::".
            if (group.empty() || group.size() > 4) {
                return false;
            }
            for (char c : group) {
                if (!IsHexDigit(c)) {
                    return false;
                }
            }
            ++groups;
            if (colon == std::string::npos) {
                return true;
            }
            start = colon + 1;
        }
    };
    int groups = 0;
    if (gap == std::string::npos) {
        // Without a gap, all eight groups must be written out.
        return countGroups(text, true, groups) && groups == 8;
    }
    int before = 0;
    int after = 0;
    return countGroups(text.substr(0, gap), false, before) && countGroups(text.substr(gap + 2), true, after) &&
           before + after <= 7;
}

bool IsIpFuture(const std::string& text)
{
    // "v" 1*HEXDIG "." 1*( unreserved / sub-delims / ":" )
    if (text.size() < 4 || (text[0] != 'v' && text[0] != 'V')) {
        return false;
    }
    const std::size_t dot = text.find('.', 1);
    // The version needs at least one hex digit before the first dot and at least one character
    // after it, so "v.ab" and "v12." both fail.
    if (dot == std::string::npos || dot == 1 || dot + 1 == text.size()) {
        return false;
    }
    for (std::size_t i = 1; i < dot; ++i) {
        if (!IsHexDigit(text[i])) {
            return false;
        }
    }
    for (std::size_t i = dot + 1; i < text.size(); ++i) {
        const char c = text[i];
        if (!IsUnreserved(c) && !IsSubDelim(c) && c != ':') {
            return false;
        }
    }
    return true;
}

// port stays -1 when the authority has no port or an empty one. The string fields stay empty when
// their part is absent.
struct Parts {
    std::string scheme;
    std::string host;
    int port = -1;
    std::string path;
    std::string query;
    std::string fragment;
};

bool ParseAuthority(const std::string& authority, Parts& parts)
{
    std::string hostPort = authority;
    // The user information before the first '@' is checked and then dropped; only the host and
    // port reach parts.
    const std::size_t at = authority.find('@');
    if (at != std::string::npos) {
        if (!IsEncodedText(authority.substr(0, at), ":")) {
            return false;
        }
        hostPort = authority.substr(at + 1);
    }
    std::string portText;
    bool hasPort = false;
    if (!hostPort.empty() && hostPort[0] == '[') {
        const std::size_t close = hostPort.find(']');
        if (close == std::string::npos) {
            return false;
        }
        const std::string literal = hostPort.substr(1, close - 1);
        if (!IsIpv6(literal) && !IsIpFuture(literal)) {
            return false;
        }
        // The brackets belong to the URI syntax, not to the address.
        parts.host = literal;
        const std::string rest = hostPort.substr(close + 1);
        if (!rest.empty()) {
            if (rest[0] != ':') {
                return false;
            }
            hasPort = true;
            portText = rest.substr(1);
        }
    } else {
        // Without brackets, the first colon ends the host, so "example.org:8080" gives host
        // "example.org" and port 8080.
        const std::size_t colon = hostPort.find(':');
        parts.host = hostPort.substr(0, colon);
        // IPv4 addresses are a subset of registered names.
        if (!IsEncodedText(parts.host, "")) {
            return false;
        }
        if (colon != std::string::npos) {
            hasPort = true;
            portText = hostPort.substr(colon + 1);
        }
    }
    if (hasPort) {
        // Refusing more than five digits before calling stoi keeps the conversion within int
        // range; "65536" then fails the range test below.
        if (portText.size() > 5) {
            return false;
        }
        for (char c : portText) {
            if (!IsDigit(c)) {
                return false;
            }
        }
        // An empty port ("host:") is allowed and means none.
        if (!portText.empty()) {
            const int port = std::stoi(portText);
            if (port > 65535) {
                return false;
            }
            parts.port = port;
        }
    }
    return true;
}

bool Parse(const std::string& text, Parts& parts)
{
    for (char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        // Spaces, control characters, DEL and every byte above 0x7F are refused at once, so the
        // checks below only see printable ASCII.
        if (u <= 0x20 || u >= 0x7F) {
            return false;
        }
    }
    std::string rest = text;

    // Cutting the fragment first stops a '?' or ':' inside it from being read as a query or
    // scheme: "a?b#c?d" gives query "b", fragment "c?d" and path "a".
    const std::size_t hash = rest.find('#');
    if (hash != std::string::npos) {
        parts.fragment = rest.substr(hash + 1);
        if (!IsEncodedText(parts.fragment, ":@/?")) {
            return false;
        }
        rest.erase(hash);
    }
    const std::size_t question = rest.find('?');
    if (question != std::string::npos) {
        parts.query = rest.substr(question + 1);
        if (!IsEncodedText(parts.query, ":@/?")) {
            return false;
        }
        rest.erase(question);
    }

    // A colon before any slash ends the scheme; a relative reference may not
    // have one in its first segment.
    const std::size_t colon = rest.find(':');
    // find('/') returns npos when there is no slash, so then any colon qualifies: "mailto:x@y"
    // gets scheme "mailto" and path "x@y".
    if (colon != std::string::npos && colon < rest.find('/')) {
        parts.scheme = rest.substr(0, colon);
        if (!IsScheme(parts.scheme)) {
            return false;
        }
        rest.erase(0, colon + 1);
    }

    if (rest.compare(0, 2, "//") == 0) {
        const std::size_t slash = rest.find('/', 2);
        const std::string authority = rest.substr(2, slash == std::string::npos ? std::string::npos : slash - 2);
        if (!ParseAuthority(authority, parts)) {
            return false;
        }
        rest = slash == std::string::npos ? std::string() : rest.substr(slash);
    }
    parts.path = rest;
    return IsEncodedText(parts.path, ":@/");
}

}  // namespace

result Uri::SetUri(const String& text)
{
    try {
        std::string ascii;
        ascii.reserve(static_cast<std::size_t>(text.GetLength()));
        // Any UTF-16 unit of 0x80 or more, each half of a surrogate pair included, rejects the
        // whole text. This way every byte the parser sees matches one original character.
        for (char16_t c : text.ToU16String()) {
            if (c >= 0x80) {
                return Recorded(E_INVALID_ARG);
            }
            ascii.push_back(static_cast<char>(c));
        }
        Parts parts;
        if (!Parse(ascii, parts)) {
            return Recorded(E_INVALID_ARG);
        }
        // Members change only after Parse has accepted the whole text, so a rejected string leaves
        // the previous URI in place.
        m_text = text;
        m_scheme = String(parts.scheme.c_str());
        m_host = String(parts.host.c_str());
        m_port = parts.port;
        m_path = String(parts.path.c_str());
        m_query = String(parts.query.c_str());
        m_fragment = String(parts.fragment.c_str());
    } catch (const std::bad_alloc&) {
        return Recorded(E_OUT_OF_MEMORY);
    }
    return Recorded(E_SUCCESS);
}

String Uri::ToString() const
{
    // Returns the text exactly as given to SetUri, not rebuilt from the parts, so escapes and
    // letter case stay as written.
    return m_text;
}

String Uri::GetScheme() const
{
    return m_scheme;
}

String Uri::GetHost() const
{
    return m_host;
}

int Uri::GetPort() const
{
    // -1 when the URI had no port or an empty one, as Parts sets it.
    return m_port;
}

String Uri::GetPath() const
{
    return m_path;
}

String Uri::GetQuery() const
{
    return m_query;
}

String Uri::GetFragment() const
{
    return m_fragment;
}

bool Uri::IsAbsolute() const
{
    // A URI counts as absolute only when it has a scheme; "//host/p" and "/p" do not.
    return !m_scheme.IsEmpty();
}

}}}  // namespace Osp::Base::Utility
