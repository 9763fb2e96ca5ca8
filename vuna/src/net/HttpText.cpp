/*
 * Converts platform strings to UTF-8 byte strings and compares ASCII field names without regard to
 * case.
 */
#include "HttpText.h"

#include <cctype>
#include <memory>

#include "vuna/base/StringUtil.h"

namespace Osp { namespace Net { namespace Http {

result ToUtf8(const Osp::Base::String& text, std::string& out)
{
    std::unique_ptr<Osp::Base::ByteBuffer> bytes(Osp::Base::Utility::StringUtil::StringToUtf8N(text));
    if (!bytes) {
        // On failure, out is left untouched and the code set by StringToUtf8N is passed on.
        return GetLastResult();
    }
    // The buffer ends with a zero byte that is not part of the text.
    const int length = bytes->GetLimit() > 0 ? bytes->GetLimit() - 1 : 0;
    out.assign(reinterpret_cast<const char*>(bytes->GetPointer()), static_cast<std::size_t>(length));
    return E_SUCCESS;
}

bool EqualsNoCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        // The unsigned char cast keeps tolower defined for bytes above 0x7F.
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

}}}  // namespace Osp::Net::Http
