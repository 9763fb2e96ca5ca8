#pragma once

#include <string>

#include "vuna/base/ByteBuffer.h"
#include "vuna/base/String.h"

namespace Osp { namespace Base { namespace Utility {

class StringUtil {
public:
    // UTF-8 bytes of text followed by one zero byte, in a new buffer the
    // caller deletes; position 0, limit just past the zero byte. Null with
    // E_INVALID_ENCODING when text holds an unpaired surrogate.
    static ByteBuffer* StringToUtf8N(const String& text);

    // Decodes UTF-8 up to the first zero byte (or the end). Invalid UTF-8
    // (bad lead or continuation bytes, overlong forms, surrogates, values above
    // U+10FFFF, a cut sequence) gives E_INVALID_ENCODING and leaves out empty.
    static result Utf8ToString(const char* utf8, String& out);
    static result Utf8ToString(const std::string& utf8, String& out);

    StringUtil() = delete;
};

}}}  // namespace Osp::Base::Utility
