#include "xmlguard/XMLNestingDepth.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include <rapidxml/rapidxml.hpp>

namespace xmlguard {

namespace {

// The parser's own character tables, so that the scan cannot read a name,
// a blank or a digit differently from the parser.
using Tables = rapidxml::internal::lookup_tables<0>;

unsigned char Byte(char c)
{
    return static_cast<unsigned char>(c);
}

bool IsWhitespace(char c)
{
    return Tables::lookup_whitespace[Byte(c)] != 0;
}

bool IsNodeNameChar(char c)
{
    return Tables::lookup_node_name[Byte(c)] != 0;
}

bool IsAttributeNameChar(char c)
{
    return Tables::lookup_attribute_name[Byte(c)] != 0;
}

// The highest code point a numeric reference may name.
const unsigned long MAX_CODE_POINT = 0x10FFFF;

// Reads a text the way rapidxml's parse<0> does, without recursion and
// without building anything. Each step returns false where the parser
// would throw; the scan then stops, and the text counts as unreadable.
class DepthScanner {
public:
    explicit DepthScanner(const char* text) : m_p(text), m_end(text + std::strlen(text)) {}

    std::size_t Scan()
    {
        // A UTF-8 byte order mark is skipped at the very start only.
        if (Byte(m_p[0]) == 0xEF && Byte(m_p[1]) == 0xBB && Byte(m_p[2]) == 0xBF) {
            m_p += 3;
        }
        for (;;) {
            SkipWhitespace();
            const bool readable = m_depth == 0 ? DocumentStep() : ContentStep();
            if (!readable) {
                return UNREADABLE_DEPTH;
            }
            if (m_depth == 0 && *m_p == '\0') {
                return m_deepest;
            }
        }
    }

private:
    // Between the document's top-level nodes: only '<' may start one, and a
    // closing tag there is an element without a name.
    bool DocumentStep()
    {
        if (*m_p == '\0') {
            return true;
        }
        if (*m_p != '<') {
            return false;
        }
        ++m_p;
        return Node();
    }

    // Inside an element: its closing tag, a child node, or character data.
    bool ContentStep()
    {
        if (*m_p == '\0') {
            return false;  // the element never closes
        }
        if (*m_p != '<') {
            return ElementText();
        }
        if (m_p[1] == '/') {
            // The parser does not compare the closing name with the open one.
            m_p += 2;
            SkipWhile(IsNodeNameChar);
            SkipWhitespace();
            if (*m_p != '>') {
                return false;
            }
            ++m_p;
            --m_depth;
            return true;
        }
        ++m_p;
        return Node();
    }

    // After '<': a processing instruction or declaration, a comment, CDATA,
    // DOCTYPE, another "<!" node, or an element.
    bool Node()
    {
        if (*m_p == '?') {
            // "<?xml " and any other instruction both run to the first "?>".
            ++m_p;
            return SkipPast("?>");
        }
        if (*m_p == '!') {
            if (m_p[1] == '-' && m_p[2] == '-') {
                m_p += 3;
                return SkipPast("-->");
            }
            if (std::strncmp(m_p + 1, "[CDATA[", 7) == 0) {
                m_p += 8;
                return SkipPast("]]>");
            }
            if (std::strncmp(m_p + 1, "DOCTYPE", 7) == 0 && IsWhitespace(m_p[8])) {
                m_p += 9;
                return SkipDoctype();
            }
            ++m_p;
            return SkipPast(">");
        }
        return Element();
    }

    bool Element()
    {
        const char* name = m_p;
        SkipWhile(IsNodeNameChar);
        if (m_p == name) {
            return false;
        }
        SkipWhitespace();
        if (!Attributes()) {
            return false;
        }
        if (*m_p == '>') {
            ++m_p;
            if (++m_depth > m_deepest) {
                m_deepest = m_depth;
            }
            return true;
        }
        if (m_p[0] == '/' && m_p[1] == '>') {
            m_p += 2;
            return true;
        }
        return false;
    }

    // Each attribute is a name, '=', and a value in ' or " quotes; blanks may
    // stand around the '='. A name may hold quotes.
    bool Attributes()
    {
        while (IsAttributeNameChar(*m_p)) {
            SkipWhile(IsAttributeNameChar);
            SkipWhitespace();
            if (*m_p != '=') {
                return false;
            }
            ++m_p;
            SkipWhitespace();
            const char quote = *m_p;
            if (quote != '\'' && quote != '"') {
                return false;
            }
            ++m_p;
            const char stops[] = {quote, '&', '\0'};
            if (!CharacterData(stops) || *m_p != quote) {
                return false;
            }
            ++m_p;
            SkipWhitespace();
        }
        return true;
    }

