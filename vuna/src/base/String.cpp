/*
 * Holds text as UTF-16 code units in m_text and builds it from UTF-16, wide or ASCII input, or
 * from a wide printf-style format. Every length, index and comparison counts code units, so a
 * character outside the BMP takes two positions. The operations that can fail report through
 * Recorded, so the result returned is also the thread's last result. A failed allocation becomes
 * E_OUT_OF_MEMORY, and in most failing cases the string being changed is left as it was.
 */
#include "vuna/base/String.h"
#include "base/LastResult.h"

#include <cstdarg>
#include <cwchar>
#include <new>
#include <string>
#include <vector>

namespace Osp { namespace Base {

namespace {

const char16_t REPLACEMENT_CHARACTER = 0xFFFD;

// Format grows its buffer up to this many characters; a format whose output
// still does not fit is treated as broken rather than eating memory.
const std::size_t MAX_FORMAT_BUFFER = 1u << 20;

bool IsHighSurrogate(char16_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}

void AppendCodePoint(std::u16string& out, char32_t cp)
{
    // Values beyond U+10FFFF and lone surrogates are not characters, so each one becomes U+FFFD.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        out.push_back(REPLACEMENT_CHARACTER);
    } else if (cp >= 0x10000) {
        // For example, U+1F600 gives 0xF600, which becomes 0xD83D and 0xDE00.
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
        out.push_back(static_cast<char16_t>(cp));
    }
}

std::u16string FromWide(const wchar_t* text, std::size_t length)
{
    std::u16string out;
    // This reserve is a lower bound, since a 4-byte wchar_t may expand into two units.
    out.reserve(length);
    for (std::size_t i = 0; i < length; ++i) {
        // A 2-byte wchar_t already holds UTF-16 and is copied as it is; a 4-byte wchar_t holds a
        // code point and is encoded.
        if (sizeof(wchar_t) == 2) {
            out.push_back(static_cast<char16_t>(text[i]));
        } else {
            AppendCodePoint(out, static_cast<char32_t>(text[i]));
        }
    }
    return out;
}

}  // namespace

String::String(const char16_t* text)
{
    // A null pointer gives an empty string, and the same holds for every pointer constructor.
    if (text != nullptr) {
        m_text = text;
    }
}

String::String(const wchar_t* text)
{
    if (text != nullptr) {
        m_text = FromWide(text, std::wcslen(text));
    }
}

String::String(const char* asciiText)
{
    if (asciiText == nullptr) {
        return;
    }
    for (const char* p = asciiText; *p != '\0'; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        // UTF-8 must go through StringUtil; a stray high byte is shown, not guessed at.
        m_text.push_back(c < 0x80 ? static_cast<char16_t>(c) : REPLACEMENT_CHARACTER);
    }
}

String::String(const std::u16string& text) : m_text(text) {}

int String::GetLength() const
{
    return static_cast<int>(m_text.size());
}

bool String::IsEmpty() const
{
    return m_text.empty();
}

void String::Clear()
{
    m_text.clear();
}

result String::GetCharAt(int index, char16_t& ch) const
{
    if (index < 0 || index >= GetLength()) {
        return Recorded(E_OUT_OF_RANGE);
    }
    ch = m_text[static_cast<std::size_t>(index)];
    return Recorded(E_SUCCESS);
}

result String::Append(const String& text)
{
    try {
        m_text += text.m_text;
    } catch (const std::bad_alloc&) {
        return Recorded(E_OUT_OF_MEMORY);
    }
    return Recorded(E_SUCCESS);
}

result String::Append(char16_t ch)
{
    try {
        m_text.push_back(ch);
    } catch (const std::bad_alloc&) {
        return Recorded(E_OUT_OF_MEMORY);
    }
    return Recorded(E_SUCCESS);
}

result String::Append(int value)
{
    // to_string produces only ASCII digits and '-', so the ASCII constructor is enough here.
    return Append(String(std::to_string(value).c_str()));
}

result String::Insert(const String& text, int index)
{
    // An index equal to the length is allowed and appends at the end.
    if (index < 0 || index > GetLength()) {
        return Recorded(E_OUT_OF_RANGE);
    }
    try {
        m_text.insert(static_cast<std::size_t>(index), text.m_text);
    } catch (const std::bad_alloc&) {
        return Recorded(E_OUT_OF_MEMORY);
    }
    return Recorded(E_SUCCESS);
}

result String::Format(int maxLength, const wchar_t* format, ...)
{
    if (maxLength < 0 || format == nullptr) {
        return Recorded(E_INVALID_ARG);
    }
    try {
        // vswprintf cannot tell "too small" from "bad format" (both give -1),
        // so the buffer grows until the text fits or the bound is reached.
        std::size_t size = static_cast<std::size_t>(maxLength) + 1;
        if (size > MAX_FORMAT_BUFFER) {
            size = MAX_FORMAT_BUFFER;
        }
        std::vector<wchar_t> buffer;
        int written = -1;
        for (;;) {
            // assign clears what the previous attempt wrote.
            buffer.assign(size, L'\0');
            va_list args;
            // Each attempt needs a fresh va_list, because vswprintf uses up the one it is given.
            va_start(args, format);
            written = std::vswprintf(buffer.data(), buffer.size(), format, args);
            va_end(args);
            if (written >= 0 || size >= MAX_FORMAT_BUFFER) {
                break;
            }
            // For example, maxLength 10 tries 11, 22, 44 and so on, with the last size capped at
            // MAX_FORMAT_BUFFER.
            size = size * 2 > MAX_FORMAT_BUFFER ? MAX_FORMAT_BUFFER : size * 2;
        }
        // Output too long for the largest buffer and a bad format both end here, and m_text is
        // left unchanged.
        if (written < 0) {
            return Recorded(E_INVALID_ARG);
        }
        std::u16string text = FromWide(buffer.data(), static_cast<std::size_t>(written));
        // maxLength counts UTF-16 units after conversion, not wide characters.
        if (text.size() > static_cast<std::size_t>(maxLength)) {
            text.resize(static_cast<std::size_t>(maxLength));
            // Never leave half of a surrogate pair at the cut.
            if (!text.empty() && IsHighSurrogate(text.back())) {
                text.pop_back();
            }
        }
        // m_text changes only after every step has succeeded.
        m_text.swap(text);
    } catch (const std::bad_alloc&) {
        return Recorded(E_OUT_OF_MEMORY);
    }
    return Recorded(E_SUCCESS);
}

bool String::Equals(const String& other) const
{
    return m_text == other.m_text;
}

int String::CompareTo(const String& other) const
{
    // The order follows raw code unit values, not any locale, and is reduced to -1, 0 or 1.
    const int c = m_text.compare(other.m_text);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

bool String::StartsWith(const String& prefix) const
{
    // compare clamps the count to what remains, so a prefix longer than the string never matches;
    // an empty prefix always matches.
    return m_text.compare(0, prefix.m_text.size(), prefix.m_text) == 0;
}

bool String::EndsWith(const String& suffix) const
{
    // The size check comes first, because the subtraction would otherwise wrap around and compare
    // would throw.
    return m_text.size() >= suffix.m_text.size() &&
           m_text.compare(m_text.size() - suffix.m_text.size(), suffix.m_text.size(), suffix.m_text) == 0;
}

int String::IndexOf(const String& text, int start) const
{
    // A start equal to the length is allowed, and searching there for an empty text returns that
    // start.
    if (start < 0 || start > GetLength()) {
        SetLastResult(E_OUT_OF_RANGE);
        return -1;
    }
    const std::size_t found = m_text.find(text.m_text, static_cast<std::size_t>(start));
    if (found == std::u16string::npos) {
        SetLastResult(E_OBJ_NOT_FOUND);
        return -1;
    }
    SetLastResult(E_SUCCESS);
    return static_cast<int>(found);
}

result String::SubString(int start, int length, String& out) const
{
    // The length is checked against GetLength() - start rather than by adding start + length,
    // which could overflow.
    if (start < 0 || length < 0 || start > GetLength() || length > GetLength() - start) {
        return Recorded(E_OUT_OF_RANGE);
    }
    try {
        // out is only assigned once substr has succeeded.
        out.m_text = m_text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(length));
    } catch (const std::bad_alloc&) {
        return Recorded(E_OUT_OF_MEMORY);
    }
    return Recorded(E_SUCCESS);
}

const char16_t* String::GetPointer() const
{
    // The pointer stays valid only until the string is next changed or destroyed.
    return m_text.c_str();
}

String& String::operator+=(const String& text)
{
    // A failure here is not returned; only the thread's last result shows it.
    Append(text);
    return *this;
}

String operator+(const String& left, const String& right)
{
    String sum(left);
    sum += right;
    return sum;
}

}}  // namespace Osp::Base
