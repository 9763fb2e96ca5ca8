#pragma once
// Text as the platform shows and passes it: 16-bit characters (UTF-16 code
// units). The library keeps its protocol texts as UTF-8 std::string and
// converts at the boundary with StringUtil.

#include <string>

#include "vuna/base/Object.h"
#include "vuna/base/Result.h"

namespace Osp { namespace Base {

class String : public Object {
public:
    String() = default;
    String(const char16_t* text);   // NOLINT: implicit on purpose, like a literal
    String(const wchar_t* text);    // L"..." literals; characters above 0xFFFF become surrogate pairs
    String(const char* asciiText);  // 7-bit text; use StringUtil::Utf8ToString for UTF-8
    explicit String(const std::u16string& text);
    ~String() override = default;
    String(const String&) = default;
    String& operator=(const String&) = default;

    int GetLength() const;
    bool IsEmpty() const;
    void Clear();

    // Characters by index; an index outside 0..length-1 gives E_OUT_OF_RANGE.
    result GetCharAt(int index, char16_t& ch) const;

    result Append(const String& text);
    result Append(char16_t ch);
    result Append(int value);  // decimal text of value

    // Inserts text before position index (0..length). A negative index or one
    // past the end gives E_OUT_OF_RANGE and leaves the string unchanged.
    result Insert(const String& text, int index);

    // printf-style formatting of a wide format text into this string; the
    // result is cut to maxLength characters (never inside a surrogate pair).
    // E_INVALID_ARG on a bad format or a negative maxLength; the text is then
    // left unchanged.
    result Format(int maxLength, const wchar_t* format, ...);

    bool Equals(const String& other) const;  // exact, case-sensitive
    int CompareTo(const String& other) const;
    bool StartsWith(const String& prefix) const;
    bool EndsWith(const String& suffix) const;
    // Index of the first occurrence of text at or after start, or -1.
    int IndexOf(const String& text, int start = 0) const;
    result SubString(int start, int length, String& out) const;

    const char16_t* GetPointer() const;  // zero-terminated
    const std::u16string& ToU16String() const { return m_text; }

    String& operator+=(const String& text);
    bool operator==(const String& other) const { return Equals(other); }
    bool operator!=(const String& other) const { return !Equals(other); }
    bool operator<(const String& other) const { return CompareTo(other) < 0; }

private:
    std::u16string m_text;
};

String operator+(const String& left, const String& right);

}}  // namespace Osp::Base