    // Text inside an element, up to the next '<' or the end of the text, as
    // CharacterData("<&") reads it. Such text holds the answer's pictures,
    // tens of kilobytes of Base64: the stops are found with memchr, which
    // runs many times faster than strcspn over that much text.
    bool ElementText()
    {
        const char* const less = static_cast<const char*>(std::memchr(m_p, '<', static_cast<std::size_t>(m_end - m_p)));
        const char* const stop = less != nullptr ? less : m_end;
        for (;;) {
            const char* amp = static_cast<const char*>(std::memchr(m_p, '&', static_cast<std::size_t>(stop - m_p)));
            if (amp == nullptr) {
                m_p = stop;
                return true;
            }
            // A reference holds neither '<' nor a zero byte: it ends before stop.
            m_p = amp;
            if (!Reference()) {
                return false;
            }
        }
    }

    // Up to the first of stops (which hold '&') or the end of the text;
    // each reference on the way is read as the parser reads it. Every search
    // here is bounded by the text's end, which the C string functions
    // (strcspn, strstr) are not: a checker that reads their whole argument
    // would make a text of many short runs cost its square.
    bool CharacterData(const char* stops)
    {
        const char* const stopsEnd = stops + std::strlen(stops);
        for (;;) {
            m_p = std::find_first_of(m_p, m_end, stops, stopsEnd);
            if (m_p == m_end || *m_p != '&') {
                return true;
            }
            if (!Reference()) {
                return false;
            }
        }
    }

    // At '&'. Named references move on by their length; a numeric one must
    // name a code point and end in ';'; anything else is a plain '&'.
    bool Reference()
    {
        if (m_p[1] != '#') {
            static const char* const NAMED[] = {"&amp;", "&apos;", "&quot;", "&gt;", "&lt;"};
            for (const char* named : NAMED) {
                const std::size_t length = std::strlen(named);
                if (std::strncmp(m_p, named, length) == 0) {
                    m_p += length;
                    return true;
                }
            }
            ++m_p;
            return true;
        }
        // The parser reads hex digits in decimal references too, and lets an
        // overlong number wrap around as unsigned long does.
        const bool hex = m_p[2] == 'x';
        m_p += hex ? 3 : 2;
        unsigned long code = 0;
        for (unsigned char digit; (digit = Tables::lookup_digits[Byte(*m_p)]) != 0xFF; ++m_p) {
            code = code * (hex ? 16 : 10) + digit;
        }
        if (code > MAX_CODE_POINT || *m_p != ';') {
            return false;
        }
        ++m_p;
        return true;
    }

    // Past the first terminator; false when the text ends before it.
    bool SkipPast(const char* terminator)
    {
        const std::string_view rest(m_p, static_cast<std::size_t>(m_end - m_p));
        const std::size_t found = rest.find(terminator);
        if (found == std::string_view::npos) {
            return false;
        }
        m_p += found + std::strlen(terminator);
        return true;
    }

    // After "<!DOCTYPE ": up to the '>' outside brackets, which nest.
    bool SkipDoctype()
    {
        while (*m_p != '>') {
            if (*m_p == '\0') {
                return false;
            }
            if (*m_p++ != '[') {
                continue;
            }
            for (int depth = 1; depth > 0; ++m_p) {
                if (*m_p == '\0') {
                    return false;
                }
                depth += *m_p == '[' ? 1 : *m_p == ']' ? -1 : 0;
            }
        }
        ++m_p;
        return true;
    }

    void SkipWhile(bool (*test)(char))
    {
        while (test(*m_p)) {
            ++m_p;
        }
    }

    void SkipWhitespace() { SkipWhile(IsWhitespace); }

    const char* m_p;
    const char* const m_end;  // the text's first zero byte
    std::size_t m_depth = 0;
    std::size_t m_deepest = 0;
};

}  // namespace

std::size_t NestingDepth(const std::string& text)
{
    return NestingDepth(text.c_str());
}

std::size_t NestingDepth(const char* text)
{
    return DepthScanner(text).Scan();
}

}  // namespace xmlguard
