/*
 * Converts between Osp::Base::String and std::string through StringUtil's UTF-8 routines, giving
 * empty text on failure.
 */
#include "PlatformText.h"

#include <memory>

#include "vuna/base/StringUtil.h"

namespace VunaSim {

std::string ToUtf8(const Osp::Base::String& text)
{
    const std::unique_ptr<Osp::Base::ByteBuffer> bytes(Osp::Base::Utility::StringUtil::StringToUtf8N(text));
    if (!bytes) {
        return std::string();
    }
    // Copies the buffer up to its first zero byte.
    return std::string(reinterpret_cast<const char*>(bytes->GetPointer()));
}

Osp::Base::String FromUtf8(const std::string& utf8)
{
    Osp::Base::String text;
    if (IsFailed(Osp::Base::Utility::StringUtil::Utf8ToString(utf8, text))) {
        // Clears any partial result so failure always yields empty text.
        text.Clear();
    }
    return text;
}

}  // namespace VunaSim
