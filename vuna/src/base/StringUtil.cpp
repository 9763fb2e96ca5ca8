/*
 * Converts between the UTF-16 held by String and UTF-8. StringToUtf8N encodes into a new,
 * zero-terminated ByteBuffer that the caller owns, and refuses unpaired surrogates. Both
 * Utf8ToString overloads measure their input up to the first zero byte and then pass it to Decode,
 * which checks every well-formedness rule and clears the output before it starts. Each function
 * records its outcome as the thread's last result.
 */
#include "vuna/base/StringUtil.h"
#include "base/LastResult.h"

#include <cstring>
#include <limits>
#include <memory>
#include <new>

namespace Osp { namespace Base { namespace Utility {

namespace {

bool IsContinuation(unsigned char b)
{
    // Continuation bytes have the form 10xxxxxx.
    return (b & 0xC0) == 0x80;
}

// Strict decoding: every rule of well-formed UTF-8 is checked, so that text
// from the network never turns into something other than what was sent.
result Decode(const unsigned char* bytes, std::size_t length, String& out)
{
    // Clearing first means that every failure return leaves out empty.
    out.Clear();
    std::u16string text;
    // A code point never needs more UTF-16 units than it had UTF-8 bytes, so length is enough.
    text.reserve(length);
    std::size_t i = 0;
    while (i < length) {
        const unsigned char lead = bytes[i];
        char32_t cp = 0;
        std::size_t count = 0;
        char32_t minimum = 0;
        if (lead < 0x80) {
            text.push_back(static_cast<char16_t>(lead));
            ++i;
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            cp = lead & 0x1F;
            count = 1;
            minimum = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            cp = lead & 0x0F;
            count = 2;
            minimum = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            cp = lead & 0x07;
            count = 3;
            minimum = 0x10000;
        } else {
            // Stray continuation byte, C0/C1 (always overlong) or F5..FF.
            return Recorded(E_INVALID_ENCODING);
        }
        // This is written as a subtraction so that it cannot overflow; since i < length it never
        // goes negative. A two-byte lead as the last byte gives 0 < 1 and fails.
        if (length - i - 1 < count) {
            return Recorded(E_INVALID_ENCODING);
        }
        for (std::size_t k = 1; k <= count; ++k) {
            const unsigned char b = bytes[i + k];
            if (!IsContinuation(b)) {
                return Recorded(E_INVALID_ENCODING);
            }
            cp = (cp << 6) | (b & 0x3F);
        }
        // For example, E0 80 80 gives cp = 0, which is below 0x800 and so rejected as overlong.
        if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            return Recorded(E_INVALID_ENCODING);
        }
        if (cp >= 0x10000) {
            const char32_t v = cp - 0x10000;
            text.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
            text.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
        } else {
            text.push_back(static_cast<char16_t>(cp));
        }
        i += count + 1;
    }
    // out receives the text only once all of the input has decoded.
    out = String(text);
    return Recorded(E_SUCCESS);
}

}  // namespace

ByteBuffer* StringUtil::StringToUtf8N(const String& text)
{
    try {
        const std::u16string& units = text.ToU16String();
        std::string utf8;
        utf8.reserve(units.size());
        for (std::size_t i = 0; i < units.size(); ++i) {
            char32_t cp = units[i];
            if (cp >= 0xD800 && cp <= 0xDBFF) {
                // A high surrogate must be followed directly by a low one; otherwise no UTF-8 can
                // represent it.
                if (i + 1 >= units.size() || units[i + 1] < 0xDC00 || units[i + 1] > 0xDFFF) {
                    SetLastResult(E_INVALID_ENCODING);
                    return nullptr;
                }
                // For example, 0xD83D 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                cp = 0x10000 + ((cp - 0xD800) << 10) + (units[i + 1] - 0xDC00);
                ++i;
            } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                // A low surrogate reached here has no high surrogate before it.
                SetLastResult(E_INVALID_ENCODING);
                return nullptr;
            }
            if (cp < 0x80) {
                utf8.push_back(static_cast<char>(cp));
            } else if (cp < 0x800) {
                utf8.push_back(static_cast<char>(0xC0 | (cp >> 6)));
                utf8.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
            } else if (cp < 0x10000) {
                utf8.push_back(static_cast<char>(0xE0 | (cp >> 12)));
                utf8.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
                utf8.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
            } else {
                // For U+1F600 this produces F0 9F 98 80.
                utf8.push_back(static_cast<char>(0xF0 | (cp >> 18)));
                utf8.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
                utf8.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
                utf8.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
            }
        }
        // The size plus the terminating byte must fit in the int that Construct takes.
        if (utf8.size() >= static_cast<std::size_t>(std::numeric_limits<int>::max())) {
            SetLastResult(E_OUT_OF_MEMORY);
            return nullptr;
        }
        // On every early return the unique_ptr frees the buffer.
        std::unique_ptr<ByteBuffer> pBuffer(new ByteBuffer());
        // The terminating zero is part of the buffer: readers stop at it.
        result r = pBuffer->Construct(static_cast<int>(utf8.size()) + 1);
        if (IsFailed(r)) {
            SetLastResult(r);
            return nullptr;
        }
        // Only the encoded bytes are copied into the buffer.
        std::memcpy(pBuffer->GetPointer(), utf8.data(), utf8.size());
        SetLastResult(E_SUCCESS);
        // The caller takes ownership of the buffer; on failure the caller gets nullptr and the
        // reason is in the last result.
        return pBuffer.release();
    } catch (const std::bad_alloc&) {
        SetLastResult(E_OUT_OF_MEMORY);
        return nullptr;
    }
}

result StringUtil::Utf8ToString(const char* utf8, String& out)
{
    // A null pointer gives an empty out together with E_INVALID_ARG.
    if (utf8 == nullptr) {
        out.Clear();
        return Recorded(E_INVALID_ARG);
    }
    try {
        return Decode(reinterpret_cast<const unsigned char*>(utf8), std::strlen(utf8), out);
    } catch (const std::bad_alloc&) {
        out.Clear();
        return Recorded(E_OUT_OF_MEMORY);
    }
}

result StringUtil::Utf8ToString(const std::string& utf8, String& out)
{
    try {
        // A std::string may hold zero bytes, and decoding stops at the first one, just as the char
        // pointer overload does through strlen.
        const std::size_t end = utf8.find('\0');
        const std::size_t length = end == std::string::npos ? utf8.size() : end;
        return Decode(reinterpret_cast<const unsigned char*>(utf8.data()), length, out);
    } catch (const std::bad_alloc&) {
        out.Clear();
        return Recorded(E_OUT_OF_MEMORY);
    }
}

}}}  // namespace Osp::Base::Utility
